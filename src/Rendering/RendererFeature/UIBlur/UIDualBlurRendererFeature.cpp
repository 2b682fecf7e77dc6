/*
 * Blurs the camera image into a texture the pass keeps, then copies that texture back over the
 * camera target. Create gives the pass its own material copy, and AddRenderPasses hands it the
 * camera target and queues it. Configure then reads the volume, decides whether the effect runs
 * and rebuilds the textures when their inputs change, and Execute issues the blits. The two steps
 * share m_active and the texture list, so Execute relies on Configure having run first for the
 * same camera. While the volume is not dirty, the kept image is shown without being recomputed.
 */
#include "Rendering/RendererFeature/UIBlur/UIDualBlurRendererFeature.h"

#include <algorithm>
#include <cmath>

#include "render/RenderWorld.h"
#include "render/Shader.h"

namespace tessary {

using namespace engine;

namespace {

const int kOffsetX = Shader::PropertyToID("_OffsetX");
const int kBlurSize = Shader::PropertyToID("_BlurSize");
const int kMaskColor = Shader::PropertyToID("_MaskColor");

std::shared_ptr<RenderTexture> MakeTexture(int w, int h, FilterMode filter)
{
    auto t = std::make_shared<RenderTexture>(w, h, 0, RenderTextureFormat::DefaultHDR, filter);
    // Made cleared to transparent black.
    if (RenderWorld::Current().executePixels)
        t->Fill({0, 0, 0, 0});
    return t;
}

// Takes the pointer by reference so that the caller's member ends up null. A second call on the
// same member then returns at once, which lets the destructor run after Dispose.
void Free(std::shared_ptr<RenderTexture>& t)
{
    if (!t)
        return;
    t->Release();
    Object::DestroyImmediate(t);
    t.reset();
}

} // namespace

int UIDualBlurRendererFeature::OffsetXId() { return kOffsetX; }
int UIDualBlurRendererFeature::BlurSizeId() { return kBlurSize; }
int UIDualBlurRendererFeature::MaskColorId() { return kMaskColor; }

UIDualBlurRendererFeature::UIDualBlurPass::UIDualBlurPass() = default;

UIDualBlurRendererFeature::UIDualBlurPass::~UIDualBlurPass()
{
    FreeTextures();
}

void UIDualBlurRendererFeature::UIDualBlurPass::FreeTextures()
{
    // The recorded blits name the textures destroyed below, so they are dropped first.
    m_commands.Drop();
    for (auto& t : _renderTextures)
        Free(t);
    _renderTextures.clear();
    Free(_finalRenderTexture);
    m_levelIds.clear();
    m_finalId = RenderTargetIdentifier::None();
    // A rebuilt image holds no blur yet. Clearing this keeps Execute from copying it to the camera
    // until a dirty frame has written it.
    m_finalWritten = false;
}

// Leaves the pass without a material, and Execute skips its work in that state.
void UIDualBlurRendererFeature::UIDualBlurPass::Dispose()
{
    FreeTextures();
    if (blurMat)
        Object::DestroyImmediate(blurMat);
    blurMat.reset();
    _blurVolume.reset();
}

void UIDualBlurRendererFeature::UIDualBlurPass::Configure(CommandBuffer&, const RenderTextureDescriptor& d)
{
    // Cleared up front so that each early return below leaves Execute with nothing to draw.
    m_active = false;
    // The scene view is never blurred; its size must not rebuild the kept image either.
    if (cameraData() && cameraData()->isSceneViewCamera)
        return;
    _blurVolume = VolumeManager::Get<UIBlurVolume>();
    if (!_blurVolume || !_blurVolume->enable->value())
        return;
    ConfigureTarget(m_cameraTargetSource);
    const float ds = _blurVolume->blurDownSample->value();
    const int levels = std::clamp(_blurVolume->blurTimes->value(), 0, 8);
    bool usable = UIBlurSizes::Usable(ds);
    // Dry run of the same reductions ResizeRenderTextureList makes. That method ignores the result
    // of Reduce, so a chain that cannot be built has to be caught here.
    for (int i = 0, w = d.width, h = d.height; usable && i < levels; ++i)
        usable = UIBlurSizes::Reduce(w, ds, w) && UIBlurSizes::Reduce(h, ds, h);
    // Refusing before the _last values are stored leaves the existing textures and their recorded
    // inputs in step with each other.
    if (!usable)
    {
        m_sizes.Refuse("UIDualBlurPass", ds);
        return;
    }
    m_active = true;
    // Unchanged inputs keep the textures and with them the blurred image. The factor is compared
    // with a tolerance: going from 2.0 to 2.005 rebuilds nothing, going to 2.5 does. A new pass
    // has a last size of 0 by 0, so its first real size leads to a rebuild.
    if (d.width == _lastTextureWidth && d.height == _lastTextureHeight &&
        std::fabs(_lastBlurDownSample - ds) < 0.01f && _lastBlurTimes == levels)
        return;
    _lastTextureWidth = d.width;
    _lastTextureHeight = d.height;
    _lastBlurDownSample = ds;
    _lastBlurTimes = levels;
    ResizeRenderTextureList(d.width, d.height, _blurVolume->filterMode->value(), levels, ds);
}

void UIDualBlurRendererFeature::UIDualBlurPass::ResizeRenderTextureList(
    int tTextureWidth, int tTextureHeight, FilterMode filterMode, int blurTimes, float downSample)
{
    FreeTextures();
    _finalRenderTexture = MakeTexture(tTextureWidth, tTextureHeight, filterMode);
    _finalRenderTexture->set_name("UIDualBlur final");
    // Both values are reduced in place, so each level is sized from the level before it and not
    // from the camera size. With blurTimes 0 only the final texture exists.
    int w = tTextureWidth, h = tTextureHeight;
    for (int i = 0; i < blurTimes; ++i)
    {
        UIBlurSizes::Reduce(w, downSample, w);
        UIBlurSizes::Reduce(h, downSample, h);
        _renderTextures.push_back(MakeTexture(w, h, filterMode));
        _renderTextures.back()->set_name("UIDualBlur level " + std::to_string(i + 1));
    }
}

// Makes new identifiers only when a texture differs from the one its identifier names. The final
// texture is compared as well as the count, which catches a rebuild that has no levels.
void UIDualBlurRendererFeature::UIDualBlurPass::SyncTargetIds()
{
    bool same = m_levelIds.size() == _renderTextures.size() && m_finalId.texture.texture == _finalRenderTexture;
    for (size_t i = 0; same && i < _renderTextures.size(); ++i)
        same = m_levelIds[i].texture.texture == _renderTextures[i];
    if (same)
        return;
    m_finalId = RenderTargetIdentifier::Texture(_finalRenderTexture);
    m_levelIds.clear();
    for (auto& t : _renderTextures)
        m_levelIds.push_back(RenderTargetIdentifier::Texture(t));
}

void UIDualBlurRendererFeature::UIDualBlurPass::Execute(RenderContext& context, RenderingData& data)
{
    // The volume is tested again because it may have been switched off or destroyed since
    // Configure ran.
    if (!m_active || !Alive(_blurVolume) || !_blurVolume->enable->value() ||
        data.cameraData.isSceneViewCamera || !Alive(blurMat))
    {
        m_commands.Drop(); // what the kept blits name is not held past a frame that skips them
        return;
    }
    const UIBlurVolume& v = *_blurVolume;
    const int offset = v.blurOffset->value();
    // Taken from the list and not from the volume, so a blurTimes changed after Configure cannot
    // index past the textures that exist.
    const int levels = int(_renderTextures.size()); // blurTimes, clamped, as last rebuilt
    const int iterations = std::clamp(v.iteratorTimes->value(), 0, 8);
    const RenderTargetIdentifier camera =
        m_cameraTargetSource ? m_cameraTargetSource->nameID() : RenderTargetIdentifier::CameraTarget();
    SyncTargetIds();
    const RenderTargetIdentifier& finalId = m_finalId;
    // Levels count from 1 here: level(1) is m_levelIds[0], the largest of the chain.
    auto level = [&](int i) -> const RenderTargetIdentifier& { return m_levelIds[size_t(i - 1)]; };
    const bool dirty = iterations >= 1 && v.isDirty->value();
    const bool mask = v.useBlackMask->value();
    if (dirty)
    {
        // These values are not part of the key below, so they are set on the material on each
        // dirty frame and not inside the recording lambda.
        blurMat->SetColor(kMaskColor, v.maskColor->value());
        blurMat->SetFloat(kBlurSize, 1.0f);
        blurMat->SetFloat(kOffsetX, float(offset));
        // With no levels and no mask nothing is drawn into the final texture, so it does not count
        // as written. The flag has to be set before the key is filled, because both the key and
        // the lambda read it.
        if (levels >= 1 || mask)
            m_finalWritten = true;
    }
    else if (iterations < 1 && mask)
        blurMat->SetColor(kMaskColor, v.maskColor->value());

    // The key holds whatever the lambda names or branches on. A new input to the lambda needs a
    // field here too, or blits recorded for other settings would match.
    Recorded key;
    key.camera = TargetKey(camera);
    key.final = TargetKey(finalId);
    for (int l = 0; l < levels && l < int(key.levels.size()); ++l)
        key.levels[size_t(l)] = TargetKey(m_levelIds[size_t(l)]);
    key.material = blurMat.get();
    key.levelCount = levels;
    key.iterations = iterations;
    key.dirty = dirty;
    key.mask = mask;
    key.finalWritten = m_finalWritten;
    CommandBuffer& cmd = m_commands.For(key, [&](CommandBuffer& cmd) {
        if (iterations >= 1)
        {
            if (dirty)
            {
                for (int i = 0; i < iterations; ++i)
                {
                    if (levels < 1)
                        continue;
                    // With 3 levels one iteration makes 6 blits: camera to 1, 1 to 2, 2 to 3 with
                    // shader pass 0, then 3 to 2, 2 to 1 and 1 to final with shader pass 1. With 1
                    // level it is just camera to 1 and 1 to final.
                    cmd.Blit(camera, level(1), blurMat, 0);
                    for (int l = 1; l < levels; ++l)
                        cmd.Blit(level(l), level(l + 1), blurMat, 0);
                    for (int l = levels; l > 1; --l)
                        cmd.Blit(level(l), level(l - 1), blurMat, 1);
                    cmd.Blit(level(1), finalId, blurMat, 1);
                }
                // Drawn after the iterations so that the mask lies on top of the blur and is kept
                // with it.
                if (mask)
                    cmd.Blit(RenderTargetIdentifier::None(), finalId, blurMat, 2);
            }
            // An unwritten kept image would black out the view.
            if (m_finalWritten)
                cmd.Blit(finalId, camera);
        }
        else if (mask)
            cmd.Blit(RenderTargetIdentifier::None(), camera, blurMat, 2);
    });
    context.ExecuteCommandBuffer(cmd);
}

void UIDualBlurRendererFeature::Create()
{
    // The old pass is disposed before it is replaced, as its material copy is destroyed in Dispose
    // and not in its destructor.
    if (_uiBlurPass)
        _uiBlurPass->Dispose();
    _uiBlurPass = std::make_shared<UIDualBlurPass>();
    _uiBlurPass->renderPassEvent = renderPassEvent;
    // Execute writes colours and floats to the material, and the copy keeps them off the authored
    // one. Without a live blurMat the pass stays without a material.
    if (Alive(blurMat))
        _uiBlurPass->blurMat = std::make_shared<Material>(blurMat);
}

void UIDualBlurRendererFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&)
{
    if (!_uiBlurPass)
        return;
    // Set before queuing, because Configure passes this handle to ConfigureTarget.
    _uiBlurPass->set_CameraTargetSource(renderer.cameraColorTargetHandle());
    renderer.EnqueuePass(_uiBlurPass);
}

void UIDualBlurRendererFeature::Dispose()
{
    if (_uiBlurPass)
        _uiBlurPass->Dispose();
    _uiBlurPass.reset();
}

void UIDualBlurRendererFeature::RegisterType()
{
    RendererFeatureRegistry::Register({"UIDualBlurRendererFeature",
        [] { return std::make_shared<UIDualBlurRendererFeature>(); },
        [](RendererFeature& f, const nlohmann::ordered_json& s) {
            // The cast relies on the creator registered just above, which makes this exact type.
            auto& feature = static_cast<UIDualBlurRendererFeature&>(f);
            ReadBlurFeatureSettings(s, "UIDualBlurRendererFeature", feature.renderPassEvent, feature.blurMat);
        }});
}

} // namespace tessary
