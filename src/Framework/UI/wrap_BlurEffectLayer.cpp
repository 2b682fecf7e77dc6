// Native.BlurEffectLayer and Native.UIRapidBlurEffect for the scripts (also their scene
// component types); the rapid effect's statics are writable.
#include "Framework/UI/BlurEffectLayer.h"
#include "lua/Lua.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "ui/Image.h"

namespace {

// The constant exists for its initialiser's side effect: both component types are registered while
// this file's static objects are initialised. The order relative to other files' statics is
// unspecified, so nothing here may rely on theirs.
[[maybe_unused]] const bool kRegistered = [] {
    tessary::BlurEffectLayer::RegisterType();
    tessary::UIRapidBlurEffect::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(BlurEffectLayer)
{
    using namespace tessary;
    // The material and renderBuffer properties have a getter and no setter. The renderBuffer
    // getter gives scripts just the buffer's texture, not the buffer itself.
    lua::Class<BlurEffectLayer, engine::Component>(L, "Native.BlurEffectLayer")
        .Field("m_isRuntimeBlur", &BlurEffectLayer::m_isRuntimeBlur)
        .Field("m_camera", &BlurEffectLayer::m_camera)
        .Field("m_rawImage", &BlurEffectLayer::m_rawImage)
        .Field("CurShader", &BlurEffectLayer::CurShader)
        .Field("DownSampleNum", &BlurEffectLayer::DownSampleNum)
        .Field("BlurSpreadSize", &BlurEffectLayer::BlurSpreadSize)
        .Field("BlurIterations", &BlurEffectLayer::BlurIterations)
        .Property("material", &BlurEffectLayer::material)
        .Property("renderBuffer", [](const BlurEffectLayer& b) { return b.renderBuffer().texture; });

    // The three ChangeValue entries are class statics, so a script writing one changes it for
    // every instance at once, whereas the sampling, spread and iteration fields belong to the
    // single component.
    lua::Class<UIRapidBlurEffect, engine::Component>(L, "Native.UIRapidBlurEffect")
        .Field("CurShader", &UIRapidBlurEffect::CurShader)
        .StaticField("ChangeValue", &UIRapidBlurEffect::ChangeValue)
        .StaticField("ChangeValue2", &UIRapidBlurEffect::ChangeValue2)
        .StaticField("ChangeValue3", &UIRapidBlurEffect::ChangeValue3)
        .Field("DownSampleNum", &UIRapidBlurEffect::DownSampleNum)
        .Field("BlurSpreadSize", &UIRapidBlurEffect::BlurSpreadSize)
        .Field("BlurIterations", &UIRapidBlurEffect::BlurIterations)
        .Property("material", &UIRapidBlurEffect::material);
}
