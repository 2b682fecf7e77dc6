// Native.RenderObjectsByLayer (+ its settings and Native.RenderObjectsPass), Native.RenderQueueType,
// Native.OutlineVolume and Native.OutlineRendererFeature (+ its settings and OutlinePass),
// also the renderer feature and volume types of those names in scene settings.
//
// A feature's `settings` is a live view that keeps the feature alive; the nested setting
// groups (filterSettings, depthSetting, stencilSettings) are copies: change one and assign it
// back. Ownership: a feature made by a script belongs to the renderer asset it is added to;
// the feature owns its pass.
#include <memory>

#include "Rendering/RendererFeature/Outline/OutlineRendererFeature.h"
#include "Rendering/RendererFeature/RenderObjectsByLayer.h"
#include "lua/Lua.h"

namespace {

using namespace tessary;

// Static initialisation registers the three scene setting types. The bool exists only to give the
// lambda a place to run.
[[maybe_unused]] const bool kRegistered = [] {
    RenderObjectsByLayer::RegisterType();
    OutlineVolume::RegisterType();
    OutlineRendererFeature::RegisterType();
    return true;
}();

// Returns a pointer to a member that shares ownership of the whole feature, using the aliasing
// constructor of shared_ptr. The part has to live inside the feature, and the feature has to be
// owned by a shared_ptr already, or shared_from_this throws.
template <class S, class F>
std::shared_ptr<S> View(F& feature, S& part)
{
    // If a script holds settings and one other owner lets go of the feature, the count falls from
    // 2 to 1 and the struct stays valid. A plain pointer to the part would dangle there.
    return std::shared_ptr<S>(feature.shared_from_this(), &part);
}

} // namespace

