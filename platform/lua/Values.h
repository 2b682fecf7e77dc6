/*
 * Moves six small math types between C++ and Lua tables through one `Stack` specialization per
 * type. Push copies the members into a float array and passes it on with the matching names and
 * kind; Check fills an array with defaults, lets the named fields replace them and builds the
 * value from the result. The two shared helpers work purely by position, so `kNames`, the array in
 * Push, the defaults in Check and the returned initializer must all keep the same order, and the
 * count passed must match their length.
 */
#pragma once
// The engine's small math types as script values: tables with named number fields and the
// metatables Engine.Vector2, Engine.Vector3, Engine.Color, Engine.Rect, Engine.Quaternion,
// Engine.Vector4
// (arithmetic, ==, tostring). Plain tables such as {x = 1, y = 2} are accepted too; missing fields read as 0
// (alpha as 1).
#include "engine/Math.h"

namespace lua {

namespace detail {

// Tells PushValueTable which type a new table belongs to. Field names alone would not do:
// quaternions and four-part vectors both use x, y, z and w.
enum ValueKind
{
    kVector2 = 0,
    kVector3 = 1,
    kColor = 2,
    kRect = 3,
    kQuaternion = 4,
    kVector4 = 5,
};

// [-0, +1] a new table of `kind` with `n` fields.
void PushValueTable(
    lua_State* L, ValueKind kind, const char* const* names, const float* values, int n);
// Reads `n` named fields of the table at idx (defaults where missing); throws ArgError.
void ReadValueTable(
    lua_State* L, int idx, const char* expected, const char* const* names, float* out, int n);

} // namespace detail

template <>
struct Stack<engine::Vector2>
{
    static constexpr bool kValue = true;
    static constexpr const char* kNames[] = {"x", "y"};
    static int Push(lua_State* L, const engine::Vector2& v)
    {
        const float f[] = {v.x, v.y};
        detail::PushValueTable(L, detail::kVector2, kNames, f, 2);
        // One stack slot was pushed, however many fields the table has.
        return 1;
    }
    static engine::Vector2 Check(lua_State* L, int idx)
    {
        // These values remain for fields the table lacks, so {x = 3} reads as (3, 0).
        float f[] = {0, 0};
        detail::ReadValueTable(L, idx, "Vector2", kNames, f, 2);
        return {f[0], f[1]};
    }
    // Looks only at the Lua type, not at fields or metatable. Every table therefore passes for all
    // six types here, and Is alone cannot tell a vector from a color; a bad field shows up only in
    // Check.
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

template <>
struct Stack<engine::Vector3>
{
    static constexpr bool kValue = true;
    static constexpr const char* kNames[] = {"x", "y", "z"};
    static int Push(lua_State* L, const engine::Vector3& v)
    {
        const float f[] = {v.x, v.y, v.z};
        detail::PushValueTable(L, detail::kVector3, kNames, f, 3);
        return 1;
    }
    static engine::Vector3 Check(lua_State* L, int idx)
    {
        float f[] = {0, 0, 0};
        detail::ReadValueTable(L, idx, "Vector3", kNames, f, 3);
        return {f[0], f[1], f[2]};
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

template <>
struct Stack<engine::Color>
{
    static constexpr bool kValue = true;
    static constexpr const char* kNames[] = {"r", "g", "b", "a"};
    static int Push(lua_State* L, const engine::Color& v)
    {
        const float f[] = {v.r, v.g, v.b, v.a};
        detail::PushValueTable(L, detail::kColor, kNames, f, 4);
        return 1;
    }
    static engine::Color Check(lua_State* L, int idx)
    {
        // Alpha starts at 1, so {r = 1} reads as opaque red and not as a fully transparent color.
        float f[] = {0, 0, 0, 1};
        detail::ReadValueTable(L, idx, "Color", kNames, f, 4);
        return {f[0], f[1], f[2], f[3]};
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

template <>
struct Stack<engine::Rect>
{
    static constexpr bool kValue = true;
    static constexpr const char* kNames[] = {"x", "y", "width", "height"};
    static int Push(lua_State* L, const engine::Rect& v)
    {
        const float f[] = {v.x, v.y, v.width, v.height};
        detail::PushValueTable(L, detail::kRect, kNames, f, 4);
        return 1;
    }
    static engine::Rect Check(lua_State* L, int idx)
    {
        float f[] = {0, 0, 0, 0};
        // The type name goes along as the `expected` text, and the field names must be spelled out
        // in scripts: `width` and `height`, not `w` and `h`.
        detail::ReadValueTable(L, idx, "Rect", kNames, f, 4);
        return {f[0], f[1], f[2], f[3]};
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

template <>
struct Stack<engine::Quaternion>
{
    static constexpr bool kValue = true;
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    static int Push(lua_State* L, const engine::Quaternion& v)
    {
        const float f[] = {v.x, v.y, v.z, v.w};
        detail::PushValueTable(L, detail::kQuaternion, kNames, f, 4);
        return 1;
    }
    static engine::Quaternion Check(lua_State* L, int idx)
    {
        // `w` starts at 1, unlike in Vector4, so an empty table reads as the identity rotation (0,
        // 0, 0, 1) and not as a zero quaternion.
        float f[] = {0, 0, 0, 1};
        detail::ReadValueTable(L, idx, "Quaternion", kNames, f, 4);
        return {f[0], f[1], f[2], f[3]};
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

template <>
struct Stack<engine::Vector4>
{
    static constexpr bool kValue = true;
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    static int Push(lua_State* L, const engine::Vector4& v)
    {
        const float f[] = {v.x, v.y, v.z, v.w};
        detail::PushValueTable(L, detail::kVector4, kNames, f, 4);
        return 1;
    }
    static engine::Vector4 Check(lua_State* L, int idx)
    {
        // All four start at 0 here, so the same empty table that gives an identity quaternion
        // gives a zero vector.
        float f[] = {0, 0, 0, 0};
        detail::ReadValueTable(L, idx, "Vector4", kNames, f, 4);
        return {f[0], f[1], f[2], f[3]};
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

} // namespace lua
