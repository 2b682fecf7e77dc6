// Native.UISpineAlphaChange, Native.UISpineAutoRemove and Native.UISpriteAnimation for the
// scripts (also their scene component types).
#include "Framework/UI/UISpineHelpers.h"
#include "lua/Lua.h"
#include "skeleton/SkeletonUIGraphic.h"
#include "ui/Image.h"

namespace {

// One call through UISpriteAnimation registers the types; it runs when this constant is
// initialised, not when the bindings below are set up.
[[maybe_unused]] const bool kRegistered = [] {
    tessary::UISpriteAnimation::RegisterTypes();
    return true;
}();

} // namespace

LUA_BINDINGS(UISpineHelpers)
{
    using namespace tessary;
    // alpha can be written as a field, whereas skeletonGraphic and beginColor are given getters
    // only.
    lua::Class<UISpineAlphaChange, engine::Component>(L, "Native.UISpineAlphaChange")
        .Field("alpha", &UISpineAlphaChange::alpha)
        .Method("InitSkeleton", &UISpineAlphaChange::InitSkeleton)
        .Property("skeletonGraphic", &UISpineAlphaChange::skeletonGraphic)
        .Property("beginColor", &UISpineAlphaChange::beginColor);

    // The setter lambda fixes the argument as a shared pointer to a GameObject and moves it into
    // set_destoryObject. subscribed has a getter only.
    lua::Class<UISpineAutoRemove, engine::Component>(L, "Native.UISpineAutoRemove")
        .Property("destoryObject", &UISpineAutoRemove::destoryObject,
            [](UISpineAutoRemove& r, std::shared_ptr<engine::GameObject> go) { r.set_destoryObject(std::move(go)); })
        .Property("subscribed", &UISpineAutoRemove::subscribed);

    // time and both frame indexes are plain fields, so a script can move the animation's state
    // directly, without going through Reset. isPlaying is given a getter only.
    lua::Class<UISpriteAnimation, engine::Component>(L, "Native.UISpriteAnimation")
        .Field("frameRate", &UISpriteAnimation::frameRate)
        .Field("useUnscaleTime", &UISpriteAnimation::useUnscaleTime)
        .Field("spriteList", &UISpriteAnimation::spriteList)
        .Field("image", &UISpriteAnimation::image)
        .Field("time", &UISpriteAnimation::time)
        .Field("currFrameIndex", &UISpriteAnimation::currFrameIndex)
        .Field("lastFrameIndex", &UISpriteAnimation::lastFrameIndex)
        .Property("isPlaying", &UISpriteAnimation::isPlaying)
        .Method("Reset", &UISpriteAnimation::Reset);
}
