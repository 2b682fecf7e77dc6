// Native.TextMeshProExtension: right-to-left ordering of mesh-text strings.
#include <optional>
#include <string>

#include "ArabicTool/wrap_TextArgs.h"
#include "MeshText/TextMeshProExtension.h"
#include "MeshText/wrap_MeshTextRecords.h"

// The lambdas that take NullableText replace nil with an empty string before the call. That string
// is a temporary which lives until the call has returned.
LUA_BINDINGS(TextMeshProExtension)
{
    using tessary::TextMeshProExtension;
    using NullableText = std::optional<std::u16string>; // nil counts as ""

    // isArabChar is registered twice: once as the C++ function itself and once for text, which
    // OneCodePoint first reduces to a single code point. Neither form goes through NullableText,
    // so the nil rule above does not cover them. GetUnicodeChars relies on the Stack
    // specialisation in wrap_MeshTextRecords.h to turn its entries into tables.
    lua::Class<TextMeshProExtension>(L, "Native.TextMeshProExtension")
        .Static("CollectTextMeshProStringOrder",
            [](NullableText source) {
                return TextMeshProExtension::CollectTextMeshProStringOrder(source.value_or(u""));
            })
        .Static("CovertArabic",
            [](NullableText source) {
                return TextMeshProExtension::CovertArabic(source.value_or(u""));
            })
        .Static("HasArabChar",
            [](NullableText source) {
                return TextMeshProExtension::HasArabChar(source.value_or(u""));
            })
        .Static("isArabChar", &TextMeshProExtension::isArabChar)
        .Static("isArabChar",
            [](std::u16string_view c) {
                return TextMeshProExtension::isArabChar(tessary::wrap::OneCodePoint(c));
            })
        // An array of {unicode, stringIndex, length} tables, ended by an entry 0.
        .Static("GetUnicodeChars",
            [](NullableText source) {
                return TextMeshProExtension::GetUnicodeChars(source.value_or(u""));
            })
        .Static("swapString",
            [](NullableText source) {
                return TextMeshProExtension::swapString(source.value_or(u""));
            });
}
