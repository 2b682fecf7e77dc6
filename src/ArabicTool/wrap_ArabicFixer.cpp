// Native.ArabicFixer: the Arabic shaper's entry.
#include "ArabicTool/ArabicFixer.h"
#include "lua/Lua.h"

LUA_BINDINGS(ArabicFixer)
{
    using tessary::ArabicFixer;
    // Both overloads share the Lua name; Pick spells out the signature because the bare address of
    // an overloaded function is ambiguous.
    lua::Class<ArabicFixer>(L, "Native.ArabicFixer")
        .Static("Fix", lua::Pick<std::u16string(std::u16string_view, bool)>(&ArabicFixer::Fix))
        .Static("Fix",
            lua::Pick<std::u16string(std::u16string_view, bool, bool, bool)>(&ArabicFixer::Fix));
}
