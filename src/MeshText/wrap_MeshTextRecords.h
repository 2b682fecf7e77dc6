/*
 * Copies the tag checker's two record structs between C++ and Lua by specialising lua::Stack for
 * each. Push builds a new table and leaves it on the stack; Check reads a table back into a fresh
 * struct and restores the stack height. Both go through helpers that work on the table at the top
 * of the stack. Since the table is a copy, a script's change to it does not reach the C++ record
 * it came from.
 */
#pragma once
// The tag checker's records as script values: plain tables with the records' field names
// ({unicode, stringIndex, length} and {nameHashCode, valueHashCode, valueType,
// valueStartIndex, valueLength, unitType}). Fields left out of a table read as 0.
#include "MeshText/TextMeshProHtmlTagChecker.h"
#include "lua/Lua.h"

namespace tessary::wrap {

// [-0, +0] table field `name` of the table at the top, as a number (0 when absent).
inline lua_Number NumberField(lua_State* L, const char* name)
{
    // The value lands on top of the table; the pop after the read uncovers the table again, so
    // calls can follow one another. lua_tonumber converts a numeric string and gives 0 for any
    // other non-number.
    lua_getfield(L, -1, name);
    const lua_Number n = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return n;
}

inline void SetNumberField(lua_State* L, const char* name, lua_Number n)
{
    lua_pushnumber(L, n);
    // The pushed number has moved the table to -2; lua_setfield pops the number, leaving the table
    // on top.
    lua_setfield(L, -2, name);
}

} // namespace tessary::wrap

namespace lua {

template <>
struct Stack<tessary::TextMeshProHtmlTagChecker::UnicodeChar>
{
    using T = tessary::TextMeshProHtmlTagChecker::UnicodeChar;
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const T& v)
    {
        lua_createtable(L, 0, 3);
        tessary::wrap::SetNumberField(L, "unicode", v.unicode);
        tessary::wrap::SetNumberField(L, "stringIndex", v.stringIndex);
        tessary::wrap::SetNumberField(L, "length", v.length);
        return 1;
    }
    static T Check(lua_State* L, int idx)
    {
        if (!lua_istable(L, idx))
            detail::TypeError(L, idx, "table");
        // NumberField reads the top of the stack while idx may point anywhere, so a second
        // reference to the table is pushed first and popped at the end.
        lua_pushvalue(L, idx);
        T v;
        // The cast drops a fraction toward zero: 2.7 reads as 2.
        v.unicode = int(tessary::wrap::NumberField(L, "unicode"));
        v.stringIndex = int(tessary::wrap::NumberField(L, "stringIndex"));
        v.length = int(tessary::wrap::NumberField(L, "length"));
        lua_pop(L, 1);
        return v;
    }
    // Any table passes, whatever its fields; Check then reads the absent ones as 0.
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

template <>
struct Stack<tessary::TextMeshProHtmlTagChecker::RichTextTagAttribute>
{
    using Checker = tessary::TextMeshProHtmlTagChecker;
    using T = Checker::RichTextTagAttribute;
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const T& v)
    {
        lua_createtable(L, 0, 6);
        tessary::wrap::SetNumberField(L, "nameHashCode", v.nameHashCode);
        tessary::wrap::SetNumberField(L, "valueHashCode", v.valueHashCode);
        tessary::wrap::SetNumberField(L, "valueType", int(v.valueType));
        tessary::wrap::SetNumberField(L, "valueStartIndex", v.valueStartIndex);
        tessary::wrap::SetNumberField(L, "valueLength", v.valueLength);
        tessary::wrap::SetNumberField(L, "unitType", int(v.unitType));
        return 1;
    }
    static T Check(lua_State* L, int idx)
    {
        if (!lua_istable(L, idx))
            detail::TypeError(L, idx, "table");
        lua_pushvalue(L, idx);
        T v;
        v.nameHashCode = int(tessary::wrap::NumberField(L, "nameHashCode"));
        v.valueHashCode = int(tessary::wrap::NumberField(L, "valueHashCode"));
        // The enum's underlying type is int, so a number without a named enumerator, such as 3, is
        // kept as it is.
        v.valueType = Checker::TagValueType(int(tessary::wrap::NumberField(L, "valueType")));
        v.valueStartIndex = int(tessary::wrap::NumberField(L, "valueStartIndex"));
        v.valueLength = int(tessary::wrap::NumberField(L, "valueLength"));
        v.unitType = Checker::TagUnitType(int(tessary::wrap::NumberField(L, "unitType")));
        lua_pop(L, 1);
        return v;
    }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

} // namespace lua
