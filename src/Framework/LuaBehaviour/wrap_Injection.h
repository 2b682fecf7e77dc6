/*
 * Converts the two injection structs to Lua tables and back by specialising lua::Stack, so that
 * bound properties can carry whole lists of them. Push builds a new table and leaves it as the one
 * added stack value; Check reads a table's fields into a new struct.
 */
#pragma once
// Injections travel to and from the scripts as plain tables: {name = "..", obj = gameObject}
// and {name = "..", value = ".."}. For wrap files only.
#include "Framework/LuaBehaviour/Injection.h"
#include "lua/Lua.h"

namespace lua {

template <>
struct Stack<tessary::Injection>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const tessary::Injection& v)
    {
        lua_createtable(L, 0, 2);
        lua::Push(L, v.name);
        lua_setfield(L, -2, "name");
        lua::Push(L, v.obj);
        // The value just pushed is on top, so the table is at -2; lua_setfield pops the value and
        // the table is on top again.
        lua_setfield(L, -2, "obj");
        return 1;
    }
    static tessary::Injection Check(lua_State* L, int idx)
    {
        if (lua_type(L, idx) != LUA_TTABLE)
            detail::TypeError(L, idx, "Injection table");
        // Fixes the index before lua_getfield pushes anything, since a relative one would then
        // point elsewhere: with three values on the stack, -1 becomes 3 + -1 + 1 = 3.
        const int abs = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        detail::TopGuard guard(L);
        tessary::Injection out;
        lua_getfield(L, abs, "name");
        // LUA_TNIL is 0 and LUA_TNONE is -1, so an absent name becomes an empty string.
        out.name = lua_type(L, -1) <= LUA_TNIL ? std::string() : lua::Check<std::string>(L, -1);
        lua_getfield(L, abs, "obj");
        out.obj = lua::Check<std::shared_ptr<engine::GameObject>>(L, -1);
        return out;
    }
    // Looks at the type alone, so a table of any content matches, also one meant as an
    // InjectionString; the fields are first examined in Check.
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

template <>
struct Stack<tessary::InjectionString>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const tessary::InjectionString& v)
    {
        lua_createtable(L, 0, 2);
        lua::Push(L, v.name);
        lua_setfield(L, -2, "name");
        lua::Push(L, v.value);
        lua_setfield(L, -2, "value");
        return 1;
    }
    static tessary::InjectionString Check(lua_State* L, int idx)
    {
        if (lua_type(L, idx) != LUA_TTABLE)
            detail::TypeError(L, idx, "InjectionString table");
        const int abs = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        detail::TopGuard guard(L);
        tessary::InjectionString out;
        lua_getfield(L, abs, "name");
        out.name = lua_type(L, -1) <= LUA_TNIL ? std::string() : lua::Check<std::string>(L, -1);
        lua_getfield(L, abs, "value");
        out.value = lua_type(L, -1) <= LUA_TNIL ? std::string() : lua::Check<std::string>(L, -1);
        return out;
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

} // namespace lua
