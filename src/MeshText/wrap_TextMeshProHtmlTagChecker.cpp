// Native.TextMeshProHtmlTagChecker: code-point arrays of mesh-text strings and the tag scan.
// Arrays are Lua arrays of {unicode, stringIndex, length} tables (see wrap_MeshTextRecords.h);
// indices are 0-based positions, as in the C++ arrays and texts. Calls that fill an array
// passed by reference return it after their own result.
#include <optional>
#include <string>
#include <vector>

#include "ArabicTool/wrap_TextArgs.h"
#include "MeshText/wrap_MeshTextRecords.h"

LUA_BINDINGS(TextMeshProHtmlTagChecker)
{
    using Checker = tessary::TextMeshProHtmlTagChecker;
    using CharArray = Checker::CharArray;
    using tessary::wrap::OneCodeUnit;

    lua::Class<Checker>(L, "Native.TextMeshProHtmlTagChecker")
        .Enum<Checker::TagValueType>("TagValueType",
            {{"None", Checker::TagValueType::None},
                {"NumericalValue", Checker::TagValueType::NumericalValue},
                {"StringValue", Checker::TagValueType::StringValue},
                {"ColorValue", Checker::TagValueType::ColorValue}})
        .Enum<Checker::TagUnitType>("TagUnitType",
            {{"Pixels", Checker::TagUnitType::Pixels},
                {"FontUnits", Checker::TagUnitType::FontUnits},
                {"Percentage", Checker::TagUnitType::Percentage}})
        // count, chars = StringToCharArray(sourceText[, charBuffer]); a nil text writes only
        // the terminating 0.
        .Static("StringToCharArray",
            [](std::optional<std::u16string> text, CharArray& charBuffer) {
                return Checker::StringToCharArray(text.value_or(u""), charBuffer);
            })
        // ok = ValidateHtmlTag(sourceText); ok, endIndex = ValidateHtmlTag(chars or
        // sourceText, startIndex). A nil text converts to the lone terminating 0: false.
        .Static("ValidateHtmlTag", lua::Pick<bool(std::u16string_view)>(&Checker::ValidateHtmlTag),
            lua::Nullable{1})
        .Static("ValidateHtmlTag",
            lua::Pick<bool(const CharArray&, int, int&)>(&Checker::ValidateHtmlTag))
        .Static("ValidateHtmlTag",
            lua::Pick<bool(std::u16string_view, int, int&)>(&Checker::ValidateHtmlTag))
        .Static("HexToInt", &Checker::HexToInt)
        .Static("HexToInt",
            [](std::u16string_view hex) { return Checker::HexToInt(OneCodeUnit(hex)); })
        .Static("GetUTF16", &Checker::GetUTF16)
        .Static("GetUTF32", &Checker::GetUTF32)
        .Static("IsTagName", &Checker::IsTagName)
        // A code gives a code, a one-character string a string.
        .Static("ToUpperFast", &Checker::ToUpperFast)
        .Static("ToUpperFast",
            [](std::u16string_view c) {
                return std::u16string(1, Checker::ToUpperFast(OneCodeUnit(c)));
            })
        // array = ResizeInternalArray(array)
        .Static("ResizeInternalArray", &Checker::ResizeInternalArray)
        .Constant("k_lookupStringU", Checker::k_lookupStringU)
        .StaticField("m_parseCtrlCharacters", &Checker::m_parseCtrlCharacters)
        // The last scan's records and tag text, read only.
        .StaticProperty("m_xmlAttribute",
            [] {
                return lua::ReadOnly(std::vector<Checker::RichTextTagAttribute>(
                                         Checker::m_xmlAttribute.begin(),
                                         Checker::m_xmlAttribute.end()),
                    "TextMeshProHtmlTagChecker.m_xmlAttribute");
            })
        .StaticProperty("m_htmlTag", [] {
            std::u16string tag;
            for (char32_t c : Checker::m_htmlTag)
            {
                if (c == 0)
                    break;
                if (c >= 0x10000)
                {
                    tag += char16_t(0xD800 + ((c - 0x10000) >> 10));
                    tag += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
                }
                else
                    tag += char16_t(c);
            }
            return tag;
        });

    // Record makers: Native.TextMeshProHtmlTagChecker.UnicodeChar(unicode, stringIndex, length)
    // gives such a table; so does RichTextTagAttribute() with every field 0.
    lua::Class<Checker::UnicodeChar>(L, "Native.TextMeshProHtmlTagChecker.UnicodeChar")
        .Factory(
            [](int unicode, int stringIndex, int length) {
                return Checker::UnicodeChar{unicode, stringIndex, length};
            },
            lua::Defaults(0, 0, 0));
    lua::Class<Checker::RichTextTagAttribute>(
        L, "Native.TextMeshProHtmlTagChecker.RichTextTagAttribute")
        .Factory([] { return Checker::RichTextTagAttribute{}; });
}