LUA_BINDINGS(LayerPasses)
{
    using namespace engine;
    using Layer = RenderObjectsByLayer;
    // Named in full because Outline::RenderQueueType, bound further down, is a different C++ type
    // with the same value names. Each has its own script name, and the two are not
    // interchangeable.
    lua::Enum<tessary::RenderQueueType>(L, "Native.RenderQueueType",
        {{"Opaque", tessary::RenderQueueType::Opaque}, {"Transparent", tessary::RenderQueueType::Transparent}});

    // The factory returns a plain value, so a new object belongs to the script alone. It affects a
    // feature only once it is assigned to filterSettings, whose setter copies it in.
    lua::Class<Layer::FilterSettings>(L, "Native.RenderObjectsByLayer.FilterSettings")
        .Factory([] { return Layer::FilterSettings{}; })
        .Field("RenderQueueType", &Layer::FilterSettings::RenderQueueType)
        .Field("LayerMask", &Layer::FilterSettings::LayerMask)
        .Field("RenderingLayerMask", &Layer::FilterSettings::RenderingLayerMask)
        .Field("PassNames", &Layer::FilterSettings::PassNames);
    // Handled by value like the filter group: later edits to an object that was already assigned
    // do not reach the feature.
    lua::Class<Layer::DepthSetting>(L, "Native.RenderObjectsByLayer.DepthSetting")
        .Factory([] { return Layer::DepthSetting{}; })
        .Field("overrideDepthState", &Layer::DepthSetting::overrideDepthState)
        .Field("depthCompareFunction", &Layer::DepthSetting::depthCompareFunction)
        .Field("enableWrite", &Layer::DepthSetting::enableWrite);
    // Also a plain value. The operations are separate fields, so a script that changes one should
    // start from the current group to keep the others.
    lua::Class<Layer::StencilStateData>(L, "Native.RenderObjectsByLayer.StencilStateData")
        .Factory([] { return Layer::StencilStateData{}; })
        .Field("overrideStencilState", &Layer::StencilStateData::overrideStencilState)
        .Field("stencilReference", &Layer::StencilStateData::stencilReference)
        .Field("stencilCompareFunction", &Layer::StencilStateData::stencilCompareFunction)
        .Field("passOperation", &Layer::StencilStateData::passOperation)
        .Field("failOperation", &Layer::StencilStateData::failOperation)
        .Field("zFailOperation", &Layer::StencilStateData::zFailOperation);
    using LS = Layer::RenderObjectsSettings;
    // Has no factory, so a script gets one from the settings property of a feature. The plain
    // fields write straight into that feature. The three groups do not: setting
    // depthSetting.enableWrite on the result of a read changes a temporary copy, while reading the
    // group into a variable, editing it and assigning it back changes the feature.
    lua::Class<LS>(L, "Native.RenderObjectsByLayer.RenderObjectsSettings")
        .Field("passTag", &LS::passTag)
        .Field("downSample", &LS::downSample)
        .Field("Event", &LS::Event)
        .Field("overrideMaterial", &LS::overrideMaterial)
        .Field("overrideMaterialPassIndex", &LS::overrideMaterialPassIndex)
        .Property("filterSettings", [](const LS& s) { return s.filterSettings; },
            [](LS& s, const Layer::FilterSettings& v) { s.filterSettings = v; })
        .Property("depthSetting", [](const LS& s) { return s.depthSetting; },
            [](LS& s, const Layer::DepthSetting& v) { s.depthSetting = v; })
        .Property("stencilSettings", [](const LS& s) { return s.stencilSettings; },
            [](LS& s, const Layer::StencilStateData& v) { s.stencilSettings = v; });
    // The settings getter takes the feature as non-const because View hands out a writable pointer
    // into it. There is no setter, so the struct is edited through the view and cannot be swapped
    // whole. The pass is likewise read-only as a reference, though its own members can be changed.
    lua::Class<Layer, RendererFeature>(L, "Native.RenderObjectsByLayer")
        .Factory([] { return std::make_shared<Layer>(); })
        .Property("settings", [](Layer& f) { return View(f, f.settings); })
        .Property("renderObjectsPass", [](const Layer& f) { return f.renderObjectsPass; })
        .StaticProperty("BlitShaderPath", [] { return Layer::BlitShaderPath; })
        .StaticProperty("BlitBGShaderPath", [] { return Layer::BlitBGShaderPath; });
    // Without a factory, a script reaches a pass through renderObjectsPass. Properties that have a
    // getter alone, such as layerRTId and stateMask, are for inspection; the rest change the pass
    // directly. The name SetDetphState is spelled as the C++ method is, and scripts have to use
    // that spelling.
    lua::Class<RenderObjectsPass, RenderPass>(L, "Native.RenderObjectsPass")
        .Field("renderQueueType", &RenderObjectsPass::renderQueueType)
        .Property("m_ProfilerTag", [](const RenderObjectsPass& p) { return p.m_ProfilerTag; })
        .Property("m_ShaderTagIdList",
            [](const RenderObjectsPass& p) {
                // Builds a new list of plain strings on each read, in the order of the tags. Two
                // tags give two names and no tags give an empty list. Editing the result does not
                // change which tags the pass holds.
                std::vector<std::string> names;
                for (const auto& t : p.m_ShaderTagIdList)
                    names.push_back(t.name());
                return names;
            })
        .Property("layerRTId", [](const RenderObjectsPass& p) { return p.layerRTId; })
        .Property("layerRTHandle", [](const RenderObjectsPass& p) { return p.layerRTHandle; })
        .Property("stateMask", [](const RenderObjectsPass& p) { return p.m_RenderStateBlock.mask; })
        .Property("blitMaterial", &RenderObjectsPass::blitMaterial, &RenderObjectsPass::set_blitMaterial)
        .Property("blitTransparentBGMaterial", &RenderObjectsPass::blitTransparentBGMaterial,
            &RenderObjectsPass::set_blitTransparentBGMaterial)
        .Property("overrideMaterial", &RenderObjectsPass::overrideMaterial, &RenderObjectsPass::set_overrideMaterial)
        .Property("overrideMaterialPassIndex", &RenderObjectsPass::overrideMaterialPassIndex,
            &RenderObjectsPass::set_overrideMaterialPassIndex)
        .Property("downsample", &RenderObjectsPass::downsample, &RenderObjectsPass::set_downsample)
        .Method("SetDetphState", &RenderObjectsPass::SetDetphState)
        .Method("SetStencilState", &RenderObjectsPass::SetStencilState)
        .Method("Setup", &RenderObjectsPass::Setup);

    // The two fields are the volume's own members, while IsActive and IsTileCompatible are calls,
    // so a script has to invoke them and not read them as values.
    lua::Class<OutlineVolume, VolumeComponent>(L, "Native.OutlineVolume")
        .Factory([] { return std::make_shared<OutlineVolume>(); })
        .Field("on", &OutlineVolume::on)
        .Field("downSample", &OutlineVolume::downSample)
        .Method("IsActive", &OutlineVolume::IsActive)
        .Method("IsTileCompatible", &OutlineVolume::IsTileCompatible);
    using Outline = OutlineRendererFeature;
    // The outline feature's own queue enum, kept under the feature's name so that it does not
    // collide with Native.RenderQueueType.
    lua::Enum<Outline::RenderQueueType>(L, "Native.OutlineRendererFeature.RenderQueueType",
        {{"Opaque", Outline::RenderQueueType::Opaque}, {"Transparent", Outline::RenderQueueType::Transparent}});
    // A separate type from the layer feature's FilterSettings, and without PassNames. An object of
    // one kind is not a value of the other.
    lua::Class<Outline::FilterSettings>(L, "Native.OutlineRendererFeature.FilterSettings")
        .Factory([] { return Outline::FilterSettings{}; })
        .Field("RenderQueueType", &Outline::FilterSettings::RenderQueueType)
        .Field("LayerMask", &Outline::FilterSettings::LayerMask)
        .Field("RenderingLayerMask", &Outline::FilterSettings::RenderingLayerMask);
    using OS = Outline::OutlineObjectsSettings;
    // Follows the same rule as the layer settings: passTag and Event write through to the feature,
    // while filterSettings is read and assigned as a copy.
    lua::Class<OS>(L, "Native.OutlineRendererFeature.OutlineObjectsSettings")
        .Field("passTag", &OS::passTag)
        .Field("Event", &OS::Event)
        .Property("filterSettings", [](const OS& s) { return s.filterSettings; },
            [](OS& s, const Outline::FilterSettings& v) { s.filterSettings = v; });
    // Uses View as well, so a script may keep settings after dropping its reference to the
    // feature.
    lua::Class<Outline, RendererFeature>(L, "Native.OutlineRendererFeature")
        .Factory([] { return std::make_shared<Outline>(); })
        .Property("settings", [](Outline& f) { return View(f, f.settings); })
        .Property("outlinePass", [](const Outline& f) { return f.outlinePass; });
    using OP = Outline::OutlinePass;
    // downsample goes through its accessors while renderQueueType is written directly. The ids,
    // the profiler tag and the handle have no setter and can only be read.
    lua::Class<OP, RenderPass>(L, "Native.OutlineRendererFeature.OutlinePass")
        .Property("downsample", &OP::downsample, &OP::set_downsample)
        .Field("renderQueueType", &OP::renderQueueType)
        .Property("m_ProfilerTag", [](const OP& p) { return p.m_ProfilerTag; })
        .Property("_edgeTexId", [](const OP& p) { return p._edgeTexId; })
        .Property("_outlineRTId", [](const OP& p) { return p._outlineRTId; })
        .Property("outlineHandle", [](const OP& p) { return p.outlineHandle; })
        .Method("Setup", &OP::Setup);
}
