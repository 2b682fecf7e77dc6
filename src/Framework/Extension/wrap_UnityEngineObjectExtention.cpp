// Native.UnityEngineObjectExtention for the scripts, and the same operations as methods of
// the engine classes their first argument names: Engine.Transform (SetPositionX,
// SetLocalRotationZ...), Engine.LayoutRect (SetAnchoredPosition, GetAnchoredPosition...),
// Engine.Image (SetColorA, SetFillAmount...) and Engine.Vector2 (Argument, Cross).
// Out parameters come back as extra results: local x, y = r:GetAnchoredPosition(). The
// Bezier moves return their Engine.Tween handle.
#include "Framework/Extension/UnityEngineObjectExtention.h"
#include "lua/Lua.h"
#include "tween/Tween.h"
#include "render/Camera.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"

namespace {

using tessary::UnityEngineObjectExtention;
using engine::GameObject;
using engine::Image;
using engine::LayoutRect;
using engine::Transform;
using U = UnityEngineObjectExtention;

// Engine.Vector2 values are Lua tables: their methods live in the Engine.Vector2 table.
int Vector2Argument(lua_State* L)
{
    lua_pushnumber(L, U::Argument(lua::Check<engine::Vector2>(L, 1)));
    return 1;
}

int Vector2Cross(lua_State* L)
{
    lua_pushnumber(L, U::Cross(lua::Check<engine::Vector2>(L, 1), lua::Check<engine::Vector2>(L, 2)));
    return 1;
}

// Wraps a lua_CFunction so that a C++ exception (a bad argument) becomes a Lua error.
template <lua_CFunction F>
int Guarded(lua_State* L)
{
    std::string message;
    try
    {
        return F(L);
    }
    catch (const std::exception& e)
    {
        message = std::string("Vector2: ") + e.what();
    }
    lua_pushstring(L, message.c_str());
    return lua_error(L);
}

} // namespace

