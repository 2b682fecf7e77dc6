/*
 * Draws objects picked by queue, layer and shader tag, either straight onto the camera target or
 * through a smaller layer texture that is blitted back. RegisterType fills the settings from the
 * scene, Create bakes most of them into a pass, and AddRenderPasses passes on the divisor and
 * target per camera. In the pass, Configure chooses between the two routes and records the choice
 * in `m_took`, which Execute and OnCameraCleanup follow.
 */
#include "Rendering/RendererFeature/RenderObjectsByLayer.h"

#include <atomic>

#include "Rendering/RendererFeature/FeatureSettings.h"
#include "engine/Log.h"
#include "engine/SceneSettings.h"
#include "render/Shader.h"

namespace tessary {

using namespace engine;

const std::string RenderObjectsByLayer::BlitShaderPath = "Tessary/TintBlit";
const std::string RenderObjectsByLayer::BlitBGShaderPath = "Tessary/BlitTransparentBG";

namespace {

// A hash code can repeat; two passes sharing a layer texture would draw into each other's.
std::string NextLayerName()
{
    // fetch_add returns the value before the addition, so the names run "_layerRT1", "_layerRT2"
    // and so on. A number is not reused, even when a feature creates its pass again; the atomic
    // keeps that true across threads.
    static std::atomic<int> next{1};
    return "_layerRT" + std::to_string(next.fetch_add(1));
}

void BlitThrough(CommandBuffer& cmd, const RenderTargetIdentifier& from, const RenderTargetIdentifier& to,
    const std::shared_ptr<Material>& m)
{
    // Alive rather than a plain null test, since a material can be destroyed while a pointer to it
    // is still held.
    if (Alive(m))
        cmd.Blit(from, to, m, -1);
    else
        cmd.Blit(from, to); // the shader was missing at the create step
}

} // namespace

// `shaderTags` is only read during construction, so the caller may change or free the list
// afterwards. A null or empty list selects the three default tags.
RenderObjectsPass::RenderObjectsPass(std::string profilerTag, int event, const std::vector<std::string>* shaderTags,
    RenderQueueType queueType, int layerMask, uint32_t renderingLayer)
    : renderQueueType(queueType), m_ProfilerTag(std::move(profilerTag))
{
    renderPassEvent = event;
    m_FilteringSettings = FilteringSettings(
        queueType == RenderQueueType::Transparent ? RenderQueueRange::transparent() : RenderQueueRange::opaque(),
        layerMask, renderingLayer);
    // The else belongs to this if, as the loop between them contains no if of its own. Adding one
    // there without braces would capture the else and change when the defaults apply.
    if (shaderTags && !shaderTags->empty())
        for (const auto& t : *shaderTags)
            m_ShaderTagIdList.emplace_back(t);
    else
        for (const char* t : {"UniversalForward", "LightweightForward", "SRPDefaultUnlit"})
            m_ShaderTagIdList.emplace_back(t);
    // The name is unique to this pass, so the id and handle built from it can live as long as the
    // pass does.
    const std::string name = NextLayerName();
    layerRTId = Shader::PropertyToID(name);
    layerRTHandle = std::make_shared<RTHandle>(RenderTargetIdentifier::Temporary(layerRTId));
}

RenderObjectsPass::~RenderObjectsPass()
{
    // The pass owns its blit materials.
    for (auto* m : {&m_blitMaterial, &m_blitBGMaterial})
        if (Alive(*m))
            Object::DestroyImmediate(*m);
}

void RenderObjectsPass::SetDetphState(bool writeEnabled, CompareFunction function)
{
    // The bit is added with |= so that a stencil override already set survives; SetStencilState
    // does the same for depth, and the two can be called in either order.
    m_RenderStateBlock.mask |= RenderStateMask::Depth;
    m_RenderStateBlock.depthState = DepthState{writeEnabled, function};
}

void RenderObjectsPass::SetStencilState(
    int reference, CompareFunction compareFunction, StencilOp passOp, StencilOp failOp, StencilOp zFailOp)
{
    // Starting from the default state leaves whatever is not set below, such as the masks, at its
    // default value.
    StencilState s = StencilState::defaultValue();
    s.enabled = true;
    s.SetCompareFunction(compareFunction);
    s.SetPassOperation(passOp);
    s.SetFailOperation(failOp);
    s.SetZFailOperation(zFailOp);
    m_RenderStateBlock.mask |= RenderStateMask::Stencil;
    m_RenderStateBlock.stencilReference = reference;
    m_RenderStateBlock.stencilState = s;
}

void RenderObjectsPass::Configure(CommandBuffer& cmd, const RenderTextureDescriptor& d)
{
    // The direct route is set up first and in full, so a pass that used a layer in the previous
    // frame does not keep its target or clear when the divisor drops to 1.
    m_took = false;
    ConfigureTarget(RenderTargetIdentifier::CameraTarget());
    ConfigureClear(false, {0, 0, 0, 0});
    // Zero and negative divisors count as 1 here and take the direct route too.
    if (m_downsample < 2)
        return;
    RenderTextureDescriptor desc = d;
    desc.msaaSamples = 1;
    desc.depthBufferBits = 0;
    // A divisor of 4 turns 1920x1080 into 480x270, and no side falls below 1.
    desc.width = ReducedSide(d.width, m_downsample);
    desc.height = ReducedSide(d.height, m_downsample);
    // A half-float format with an alpha channel, so the layer can hold values above 1 and coverage
    // for the blit back.
    desc.colorFormat = RenderTextureFormat::ARGBHalf;
    m_layerDescriptor = desc;
    cmd.GetTemporaryRT(layerRTId, desc.width, desc.height, desc.depthBufferBits, FilterMode::Bilinear, desc.colorFormat);
    m_took = true;
    ConfigureTarget(layerRTHandle);
    ConfigureClear(true, {0, 0, 0, 0});
}

void RenderObjectsPass::Execute(RenderContext& context, RenderingData& data)
{
    SortingSettings sorting;
    sorting.camera = data.cameraData.camera;
    sorting.criteria = renderQueueType == RenderQueueType::Transparent ? SortingCriteria::CommonTransparent
                                                                       : SortingCriteria::CommonOpaque;
    DrawingSettings drawing;
    drawing.sortingSettings = sorting;
    // Tags beyond kMaxShaderPasses are dropped without a message, so the order of the list decides
    // which ones count.
    for (size_t i = 0; i < m_ShaderTagIdList.size() && int(i) < DrawingSettings::kMaxShaderPasses; ++i)
        drawing.SetShaderPassName(int(i), m_ShaderTagIdList[i]);
    drawing.overrideMaterial = m_overrideMaterial;
    drawing.overrideMaterialPassIndex = m_overrideMaterialPassIndex;

    // Both conditions are needed: the divisor asks for a layer, and `m_took` confirms that
    // Configure really obtained one.
    const bool layered = m_downsample > 1 && m_took;
    auto cmd = CommandBuffer::Get(m_ProfilerTag);
    cmd->BeginSample(m_ProfilerTag);
    // The layer is first filled from the camera image through the background material, and the
    // objects are then drawn over it.
    if (layered)
        BlitThrough(*cmd, source, layerRTHandle->nameID(), m_blitBGMaterial);
    // The recorded blit has to run before DrawRenderers, which goes to the context directly. The
    // clear then matters as well: if the blit ran again with the second batch, it would overwrite
    // the objects just drawn into the layer.
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
    static const CullingResults kNothing;
    context.DrawRenderers(data.cullResults ? *data.cullResults : kNothing, drawing, m_FilteringSettings,
        m_RenderStateBlock);
    // Recorded after the draws, so the layer goes back to the camera target with the objects in
    // it.
    if (layered)
        BlitThrough(*cmd, layerRTHandle->nameID(), source, m_blitMaterial);
    cmd->EndSample(m_ProfilerTag);
    context.ExecuteCommandBuffer(*cmd);
    CommandBuffer::Release(cmd);
}

void RenderObjectsPass::OnCameraCleanup(CommandBuffer& cmd)
{
    // On the direct route nothing was taken, so there is nothing to give back.
    if (m_took)
        cmd.ReleaseTemporaryRT(layerRTId);
    m_took = false;
    ConfigureTarget(RenderTargetIdentifier::CameraTarget());
    ConfigureClear(false, {0, 0, 0, 0});
}

void RenderObjectsByLayer::Create()
{
    const auto& f = settings.filterSettings;
    // Each Create builds a fresh pass, so state overrides from earlier settings do not carry over.
    // The pointer to PassNames is only needed during this call.
    renderObjectsPass = std::make_shared<RenderObjectsPass>(
        settings.passTag, settings.Event, &f.PassNames, f.RenderQueueType, f.LayerMask, f.RenderingLayerMask);
    renderObjectsPass->set_overrideMaterial(settings.overrideMaterial);
    renderObjectsPass->set_overrideMaterialPassIndex(settings.overrideMaterialPassIndex);
    // Without the override flag the setter is not called and the depth bit stays out of the mask;
    // the stencil block below works the same way.
    if (settings.depthSetting.overrideDepthState)
        renderObjectsPass->SetDetphState(settings.depthSetting.enableWrite, settings.depthSetting.depthCompareFunction);
    const auto& st = settings.stencilSettings;
    if (st.overrideStencilState)
        renderObjectsPass->SetStencilState(
            st.stencilReference, st.stencilCompareFunction, st.passOperation, st.failOperation, st.zFailOperation);
    // A missing shader gives a null material instead of stopping the feature, and BlitThrough then
    // falls back to a plain copy.
    auto make = [](const std::string& path) -> std::shared_ptr<Material> {
        auto shader = Shader::Find(path);
        if (!shader)
        {
            Debug::LogError("RenderObjectsByLayer: no shader '" + path + "', its blits are plain copies");
            return nullptr;
        }
        return std::make_shared<Material>(shader);
    };
    renderObjectsPass->set_blitMaterial(make(BlitShaderPath));
    renderObjectsPass->set_blitTransparentBGMaterial(make(BlitBGShaderPath));
}

void RenderObjectsByLayer::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&)
{
    if (!renderObjectsPass)
        return;
    // Unlike the settings baked in by Create, the divisor is passed on for each camera, so
    // changing it from 1 to 2 switches to the layer route without a new Create.
    renderObjectsPass->set_downsample(settings.downSample);
    renderObjectsPass->Setup(renderer.cameraColorTarget());
    renderer.EnqueuePass(renderObjectsPass);
}

