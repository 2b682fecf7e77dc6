// Engine.SkeletonUIGraphic: the skeletal-animation UI graphic (see Engine.Graphic).
#include "lua/Lua.h"
#include "skeleton/SkeletonUIGraphic.h"

namespace {

[[maybe_unused]] const bool kSkeletonUIGraphicTypeRegistered = [] {
    engine::SkeletonUIGraphic::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(SkeletonUIGraphic)
{
    lua::Class<engine::SkeletonUIGraphic, engine::MaskableGraphic>(L, "Engine.SkeletonUIGraphic");
}
