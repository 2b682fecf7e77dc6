// Native.ArabicTextTool (right-to-left line reordering), Native.TagSt (one rich-text tag, a
// copy owned by Lua when a script makes it) and Native.TagType.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ArabicTool/ArabicTextTool.h"
#include "ArabicTool/wrap_TextArgs.h"
#include "lua/Lua.h"

LUA_BINDINGS(ArabicTextTool)
{
    using tessary::ArabicTextTool;
    using tessary::TagSt;
    using tessary::TagType;

    lua::Enum<TagType>(L, "Native.TagType",
        {{"TAG_TYPE_UNKNOW", TagType::TAG_TYPE_UNKNOW}, {"TAG_TYPE_START", TagType::TAG_TYPE_START},
            {"TAG_TYPE_END", TagType::TAG_TYPE_END}});

    lua::Class<TagSt>(L, "Native.TagSt")
        .Constructor<>()
        .Constructor<std::u16string, std::u16string, int, int, int>()
        .Field("start", &TagSt::start)
        .Field("end", &TagSt::end)
        .Field("pos", &TagSt::pos)
        .Field("len", &TagSt::len)
        .Field("line", &TagSt::line);

    lua::Class<ArabicTextTool>(L, "Native.ArabicTextTool")
        .Static("Convert",
            [](std::optional<std::u16string> text) {
                return ArabicTextTool::Convert(text.value_or(u""));
            })
        .Static("Reverse", &ArabicTextTool::Reverse)
        .Static("HasArabicChar", &ArabicTextTool::HasArabicChar)
        .Static("IsArabicChar", &ArabicTextTool::IsArabicChar)
        .Static("IsArabicChar",
            [](std::u16string_view ch) {
                return ArabicTextTool::IsArabicChar(tessary::wrap::OneCodeUnit(ch));
            })
        .Static("ReverseString", &ArabicTextTool::ReverseString)
        // ok, tagType = FindNextTag(str, startPos, outTag[, tagType]): outTag (a Native.TagSt)
        // is filled in place on success; tagType comes back as given (TAG_TYPE_UNKNOW when
        // left out) on failure.
        .Static("FindNextTag",
            [](std::u16string_view str, int startPos, TagSt& outTag, std::optional<TagType> type) {
                TagType t = type.value_or(TagType::TAG_TYPE_UNKNOW);
                const bool found = ArabicTextTool::FindNextTag(str, startPos, outTag, t);
                return std::tuple<bool, TagType>(found, t);
            });
}
