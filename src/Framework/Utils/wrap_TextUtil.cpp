// Native.TextUtil: rich text split into display units, and the current-language test.
#include "Framework/Utils/TextUtil.h"
#include "lua/Lua.h"

LUA_BINDINGS(TextUtil)
{
    using tessary::TextUtil;
    lua::Class<TextUtil>(L, "Native.TextUtil")
        .Static("ParseChineseText", &TextUtil::ParseChineseText)
        .Static("ParseArabicText", &TextUtil::ParseArabicText)
        .Static("IsArabic", &TextUtil::IsArabic);
}
