/*
 * Turns capture requests into a displayed raw image. Capture and CaptureForGlobal prepare a
 * request and register it with the updater; the request's post actions later bring the result
 * back, and for a component's own request the first of them shows the texture and fits it to the
 * root canvas. Enabling, disabling and destroying decide when to capture and when a pooled texture
 * goes back. The live components are listed in SnapshotState, which also holds the shared texture
 * that must not be released from here.
 */
#include "Snapshot/UIEffectSnapshot.h"

#include <algorithm>

#include "Snapshot/SnapshotState.h"
#include "Snapshot/UIEffectSnapshotUpdater.h"
#include "engine/ClassRegistry.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"
#include "ui/UITypes.h"

namespace tessary {

namespace {

// One step of an 8-bit alpha channel, about 0.0039.
constexpr float kMinAlpha = 1.0f / 255.0f;

std::shared_ptr<engine::RenderTexture> Held(const engine::TextureRef& ref)
{
    return ref ? ref.texture : nullptr;
}

} // namespace

// The request exists from construction on, so the methods below use m_Request without a null
// check.
UIEffectSnapshot::UIEffectSnapshot() : m_Request(std::make_shared<Request>()) {}

// Callbacks, owner and captured texture are not copied, and m_hasCapture starts false, so a copy
// with captureOnce still makes its own first capture.
UIEffectSnapshot::UIEffectSnapshot(const UIEffectSnapshot& o)
    : RawImage(o), m_Request(std::make_shared<Request>()), m_FitToScreen(o.m_FitToScreen),
      m_CaptureOnEnable(o.m_CaptureOnEnable), m_GlobalMode(o.m_GlobalMode), m_CaptureOnce(o.m_CaptureOnce)
{
    const Request& a = *o.m_Request;
    Request& b = *m_Request;
    b.set_effectMode(a.effectMode());
    b.set_effectFactor(a.effectFactor());
    b.set_colorMode(a.colorMode());
    b.set_colorFactor(a.colorFactor());
    b.set_effectColor(a.effectColor());
    b.set_blurMode(a.blurMode());
    b.set_blurFactor(a.blurFactor());
    b.set_blurIterations(a.blurIterations());
    b.set_downSamplingRate(a.downSamplingRate());
    b.set_reductionRate(a.reductionRate());
    b.set_filterMode(a.filterMode());
    // The base copy may bring along the source's texture, which the source can return to the pool
    // at its own time.
    set_texture(nullptr);
}

void UIEffectSnapshot::CaptureForGlobal(const std::shared_ptr<Request>& request, Request::Callback callback)
{
    if (!request)
        return;
    request->globalMode = true;
    if (callback)
        request->postAction.push_back(std::move(callback));
    // Registered last, once the global flag and the callback are in place.
    UIEffectSnapshotUpdater::instance()->Register(request);
}

std::shared_ptr<UIEffectSnapshotRequest> UIEffectSnapshot::CaptureForGlobal(Request::EffectMode effectMode,
    float effectFactor, Request::ColorMode colorMode, float colorFactor, engine::Color effectColor,
    Request::BlurMode blurMode, float blurFactor, int blurIterations, Request::DownSamplingRate samplingRate,
    Request::DownSamplingRate reductionRate, engine::FilterMode filterMode, Request::Callback callback)
{
    const float len2 = effectColor.r * effectColor.r + effectColor.g * effectColor.g +
        effectColor.b * effectColor.b + effectColor.a * effectColor.a;
    // Compares the squared length over all four channels, so alpha counts too: (0, 0, 0, 0)
    // becomes white, while opaque black (0, 0, 0, 1) has length 1 and is kept.
    if (len2 < 9.99999944e-11f)
        effectColor = {1, 1, 1, 1};
    auto r = std::make_shared<Request>();
    r->set_effectMode(effectMode);
    r->set_effectFactor(effectFactor);
    r->set_colorMode(colorMode);
    r->set_colorFactor(colorFactor);
    r->set_effectColor(effectColor);
    r->set_blurMode(blurMode);
    r->set_blurFactor(blurFactor);
    r->set_blurIterations(blurIterations);
    r->set_downSamplingRate(samplingRate);
    r->set_reductionRate(reductionRate);
    r->set_filterMode(filterMode);
    CaptureForGlobal(r, std::move(callback));
    return r;
}

void UIEffectSnapshot::Capture(Request::Callback callback)
{
    // Fixed per capture: giveBack later tests the request's flag, so changing m_GlobalMode in
    // between does not alter how this texture is treated.
    m_Request->globalMode = m_GlobalMode;
    // The request is reused, so without this each capture would add another own action and run the
    // callbacks of earlier ones again.
    m_Request->postAction.clear();
    // Weak, because the component owns the request and the request owns this action; a shared
    // pointer would form a cycle that keeps both alive.
    std::weak_ptr<UIEffectSnapshot> self = std::static_pointer_cast<UIEffectSnapshot>(shared_from_this());
    m_Request->postAction.push_back([self](const std::shared_ptr<Request>&) {
        if (auto s = self.lock(); s && s->IsAlive() && s->gameObject())
            s->ownAction();
    });
    if (callback)
        m_Request->postAction.push_back(std::move(callback));
    UIEffectSnapshotUpdater::instance()->Register(m_Request);
}

void UIEffectSnapshot::show(std::shared_ptr<engine::RenderTexture> t)
{
    if (t == texture())
        return;
    set_texture(std::move(t));
    SetVerticesDirty(); // the mesh is empty without a texture
}

void UIEffectSnapshot::ownAction()
{
    show(Held(m_Request->renderTexture));
    FitToScreen();
}

// Clears the request's reference as well as the displayed one, so a texture back in the pool is
// neither drawn nor released twice.
void UIEffectSnapshot::giveBack()
{
    // The shared texture stays with the updater; only the reference goes.
    if (!m_Request->globalMode && m_Request->renderTexture.get() != SnapshotState::Current().globalRt.get())
        engine::RenderTexture::ReleaseTemporary(m_Request->renderTexture);
    m_Request->renderTexture = {};
    show(nullptr);
}

void UIEffectSnapshot::Release()
{
    if (m_Request->renderTexture)
        giveBack();
}

std::shared_ptr<engine::RenderTexture> UIEffectSnapshot::capturedTexture() const
{
    // Follows the component's current mode, not the flag stored at the last capture.
    if (m_GlobalMode)
        return globalCapturedTexture();
    return Held(m_Request->renderTexture);
}

std::shared_ptr<engine::RenderTexture> UIEffectSnapshot::globalCapturedTexture()
{
    UIEffectSnapshotUpdater::instance();
    return Held(UIEffectSnapshotUpdater::globalCapturedTexture());
}

void UIEffectSnapshot::FitToScreen()
{
    if (!m_FitToScreen)
        return;
    engine::Canvas* c = canvas();
    auto* rt = rectTransform();
    if (!c || !rt)
        return;
    engine::Canvas* root = c->rootCanvas();
    auto* rootRect = root && root->gameObject() ? root->gameObject()->transform()->asLayoutRect() : nullptr;
    if (!rootRect)
        return;
    const engine::Rect r = rootRect->rect();
    // A root rect of 1920 by 1080 gives 1920 along axis 0 and 1080 along axis 1.
    rt->SetSizeWithCurrentAnchors(0, r.width);
    rt->SetSizeWithCurrentAnchors(1, r.height);
    rt->set_position(rootRect->position());
}

void UIEffectSnapshot::OnEnable()
{
    RawImage::OnEnable();
    auto& snaps = SnapshotState::Current().snapshots;
    // Disabling leaves the entry in the list, so a second enable would otherwise add a duplicate.
    if (std::find(snaps.begin(), snaps.end(), this) == snaps.end())
        snaps.push_back(this);
    // Set here because shared_from_this needs an owning shared pointer, which does not exist yet
    // in the constructor.
    m_Request->owner = std::static_pointer_cast<UIEffectSnapshot>(shared_from_this());
    m_Request->hasOwner = true;
    if (m_CaptureOnEnable)
    {
        // With captureOnce the first enable captures and later ones skip; without it every enable
        // captures. The flag records that a capture was requested, not that its texture has
        // arrived.
        if (!m_CaptureOnce || !m_hasCapture)
            Capture();
        m_hasCapture = true;
    }
    // Shows whatever the shared texture holds now; a capture that completes later replaces it
    // through ownAction.
    if (m_GlobalMode)
        show(globalCapturedTexture());
    FitToScreen();
}

void UIEffectSnapshot::OnDisable()
{
    RawImage::OnDisable();
    // Only a component that captures again at the next enable can let its texture go; the others
    // keep it to show when re-enabled.
    if (m_CaptureOnEnable && !m_CaptureOnce && m_Request->renderTexture)
        giveBack();
}

void UIEffectSnapshot::OnDestroy()
{
    RawImage::OnDestroy();
    if (m_Request->renderTexture)
    {
        // The same ownership test as in giveBack, but without show(), so a component being
        // destroyed is not marked for a mesh rebuild.
        if (!m_Request->globalMode && m_Request->renderTexture.get() != SnapshotState::Current().globalRt.get())
            engine::RenderTexture::ReleaseTemporary(m_Request->renderTexture);
        m_Request->renderTexture = {};
    }
    // The list holds raw pointers, so an entry left behind would dangle.
    std::erase(SnapshotState::Current().snapshots, this);
}

void UIEffectSnapshot::OnPopulateMesh(engine::VertexBuilder& vb)
{
    // Written as a negated >= so that a NaN alpha also counts as hidden. An alpha of 0.003 gives
    // an empty mesh, 0.004 is drawn.
    const bool hidden = !texture() || !(m_color.a >= kMinAlpha) ||
        !(engine::CanvasGroup::AlphaFor(*gameObject()) >= kMinAlpha);
    if (hidden)
    {
        vb.Clear();
        return;
    }
    RawImage::OnPopulateMesh(vb);
}

void UIEffectSnapshot::RegisterType()
{
    using Json = nlohmann::ordered_json;
    engine::ComponentType type;
    type.name = "UIEffectSnapshot";
    type.create = [] { return std::make_shared<UIEffectSnapshot>(); };
    // Lists the same keys that applySettings reads below; a new setting belongs in both places.
    type.settingKeys = {"color", "raycastTarget", "uvRect", "fitToScreen", "captureOnEnable", "globalMode",
        "captureOnce"};
    type.applySettings = [](engine::Component& c, const Json& s, const engine::SceneRefResolver&) {
        // The cast relies on create above making exactly this class.
        auto& snap = static_cast<UIEffectSnapshot&>(c);
        if (!s.is_object())
            return;
        engine::Color color;
        if (engine::uisettings::ColorValue(s, "color", color))
            snap.set_color(color);
        engine::uisettings::Boolean(s, "raycastTarget", snap.raycastTarget);
        engine::Rect uv;
        if (engine::uisettings::RectValue(s, "uvRect", uv))
            snap.set_uvRect(uv);
        engine::uisettings::Boolean(s, "fitToScreen", snap.m_FitToScreen);
        engine::uisettings::Boolean(s, "captureOnEnable", snap.m_CaptureOnEnable);
        engine::uisettings::Boolean(s, "globalMode", snap.m_GlobalMode);
        engine::uisettings::Boolean(s, "captureOnce", snap.m_CaptureOnce);
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
