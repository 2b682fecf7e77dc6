/*
 * Turns queued requests into finished textures in two stages. Before the canvases render, each
 * request gets a result texture and a command buffer filled with the screen copy, the effect pass
 * and the blur passes; at the end of the frame a coroutine executes the buffer, runs the callbacks
 * and gives back the texture of an owner that is gone. Global captures share one texture, kept in
 * SnapshotState with the shader, the materials and the list of snapshots. OnEnable must come
 * before any recording, since it looks up the property ids and the shader.
 */
#include "Snapshot/UIEffectSnapshotUpdater.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

#include "Snapshot/SnapshotState.h"
#include "Snapshot/UIEffectSnapshot.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "render/CommandBuffer.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "ui/Canvas.h"

namespace tessary {

using engine::RenderTargetIdentifier;
using engine::TextureRef;

namespace {

int s_CopyId = 0, s_EffectId1 = 0, s_EffectId2 = 0, s_EffectFactorId = 0, s_ColorFactorId = 0;

// Indexed by the mode's number; entry 0 stays empty because that mode is the shader without a
// keyword.
constexpr const char* kEffectNames[] = {"", "GRAYSCALE", "SEPIA", "NEGA", "PIXEL"};
constexpr const char* kColorNames[] = {"", "FILL", "ADD", "SUBTRACT"};
constexpr const char* kBlurNames[] = {"", "FASTBLUR", "MEDIUMBLUR", "DETAILBLUR"};

// Packs the three modes into one index without gaps: 5 effects x 4 colours x 4 blurs give 0 to 79.
// Sepia (2), Add (2) and DetailBlur (3) give (2 * 4 + 2) * 4 + 3 = 43. This is not materialHash,
// which leaves gaps and would give 547 for the same modes.
int MaterialSlot(const UIEffectSnapshotRequest& r)
{
    return (int(r.effectMode()) * 4 + int(r.colorMode())) * 4 + int(r.blurMode());
}

void LookUpIds()
{
    // The ids are filled in together, so the first one tells for all of them.
    if (s_CopyId != 0)
        return;
    s_CopyId = engine::Shader::PropertyToID("_UIEffectSnapshot_ScreenCopyId");
    s_EffectId1 = engine::Shader::PropertyToID("_UIEffectSnapshot_EffectId1");
    s_EffectId2 = engine::Shader::PropertyToID("_UIEffectSnapshot_EffectId2");
    s_EffectFactorId = engine::Shader::PropertyToID("_EffectFactor");
    s_ColorFactorId = engine::Shader::PropertyToID("_ColorFactor");
}

} // namespace

SnapshotState& SnapshotState::Current() { return engine::Engine::Current().LayerState<SnapshotState>(); }

std::shared_ptr<UIEffectSnapshotUpdater> UIEffectSnapshotUpdater::instance()
{
    auto& st = SnapshotState::Current();
    // Only a weak reference is remembered, so the state does not keep a destroyed updater in
    // memory.
    if (auto u = st.instance.lock(); u && u->IsAlive())
        return u;
    for (engine::Component* c : engine::Engine::Current().allComponents())
        if (auto* u = dynamic_cast<UIEffectSnapshotUpdater*>(c); u && u->IsAlive() && !u->destroyPending())
        {
            auto sp = std::static_pointer_cast<UIEffectSnapshotUpdater>(u->shared_from_this());
            st.instance = sp;
            return sp;
        }
    auto go = engine::GameObject::Create("UIEffectSnapshotUpdater");
    go->hideFlags = engine::HideFlags::HideInHierarchy | engine::HideFlags::DontSave;
    engine::Object::DontDestroyOnLoad(go);
    auto u = go->AddComponent<UIEffectSnapshotUpdater>();
    st.instance = u;
    return u;
}

void UIEffectSnapshotUpdater::Register(const std::shared_ptr<Request>& request)
{
    // Requests are compared by pointer: two requests with equal settings are both queued.
    if (!request || std::find(s_Requests.begin(), s_Requests.end(), request) != s_Requests.end())
        return;
    s_Requests.push_back(request);
}

void UIEffectSnapshotUpdater::GetSamplingSize(Request::DownSamplingRate rate, int& width, int& height)
{
    int w, h;
    if (!engine::Screen::fullScreen())
    {
        w = engine::Screen::width();
        h = engine::Screen::height();
    }
    else
    {
        auto res = engine::Screen::currentResolution();
        w = res.width;
        h = res.height;
    }
    // At least one pixel each way keeps the aspect below finite and above zero.
    w = std::max(w, 1);
    h = std::max(h, 1);
    width = w;
    height = h;
    if (rate == Request::DownSamplingRate::None)
        return;
    const int r = int(rate);
    if (r <= 0)
        return;
    // The long side is divided by the rate and taken to the nearest power of two, and the short
    // side follows from the aspect, rounded up. A 2340 x 1080 screen at x2 gives 1170, then 1024,
    // and a height of 1024 / 2.1667 = 472.6, so 473.
    const float aspect = float(w) / float(h);
    if (w < h)
    {
        height = engine::ClosestPowerOfTwo(h / r);
        width = int(std::ceil(aspect * float(height)));
    }
    else
    {
        width = engine::ClosestPowerOfTwo(w / r);
        height = int(std::ceil(float(width) / aspect));
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
}

TextureRef UIEffectSnapshotUpdater::globalCapturedTexture() { return SnapshotState::Current().globalRt; }

std::shared_ptr<engine::Material> UIEffectSnapshotUpdater::GetMaterial(const Request& request)
{
    auto& st = SnapshotState::Current();
    auto& slot = st.materials[size_t(MaterialSlot(request))];
    // A material destroyed since it was cached counts as missing and is made anew in the same
    // slot.
    if (engine::Alive(slot))
        return slot;
    if (!engine::Alive(st.effectShader))
        throw std::runtime_error("the shader \"Hidden/UIEffectSnapshot\" is not found");
    auto m = std::make_shared<engine::Material>(st.effectShader);
    if (int(request.effectMode()) > 0)
        m->EnableKeyword(kEffectNames[int(request.effectMode())]);
    if (int(request.colorMode()) > 0)
        m->EnableKeyword(kColorNames[int(request.colorMode())]);
    if (int(request.blurMode()) > 0)
        m->EnableKeyword(kBlurNames[int(request.blurMode())]);
    // `slot` is a reference into the cache, so this assignment is what stores the material for the
    // next request with these modes.
    slot = m;
    return m;
}

size_t UIEffectSnapshotUpdater::cachedMaterials()
{
    auto& st = SnapshotState::Current();
    return size_t(std::count_if(st.materials.begin(), st.materials.end(),
        [](const std::shared_ptr<engine::Material>& m) { return engine::Alive(m); }));
}

void UIEffectSnapshotUpdater::OnEnable()
{
    auto& st = SnapshotState::Current();
    LookUpIds();
    // The lookup is tried once per state; if it finds nothing, GetMaterial throws for each capture
    // instead of searching again.
    if (!st.shaderLookedUp)
    {
        st.shaderLookedUp = true;
        st.effectShader = engine::Shader::Find("Hidden/UIEffectSnapshot");
    }
    auto& ev = engine::Canvas::willRenderCanvases();
    // Drops an earlier subscription first, so that enabling twice does not record twice per frame.
    if (m_token)
        ev.Remove(m_token);
    m_token = ev.Add([this] { OnBeforeCanvasRebuild(); });
}

void UIEffectSnapshotUpdater::OnDisable()
{
    // The component can be disabled while the engine is being torn down, when there is no current
    // engine to ask for the event. The handler captures `this`, so it must not stay subscribed
    // beyond this point.
    if (m_token && engine::Engine::HasCurrent())
        engine::Canvas::willRenderCanvases().Remove(m_token);
    m_token = 0;
}

void UIEffectSnapshotUpdater::OnBeforeCanvasRebuild()
{
    // Requests queued by a callback below are recorded in this pass too.
    for (size_t i = 0; i < s_Requests.size(); ++i)
    {
        // Held by value, and the loop goes by index, because a request queued meanwhile may move
        // the vector's storage.
        auto request = s_Requests[i];
        try
        {
            record(request);
        }
        catch (const std::exception& e)
        {
            // GetMaterial can throw when the buffer is already partly filled; it is given back
            // unexecuted and the remaining requests are still recorded.
            if (request->commandBuffer)
                engine::CommandBuffer::Release(request->commandBuffer);
            request->commandBuffer.reset();
            engine::Debug::LogException(e.what(), "while recording a UI snapshot");
        }
    }
    s_Requests.clear();
}

// Settles the result texture first, then records the whole capture into a command buffer and
// starts the coroutine that will execute it. Nothing is drawn here.
void UIEffectSnapshotUpdater::record(const std::shared_ptr<Request>& request)
{
    auto& st = SnapshotState::Current();
    int w = 0, h = 0;
    GetSamplingSize(request->downSamplingRate(), w, h);

    const bool global = request->globalMode;
    TextureRef candidate;
    if (global)
    {
        // The request's own texture, if it had one, is given back: the shared one replaces it.
        if (request->renderTexture && request->renderTexture.get() != st.globalRt.get())
            engine::RenderTexture::ReleaseTemporary(request->renderTexture);
        candidate = st.globalRt;
    }
    else if (request->renderTexture.get() != st.globalRt.get())
        candidate = request->renderTexture; // never the shared texture outside global mode
    // A texture of the right size is used again, so whatever shows it need not be told; one of
    // another size goes back to the pool.
    if (candidate && (candidate.get()->width() != w || candidate.get()->height() != h))
    {
        engine::RenderTexture::ReleaseTemporary(candidate);
        candidate = {};
    }
    if (!candidate)
    {
        candidate = engine::RenderTexture::GetTemporary(
            w, h, 0, engine::RenderTextureFormat::ARGB32, request->filterMode());
        if (global)
        {
            // The shared reference may read as none by now, its texture having just been released,
            // but the raw pointer still identifies the snapshots that show it.
            auto* old = st.globalRt.texture.get();
            st.globalRt = candidate;
            // Snapshots in global mode that showed the old texture show the new one.
            if (old)
                for (UIEffectSnapshot* s : st.snapshots)
                    if (s->IsAlive() && s->globalMode() && s->texture().get() == old)
                        s->show(candidate.texture);
        }
    }
    request->renderTexture = candidate;

    request->commandBuffer = engine::CommandBuffer::Get("UIEffectSnapshot");
    auto& cb = *request->commandBuffer;
    const auto filter = request->filterMode();
    int sw = 0, sh = 0;
    // The screen is copied at full size whatever the rates are. reductionRate sets the size of the
    // two work textures, downSamplingRate that of the result.
    GetSamplingSize(Request::DownSamplingRate::None, sw, sh);
    cb.GetTemporaryRT(s_CopyId, sw, sh, 0, filter, engine::RenderTextureFormat::Default);
    cb.CopyScreen(RenderTargetIdentifier::Temporary(s_CopyId));
    int rw = 0, rh = 0;
    GetSamplingSize(request->reductionRate(), rw, rh);
    cb.GetTemporaryRT(s_EffectId1, rw, rh, 0, filter, engine::RenderTextureFormat::Default);
    cb.GetTemporaryRT(s_EffectId2, rw, rh, 0, filter, engine::RenderTextureFormat::Default);
    const auto c = request->effectColor();
    // The factors travel as global vectors because the material is shared by all requests with the
    // same modes.
    cb.SetGlobalVector(s_EffectFactorId, {request->effectFactor(), 0, 0, 0});
    cb.SetGlobalVector(s_ColorFactorId, {c.r, c.g, c.b, request->colorFactor()});

    auto material = GetMaterial(*request);
    // The running source and destination step along the ring copy -> work 1 -> work 2 -> work 1.
    const int ring[] = {s_CopyId, s_EffectId1, s_EffectId2};
    // Index into `ring` of the texture written last, starting at the screen copy.
    int dest = 0;
    auto blit = [&](int pass) {
        int src = dest;
        // Never goes back to 0, so the screen copy is only read. With two iterations the blits run
        // 0 to 1, then 1 to 2, 2 to 1, 1 to 2 and 2 to 1.
        dest = dest == 1 ? 2 : 1;
        cb.Blit(RenderTargetIdentifier::Temporary(ring[src]), RenderTargetIdentifier::Temporary(ring[dest]),
            material, pass);
    };
    blit(0);
    if (request->blurMode() != Request::BlurMode::None)
        for (int i = 0; i < request->blurIterations(); ++i)
        {
            // The blur takes over the effect factor's vector, which pass 0 has finished with:
            // first along x, then along y.
            cb.SetGlobalVector(s_EffectFactorId, {request->blurFactor(), 0, 0, 0});
            blit(1);
            cb.SetGlobalVector(s_EffectFactorId, {0, request->blurFactor(), 0, 0});
            blit(1);
        }
    // The effect pass ends in work texture 1 and each iteration adds two blits, so the final image
    // is there for any iteration count. A single blit per iteration would break this.
    cb.Blit(RenderTargetIdentifier::Temporary(s_EffectId1), RenderTargetIdentifier::Texture(candidate));
    cb.ReleaseTemporaryRT(s_CopyId);
    cb.ReleaseTemporaryRT(s_EffectId1);
    cb.ReleaseTemporaryRT(s_EffectId2);

    StartCoroutine(Execute(request, candidate));
}

engine::Routine UIEffectSnapshotUpdater::Execute(std::shared_ptr<Request> request, TextureRef target)
{
    // The request and the target are taken by value, so they live on across this wait, after the
    // queue has been cleared.
    co_await engine::WaitForEndOfFrame{};
    if (auto cb = request->commandBuffer)
    {
        // A texture given back since recording is not written (the pool may have lent it on).
        if (target)
            engine::CommandBuffer::ExecuteNow(*cb);
        // Given back whether or not it was executed.
        engine::CommandBuffer::Release(cb);
        request->commandBuffer.reset();
    }
    // Callbacks added by a callback run from the next capture on.
    const auto callbacks = request->postAction;
    for (const auto& f : callbacks)
    {
        if (!f)
            continue;
        // Caught one by one, so a failing callback does not keep the later ones from running.
        try
        {
            f(request);
        }
        catch (const std::exception& e)
        {
            engine::Debug::LogException(e.what(), "in a UI snapshot callback");
        }
    }
    // A script's request and one whose component has died both have an empty `owner`; hasOwner
    // tells them apart, and the script keeps its texture. This runs after the callbacks, which can
    // therefore still use the texture.
    if (request->hasOwner && !request->globalMode)
    {
        auto owner = request->owner.lock();
        if (!owner || !owner->IsAlive())
        {
            // The shared texture is left out, since other snapshots may be showing it.
            if (request->renderTexture && request->renderTexture.get() != SnapshotState::Current().globalRt.get())
                engine::RenderTexture::ReleaseTemporary(request->renderTexture);
            request->renderTexture = {};
        }
    }
}

} // namespace tessary
