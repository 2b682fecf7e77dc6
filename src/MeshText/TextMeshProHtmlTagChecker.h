#pragma once
// What the mesh-text reordering needs of the mesh-text markup: a text read as code points with
// its escapes, surrogate pairs and <br> resolved, and a scanner that tells whether the
// characters after a '<' form a rich-text tag. Any tag name is accepted.
//
// The scan buffers are process-wide and rewritten by every scan: main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

namespace detail {

// ASCII letters upper-cased; control characters, '"', '\'' and '\\' read as '-'.
constexpr std::array<char16_t, 128> MakeUpperLookup()
{
    std::array<char16_t, 128> table{};
    for (int c = 0; c < 128; ++c)
    {
        if (c >= 'a' && c <= 'z')
            table[c] = static_cast<char16_t>(c - 'a' + 'A');
        else if (c < 32 || c == '"' || c == '\'' || c == '\\' || c == 127)
            table[c] = u'-';
        else
            table[c] = static_cast<char16_t>(c);
    }
    return table;
}

inline constexpr std::array<char16_t, 128> kUpperLookup = MakeUpperLookup();

} // namespace detail

class TextMeshProHtmlTagChecker
{
public:
    // One entry of a code-point array: the code point (0 ends the content) and the source
    // characters it was read from.
    struct UnicodeChar
    {
        int unicode = 0;
        int stringIndex = 0;
        int length = 0;
    };

    enum class TagValueType : int
    {
        None = 0,
        NumericalValue = 1,
        StringValue = 2,
        ColorValue = 4,
    };

    enum class TagUnitType : int
    {
        Pixels = 0,
        FontUnits = 1,
        Percentage = 2,
    };

    // Recorded per attribute by the scan; nothing here reads the hash codes.
    struct RichTextTagAttribute
    {
        int nameHashCode = 0;
        int valueHashCode = 0;
        TagValueType valueType = TagValueType::None;
        int valueStartIndex = 0; // within the tag text
        int valueLength = 0;
        TagUnitType unitType = TagUnitType::Pixels;
    };

    using CharArray = std::vector<UnicodeChar>;

    // Fills `charBuffer` (given 8 entries when empty; grown by ResizeInternalArray) with the
    // entries of `sourceText` and a terminating 0; returns the number of entries before it.
    // Resolved: \UXXXXXXXX and \uXXXX (a nonzero value inside Unicode, hex digits only; an
    // escaped surrogate pair is one entry), and with m_parseCtrlCharacters \n, \r, \t and a
    // doubled backslash; surrogate pairs; "<br>" in any case, read as a line feed. Anything
    // else, invalid escapes included, is literal text. Every entry records the exact source
    // extent it was read from (a doubled backslash gives two entries: the pair, then the
    // character after it). A U+0000 in the text ends the content there.
    static int StringToCharArray(std::u16string_view sourceText, CharArray& charBuffer);

    // Scans `chars` from `startIndex` (the position after a '<'). On a tag: true, with
    // `endIndex` at its '>'. Otherwise false with `endIndex` = `startIndex`. Rejects at an
    // entry 0, at a '<', after 127 characters without a '>', and at a second space between
    // names. Rewrites m_htmlTag and m_xmlAttribute.
    static bool ValidateHtmlTag(const CharArray& chars, int startIndex, int& endIndex);
    // The same on the entries of `sourceText`; `endIndex` counts entries, not characters.
    static bool ValidateHtmlTag(std::u16string_view sourceText, int startIndex, int& endIndex);
    // True when the text from its second entry up to its first '>' is a tag. The first
    // character is not examined.
    static bool ValidateHtmlTag(std::u16string_view sourceText);

    // '0'-'9', 'A'-'F', 'a'-'f' to their values; anything else to 15.
    static int HexToInt(char16_t hex);
    // The four (eight) hex digits at `i`, most significant first. Throws std::out_of_range
    // when the text ends before them.
    static int GetUTF16(std::u16string_view text, int i);
    static int GetUTF32(std::u16string_view text, int i);
    // Whether `text` at `index` reads as `tag` (given in upper case) under ToUpperFast.
    static bool IsTagName(std::u16string_view text, std::u16string_view tag, int index);
    static char16_t ToUpperFast(char16_t c)
    {
        return c < 128 ? k_lookupStringU[c] : c;
    }
    // Grows `array` to the next power of two above its size plus one.
    static void ResizeInternalArray(CharArray& array);

    static constexpr std::u16string_view k_lookupStringU{detail::kUpperLookup.data(),
                                                         detail::kUpperLookup.size()};

    // The last scan's attributes and tag text (code points, 0-terminated). Records past the
    // eighth attribute are not kept.
    static std::array<RichTextTagAttribute, 8> m_xmlAttribute;
    static std::array<char32_t, 128> m_htmlTag;
    static bool m_parseCtrlCharacters;
};

} // namespace tessary
