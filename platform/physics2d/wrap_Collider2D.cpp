/*
 * Registers the scene collider types during static initialization and exposes both classes to
 * scripts. The polygon binds only its points: the inherited OverlapPoint reaches its even-odd test
 * through the virtual OverlapLocalPoint.
 */
#include "lua/Lua.h"
#include "physics2d/Physics2D.h"

namespace {

// The scene types, also for scripts adding colliders by class.
[[maybe_unused]] const bool kRegistered = [] {
    engine::Physics2D::RegisterTypes();
    return true;
}();

} // namespace

LUA_BINDINGS(Collider2D)
{
    using engine::Collider2D;
    lua::Class<Collider2D, engine::Component>(L, "Engine.Collider2D")
        .Field("isTrigger", &Collider2D::isTrigger)
        .Field("offset", &Collider2D::offset)
        .Field("size", &Collider2D::size)
        .Method("OverlapPoint", &Collider2D::OverlapPoint);
    lua::Class<engine::PolygonCollider2D, Collider2D>(L, "Engine.PolygonCollider2D")
        .Field("points", &engine::PolygonCollider2D::points);
}
