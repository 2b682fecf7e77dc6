// Native.ArabicFixerTool: the shaper's line algorithm, letter tests and its three settings
// (static fields). Removed diacritics travel as plain tables {tashkeel = code, position = n};
// Native.TashkeelLocation(tashkeel, position) makes one (a character as code or string).
#include <vector>

#include "ArabicTool/ArabicFixerTool.h"
#include "ArabicTool/wrap_TextArgs.h"
#include "lua/Lua.h"

namespace lua {

// Carries a location across the Lua boundary by value: Push builds a new table and Check builds a
// new C++ object, so later changes to the table don't reach the object.
template <>
struct Stack<tessary::TashkeelLocation>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const tessary::TashkeelLocation& v)
    {
        // Room for two named fields and no array part. Each lua_setfield pops its value, leaving
        // the table on top as the single result.
        lua_createtable(L, 0, 2);
        lua_pushnumber(L, v.tashkeel);
        lua_setfield(L, -2, "tashkeel");
        lua_pushnumber(L, v.position);
        lua_setfield(L, -2, "position");
        return 1;
    }
    static tessary::TashkeelLocation Check(lua_State* L, int idx)
    {
        if (!lua_istable(L, idx))
            detail::TypeError(L, idx, "table");
        // The copy puts the table at a known place near the top; a negative `idx` would point to
        // another slot once the fields are pushed.
        lua_pushvalue(L, idx);
        lua_getfield(L, -1, "tashkeel");
        char16_t tashkeel = 0;
        // The exact type is tested because lua_isstring also accepts numbers: the code 1617 would
        // then be read as the text "1617".
        if (lua_type(L, -1) == LUA_TSTRING)
            tashkeel = tessary::wrap::OneCodeUnit(Stack<std::u16string>::Check(L, -1));
        else
            tashkeel = char16_t(lua_tonumber(L, -1));
        // The table copy is now at -2, under the tashkeel value. A missing or non-numeric position
        // reads as 0.
        lua_getfield(L, -2, "position");
        const int position = int(lua_tonumber(L, -1));
        // Drops the two field values and the table copy, so the stack is as it was on entry.
        lua_pop(L, 3);
        return {tashkeel, position};
    }
    // Accepts any table; the fields are not looked at until Check.
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

} // namespace lua

LUA_BINDINGS(ArabicFixerTool)
{
    using tessary::ArabicFixerTool;
    using tessary::TashkeelLocation;
    using tessary::wrap::OneCodeUnit;

    // Two factories, told apart by the first argument: a character code, or a string that
    // OneCodeUnit reduces to one code unit.
    lua::Class<TashkeelLocation>(L, "Native.TashkeelLocation")
        .Factory(
            [](char16_t tashkeel, int position) { return TashkeelLocation(tashkeel, position); })
        .Factory([](std::u16string_view tashkeel, int position) {
            return TashkeelLocation(OneCodeUnit(tashkeel), position);
        });

    lua::Class<ArabicFixerTool>(L, "Native.ArabicFixerTool")
        .StaticField("showTashkeel", &ArabicFixerTool::showTashkeel)
        .StaticField("combineTashkeel", &ArabicFixerTool::combineTashkeel)
        .StaticField("useHinduNumbers", &ArabicFixerTool::useHinduNumbers)
        .Static("FixLine", &ArabicFixerTool::FixLine)
        // text, locations = RemoveTashkeel(str)
        .Static("RemoveTashkeel", &ArabicFixerTool::RemoveTashkeel)
        .Static("ReturnTashkeel", &ArabicFixerTool::ReturnTashkeel)
        .Static("IsIgnoredCharacter", &ArabicFixerTool::IsIgnoredCharacter)
        .Static("IsIgnoredCharacter",
            [](std::u16string_view ch) {
                return ArabicFixerTool::IsIgnoredCharacter(OneCodeUnit(ch));
            })
        .Static("IsLeadingLetter", &ArabicFixerTool::IsLeadingLetter)
        .Static("IsFinishingLetter", &ArabicFixerTool::IsFinishingLetter)
        .Static("IsMiddleLetter", &ArabicFixerTool::IsMiddleLetter);
}
