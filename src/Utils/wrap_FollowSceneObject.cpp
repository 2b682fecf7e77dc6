// Native.FollowSceneObject.
#include "Utils/FollowSceneObject.h"
#include "lua/Lua.h"

namespace {

// Scene files and AddComponent("FollowSceneObject") find the type from the start of the program.
[[maybe_unused]] const bool kFollowSceneObjectTypeRegistered = [] {
    // Runs during static initialisation, because the lambda's result initialises a namespace-scope
    // constant; RegisterType must therefore not rely on anything main sets up.
    tessary::FollowSceneObject::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(FollowSceneObject)
{
    using tessary::FollowSceneObject;
    // The quoted names are what scripts see: when a C++ member is renamed, keep its string or
    // existing scripts stop finding it.
    lua::Class<FollowSceneObject, engine::Component>(L, "Native.FollowSceneObject")
        .Field("targetName", &FollowSceneObject::targetName)
        .Field("offset", &FollowSceneObject::offset)
        .Field("onlyX", &FollowSceneObject::onlyX)
        .Field("willStop", &FollowSceneObject::willStop)
        .Field("stopAtX", &FollowSceneObject::stopAtX)
        .Method("SetOffsetTo", &FollowSceneObject::SetOffsetTo)
        .Method("AddToPosition", &FollowSceneObject::AddToPosition);
}