LUA_BINDINGS(UnityEngineObjectExtention)
{
    lua::Class<U>(L, "Native.UnityEngineObjectExtention")
        .Static("IsNull", &U::IsNull)
        .Static("IsGameObject", &U::IsGameObject)
        .Static("SetPosition", lua::Pick<void(Transform*, float, float, float)>(&U::SetPosition))
        .Static("SetPosition", lua::Pick<void(GameObject*, float, float, float)>(&U::SetPosition))
        .Static("SetLocalPosition", lua::Pick<void(Transform*, float, float, float)>(&U::SetLocalPosition))
        .Static("SetLocalPosition", lua::Pick<void(GameObject*, float, float, float)>(&U::SetLocalPosition))
        .Static("SetPositionX", &U::SetPositionX)
        .Static("SetPositionY", &U::SetPositionY)
        .Static("SetPositionZ", &U::SetPositionZ)
        .Static("SetLocalPositionX", &U::SetLocalPositionX)
        .Static("SetLocalPositionY", &U::SetLocalPositionY)
        .Static("SetLocalPositionZ", &U::SetLocalPositionZ)
        .Static("SetAnchoredPosition", &U::SetAnchoredPosition)
        .Static("SetAnchoredPositionX", &U::SetAnchoredPositionX)
        .Static("SetAnchoredPositionY", &U::SetAnchoredPositionY)
        .Static("GetAnchoredPosition", &U::GetAnchoredPosition)
        .Static("SetAnchorMin", &U::SetAnchorMin)
        .Static("SetAnchorMax", &U::SetAnchorMax)
        .Static("SetSizeDelta", &U::SetSizeDelta)
        .Static("GetRectWidth", &U::GetRectWidth)
        .Static("SetRotation", &U::SetRotation)
        .Static("SetLocalRotation", &U::SetLocalRotation)
        .Static("SetLocalRotationX", &U::SetLocalRotationX)
        .Static("SetLocalRotationY", &U::SetLocalRotationY)
        .Static("SetLocalRotationZ", &U::SetLocalRotationZ)
        .Static("SetLocalScale", lua::Pick<void(Transform*, float, float, float)>(&U::SetLocalScale))
        .Static("SetLocalScale", lua::Pick<void(Transform*, float)>(&U::SetLocalScale))
        .Static("SetLocalScaleX", &U::SetLocalScaleX)
        .Static("SetLocalScaleY", &U::SetLocalScaleY)
        .Static("SetLocalScaleZ", &U::SetLocalScaleZ)
        .Static("SetPositionAndRotation", &U::SetPositionAndRotation)
        .Static("SetPositionAndRotationZ", &U::SetPositionAndRotationZ)
        .Static("GetInputMousePosition", &U::GetInputMousePosition)
        .Static("GetInputTouchPosition", &U::GetInputTouchPosition)
        .Static("Argument", &U::Argument)
        .Static("Cross", &U::Cross)
        .Static("SetFillAmount", &U::SetFillAmount)
        .Static("SetColorRGBA", &U::SetColorRGBA)
        .Static("SetColorR", &U::SetColorR)
        .Static("SetColorG", &U::SetColorG)
        .Static("SetColorB", &U::SetColorB)
        .Static("SetColorA", &U::SetColorA)
        .Static("ForceRebuildLayoutImmediate", &U::ForceRebuildLayoutImmediate)
        .Static("SetLayer", &U::SetLayer)
        .Static("DOBezierAnchorMove", &U::DOBezierAnchorMove)
        .Static("DOBezierLocalMove", &U::DOBezierLocalMove)
        .Static("InstantiateAsync", &U::InstantiateAsync, lua::Defaults(static_cast<Transform*>(nullptr)));

    auto onTransform = [](void (*f)(Transform*, float)) {
        return [f](Transform& t, float v) { f(&t, v); };
    };
    auto onTransform3 = [](void (*f)(Transform*, float, float, float)) {
        return [f](Transform& t, float x, float y, float z) { f(&t, x, y, z); };
    };
    lua::Class<Transform, engine::Component>(L, "Engine.Transform")
        .Method("SetPosition", onTransform3(lua::Pick<void(Transform*, float, float, float)>(&U::SetPosition)))
        .Method("SetLocalPosition",
            onTransform3(lua::Pick<void(Transform*, float, float, float)>(&U::SetLocalPosition)))
        .Method("SetPositionX", onTransform(&U::SetPositionX))
        .Method("SetPositionY", onTransform(&U::SetPositionY))
        .Method("SetPositionZ", onTransform(&U::SetPositionZ))
        .Method("SetLocalPositionX", onTransform(&U::SetLocalPositionX))
        .Method("SetLocalPositionY", onTransform(&U::SetLocalPositionY))
        .Method("SetLocalPositionZ", onTransform(&U::SetLocalPositionZ))
        .Method("SetRotation", onTransform3(&U::SetRotation))
        .Method("SetLocalRotation", onTransform3(&U::SetLocalRotation))
        .Method("SetLocalRotationX", onTransform(&U::SetLocalRotationX))
        .Method("SetLocalRotationY", onTransform(&U::SetLocalRotationY))
        .Method("SetLocalRotationZ", onTransform(&U::SetLocalRotationZ))
        .Method("SetLocalScale", onTransform3(lua::Pick<void(Transform*, float, float, float)>(&U::SetLocalScale)))
        .Method("SetLocalScale", onTransform(lua::Pick<void(Transform*, float)>(&U::SetLocalScale)))
        .Method("SetLocalScaleX", onTransform(&U::SetLocalScaleX))
        .Method("SetLocalScaleY", onTransform(&U::SetLocalScaleY))
        .Method("SetLocalScaleZ", onTransform(&U::SetLocalScaleZ))
        .Method("SetPositionAndRotation",
            [](Transform& t, float x, float y, float z, float rx, float ry, float rz) {
                U::SetPositionAndRotation(&t, x, y, z, rx, ry, rz);
            })
        .Method("SetPositionAndRotationZ", [](Transform& t, float x, float y, float z, float ry, float rz) {
            U::SetPositionAndRotationZ(&t, x, y, z, ry, rz);
        });

    lua::Class<LayoutRect, Transform>(L, "Engine.LayoutRect")
        .Method("SetAnchoredPosition", [](LayoutRect& r, float x, float y) { U::SetAnchoredPosition(&r, x, y); })
        .Method("SetAnchoredPositionX", [](LayoutRect& r, float v) { U::SetAnchoredPositionX(&r, v); })
        .Method("SetAnchoredPositionY", [](LayoutRect& r, float v) { U::SetAnchoredPositionY(&r, v); })
        .Method("GetAnchoredPosition",
            [](LayoutRect& r, float& x, float& y) { U::GetAnchoredPosition(&r, x, y); })
        .Method("SetAnchorMin", [](LayoutRect& r, float x, float y) { U::SetAnchorMin(&r, x, y); })
        .Method("SetAnchorMax", [](LayoutRect& r, float x, float y) { U::SetAnchorMax(&r, x, y); })
        .Method("SetSizeDelta", [](LayoutRect& r, float x, float y) { U::SetSizeDelta(&r, x, y); })
        .Method("GetRectWidth", [](LayoutRect& r) { return U::GetRectWidth(&r); })
        .Method("ForceRebuildLayoutImmediate", [](LayoutRect& r) { U::ForceRebuildLayoutImmediate(&r); })
        .Method("DOBezierAnchorMove",
            [](LayoutRect& r, engine::Vector2 c, engine::Vector2 e, float d) { return U::DOBezierAnchorMove(&r, c, e, d); })
        .Method("DOBezierLocalMove",
            [](LayoutRect& r, engine::Vector2 c, engine::Vector2 e, float d) { return U::DOBezierLocalMove(&r, c, e, d); });

    auto onImage = [](void (*f)(Image*, float)) { return [f](Image& i, float v) { f(&i, v); }; };
    lua::Class<Image, engine::MaskableGraphic>(L, "Engine.Image")
        .Method("SetFillAmount", onImage(&U::SetFillAmount))
        .Method("SetColorRGBA", [](Image& i, float r, float g, float b, float a) { U::SetColorRGBA(&i, r, g, b, a); })
        .Method("SetColorR", onImage(&U::SetColorR))
        .Method("SetColorG", onImage(&U::SetColorG))
        .Method("SetColorB", onImage(&U::SetColorB))
        .Method("SetColorA", onImage(&U::SetColorA));

    // [-0, +1] Engine.Vector2
    lua_getglobal(L, "Engine");
    lua_getfield(L, -1, "Vector2");
    lua_pushcfunction(L, &Guarded<&Vector2Argument>);
    lua_setfield(L, -2, "Argument");
    lua_pushcfunction(L, &Guarded<&Vector2Cross>);
    lua_setfield(L, -2, "Cross");
    lua_pop(L, 2);
}