void RenderObjectsByLayer::Dispose() { renderObjectsPass.reset(); }

namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kName = "RenderObjectsByLayer";

// Reads an enum authored as a number from 0 to `last`. The local starts at the current value, so a
// missing key writes back what was there. The range is checked before the cast: with `last` 8, the
// value 8 passes and 9 raises, leaving `out` untouched.
template <class E>
void ReadEnum(const Json& s, const char* key, int last, E& out)
{
    int v = int(out);
    ReadSetting(s, kName, key, v);
    if (v < 0 || v > last)
        BadSetting(kName, key, "a number from 0 to " + std::to_string(last));
    out = E(v);
}

// Returns a nested settings object, or an empty one when the key is missing, so the readers that
// follow find nothing and keep their defaults. The empty object is static because a reference to
// it leaves the function.
const Json& Section(const Json& s, const char* key)
{
    static const Json kEmpty = Json::object();
    const Json* v = FindSetting(s, key);
    if (!v)
        return kEmpty;
    if (!v->is_object())
        BadSetting(kName, key, "an object");
    return *v;
}

} // namespace

void RenderObjectsByLayer::RegisterType()
{
    RendererFeatureRegistry::Register({kName, [] { return std::make_shared<RenderObjectsByLayer>(); },
        [](RendererFeature& feature, const Json& s) {
            auto& set = static_cast<RenderObjectsByLayer&>(feature).settings;
            ReadSetting(s, kName, "passTag", set.passTag);
            ReadSetting(s, kName, "downSample", set.downSample);
            ReadSetting(s, kName, "Event", set.Event);
            ReadSetting(s, kName, "overrideMaterial", set.overrideMaterial);
            ReadSetting(s, kName, "overrideMaterialPassIndex", set.overrideMaterialPassIndex);
            const Json& f = Section(s, "filterSettings");
            if (const Json* q = FindSetting(f, "RenderQueueType"))
            {
                // Accepts the enum's name or its number; any other value raises.
                if (*q == "Opaque" || *q == 0)
                    set.filterSettings.RenderQueueType = RenderQueueType::Opaque;
                else if (*q == "Transparent" || *q == 1)
                    set.filterSettings.RenderQueueType = RenderQueueType::Transparent;
                else
                    BadSetting(kName, "RenderQueueType", "\"Opaque\" or \"Transparent\"");
            }
            ReadSetting(f, kName, "LayerMask", set.filterSettings.LayerMask);
            ReadSetting(f, kName, "RenderingLayerMask", set.filterSettings.RenderingLayerMask);
            if (const Json* names = FindSetting(f, "PassNames"))
            {
                if (!names->is_array())
                    BadSetting(kName, "PassNames", "a list of texts");
                // An authored list replaces the previous names rather than adding to them. An
                // empty list is allowed and makes the pass use its three default tags.
                set.filterSettings.PassNames.clear();
                for (const Json& n : *names)
                {
                    if (!n.is_string())
                        BadSetting(kName, "PassNames", "a list of texts");
                    set.filterSettings.PassNames.push_back(n.get<std::string>());
                }
            }
            const Json& d = Section(s, "depthSetting");
            ReadSetting(d, kName, "overrideDepthState", set.depthSetting.overrideDepthState);
            // The comparison and operation values are checked even when their override flag is
            // off, so a number out of range raises although Create would not apply it.
            ReadEnum(d, "depthCompareFunction", 8, set.depthSetting.depthCompareFunction);
            ReadSetting(d, kName, "enableWrite", set.depthSetting.enableWrite);
            const Json& st = Section(s, "stencilSettings");
            ReadSetting(st, kName, "overrideStencilState", set.stencilSettings.overrideStencilState);
            ReadSetting(st, kName, "stencilReference", set.stencilSettings.stencilReference);
            ReadEnum(st, "stencilCompareFunction", 8, set.stencilSettings.stencilCompareFunction);
            ReadEnum(st, "passOperation", 7, set.stencilSettings.passOperation);
            ReadEnum(st, "failOperation", 7, set.stencilSettings.failOperation);
            ReadEnum(st, "zFailOperation", 7, set.stencilSettings.zFailOperation);
        }});
}

} // namespace tessary
