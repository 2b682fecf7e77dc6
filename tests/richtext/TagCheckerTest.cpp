/*
 * Checks the tag checker from the bottom up: turning text into an array of character entries, then
 * scanning those entries for a valid tag and its attributes. Positions in the scan count entries,
 * not source characters, so an escape before a tag shifts them. The checker keeps its option, the
 * last tag's text and the attribute records in static members, so a test must read the results
 * before the next call and restore the option it changes. Small helpers for hex digits, upper case
 * and tag names are tested last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeshText/TextMeshProHtmlTagChecker.h"
#include "richtext/RichTextTestUtil.h"

using tessary::TextMeshProHtmlTagChecker;
using Checker = TextMeshProHtmlTagChecker;
using ValueType = Checker::TagValueType;
using UnitType = Checker::TagUnitType;

namespace {

// The source span (stringIndex, length) matters as much as the code point: an escape of six
// characters is one entry of length 6.
struct Entry
{
    int unicode;
    int stringIndex;
    int length;
};

// The returned count leaves out the terminator, which has to follow the content as an entry of 0.
// at() throws if the array is too short to hold it.
std::vector<Entry> Entries(std::u16string_view text)
{
    Checker::CharArray chars;
    const int count = Checker::StringToCharArray(text, chars);
    std::vector<Entry> out;
    for (int i = 0; i < count; ++i)
        out.push_back({chars[i].unicode, chars[i].stringIndex, chars[i].length});
    EXPECT_EQ(chars.at(count).unicode, 0);
    return out;
}

// The expected result when nothing is resolved: one entry of length 1 per UTF-16 unit.
std::vector<Entry> Literal(std::u16string_view text)
{
    std::vector<Entry> out;
    for (size_t i = 0; i < text.size(); ++i)
        out.push_back({text[i], static_cast<int>(i), 1});
    return out;
}

// Comparing the entries as strings needs no equality operator and prints both lists on failure.
std::string Show(const std::vector<Entry>& entries)
{
    std::string out;
    for (const auto& e : entries)
        out += "(" + std::to_string(e.unicode) + "," + std::to_string(e.stringIndex) + "," +
               std::to_string(e.length) + ")";
    return out;
}

} // namespace

TEST(TagCheckerCharArray, ResolvesEscapesPairsAndBreaks)
{
    struct Case
    {
        std::u16string text;
        std::vector<Entry> entries;
    };
    const std::vector<Case> cases = {
        {u"ab", {{'a', 0, 1}, {'b', 1, 1}}},
        {u"x\\u0041y", {{'x', 0, 1}, {'A', 1, 6}, {'y', 7, 1}}},
        {u"\\U0001F600", {{0x1F600, 0, 10}}},
        {u"\\uD83D\\uDE00!", {{0x1F600, 0, 12}, {'!', 12, 1}}}, // an escaped pair is one
        {u"\\uD83D", {{0xD83D, 0, 6}}},
        {u"a\\nb", {{'a', 0, 1}, {10, 1, 2}, {'b', 3, 1}}},
        {u"\\r\\t", {{13, 0, 2}, {9, 2, 2}}},
        {u"\\\\n", {{'\\', 0, 2}, {'n', 2, 1}}},
        {u"\\\\\U0001F600", {{'\\', 0, 2}, {0x1F600, 2, 2}}},
        {u"\\\\", {{'\\', 0, 1}, {'\\', 1, 1}}},
        {u"\\", {{'\\', 0, 1}}},
        {u"\\x", {{'\\', 0, 1}, {'x', 1, 1}}},
        {u"\U0001F600x", {{0x1F600, 0, 2}, {'x', 2, 1}}},
        {u"\xD800x", {{0xD800, 0, 1}, {'x', 1, 1}}}, // a lone surrogate stays as it is
        {u"a<BR>b<bR>", {{'a', 0, 1}, {10, 1, 4}, {'b', 5, 1}, {10, 6, 4}}},
        {u"<br/>", Literal(u"<br/>")},
        // U+0000 ends the content, also for the escapes before it.
        {std::u16string(u"ab\0cd", 5), {{'a', 0, 1}, {'b', 1, 1}}},
        {std::u16string(u"\\\\\0n", 4), {{'\\', 0, 1}, {'\\', 1, 1}}},
        {std::u16string(u"\\u004\0", 6), Literal(u"\\u004")},
        {u"", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(richtext_test::Utf8(c.text));
        EXPECT_EQ(Show(Entries(c.text)), Show(c.entries));
    }
}

// An escape is left as plain characters when it is zero, has too few digits or digits that are not
// hex, or exceeds 0x10FFFF.
TEST(TagCheckerCharArray, InvalidEscapesStayText)
{
    for (std::u16string_view text :
         {u"\\u0000", u"\\U00000000", u"\\uZZZZ", u"\\u00G1", u"\\U00110000", u"\\UFFFFFFFF",
          u"\\u004", u"\\U0001F60", u"\\u0041 after \\u0000 before"})
    {
        SCOPED_TRACE(richtext_test::Utf8(text));
        std::vector<Entry> expected = Literal(text);
        // Only the last text opens with a valid escape. Its six literal entries are replaced by
        // one of length 6; the entries after it already carry the right source indices.
        if (text.starts_with(u"\\u0041"))
        {
            expected.erase(expected.begin(), expected.begin() + 6);
            expected.insert(expected.begin(), Entry{'A', 0, 6});
        }
        EXPECT_EQ(Show(Entries(text)), Show(expected));
    }
}

TEST(TagCheckerCharArray, ControlEscapesCanBeSwitchedOff)
{
    // The switch is static and shared by all callers, so it is set back before the comparison.
    Checker::m_parseCtrlCharacters = false;
    const std::string entries = Show(Entries(u"\\n\\\\x\\u0041"));
    Checker::m_parseCtrlCharacters = true;
    std::vector<Entry> expected = Literal(u"\\n\\\\x");
    // Five characters stay literal with the switch off, so the Unicode escape, which is still
    // resolved, starts at index 5.
    expected.push_back({'A', 5, 6});
    EXPECT_EQ(entries, Show(expected));
}

// The size is the next power of two that also leaves room for the terminator, and at least 8:
// seven characters fit in 8, eight need 16.
TEST(TagCheckerCharArray, ArrayGrowsByPowersOfTwo)
{
    struct Case
    {
        size_t textLength;
        size_t arraySize;
    };
    for (const Case c : {Case{0, 8}, Case{7, 8}, Case{8, 16}, Case{15, 16}, Case{16, 32},
                         Case{100, 128}})
    {
        Checker::CharArray chars;
        Checker::StringToCharArray(std::u16string(c.textLength, u'a'), chars);
        EXPECT_EQ(chars.size(), c.arraySize) << c.textLength;
    }
    Checker::CharArray chars(5);
    Checker::ResizeInternalArray(chars);
    EXPECT_EQ(chars.size(), 8u);

    // A reused array keeps its size and its old tail; the terminator bounds the new content.
    Checker::CharArray reused;
    Checker::StringToCharArray(std::u16string(40, u'x'), reused);
    EXPECT_EQ(Checker::StringToCharArray(u"ab", reused), 2);
    EXPECT_EQ(reused.size(), 64u);
    EXPECT_EQ(reused[2].unicode, 0);
}

// One space that counts is allowed per tag. Spaces inside a value and the one that ends a number
// do not count, so "<size=10 b c>" has one and passes, while "<a x=1 y z>" has two, after a and
// after y, and fails.
TEST(TagCheckerValidate, AcceptsAndRejectsTags)
{
    // The limit is 127 characters between the brackets, the same that the reordering tests rely
    // on.
    const std::u16string longest = u"<" + std::u16string(127, u'a') + u">";
    const std::u16string tooLong = u"<" + std::u16string(128, u'a') + u">";
    struct Case
    {
        std::u16string text;
        bool tag;
    };
    const Case cases[] = {
        {u"<b>", true},
        {u"<color=#FF0000>", true},
        {u"<size=50%>", true},
        {u"<font name=\"A B\">", true},        // a quoted value may hold spaces
        {u"<link=abc def>", true},             // so may an unquoted one
        {u"<sprite=\"a\" index=1>", true},
        {u"<size=10 b c>", true},              // a space that ends a number does not count
        {u"<a=1p b=2>", true},
        {u"<>", true},
        {u"xb>", true},                        // the first character is not examined
        {u"<a b c>", false},                   // two spaces between names
        {u"<a  b>", false},
        {u"<a x=1 y z>", false},
        {u"<b", false},
        {u"plain", false},
        {u"<a<b>", false},
        {u"<br>", false},                      // reads as a line feed, so holds no '>'
        {longest, true},
        {tooLong, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(richtext_test::Utf8(c.text));
        EXPECT_EQ(Checker::ValidateHtmlTag(c.text), c.tag);
    }
}

TEST(TagCheckerValidate, EndIndexIsTheCloseEntry)
{
    int end = -7;
    // The start is the entry after '<'. The escape is entry 0 and '<' is entry 1, so 2 points at
    // b.
    EXPECT_TRUE(Checker::ValidateHtmlTag(u"\\u0041<b>x", 2, end));
    EXPECT_EQ(end, 3); // entries: A < b > x
    EXPECT_FALSE(Checker::ValidateHtmlTag(u"x<b", 2, end));
    // On failure the end index is set to the start index that was passed in, even a negative one.
    EXPECT_EQ(end, 2);
    EXPECT_FALSE(Checker::ValidateHtmlTag(u"<b>", -1, end));
    EXPECT_EQ(end, -1);

    // The text forms reuse one buffer; starting past the new text must not see the old one.
    EXPECT_TRUE(Checker::ValidateHtmlTag(u"<abcdefgh>", 1, end));
    EXPECT_FALSE(Checker::ValidateHtmlTag(u"a", 5, end));
    EXPECT_EQ(end, 5);
}

// Starts are indices into the tag text without its brackets. In "size=50%" the value begins at 5
// and has length 2, as the unit is recorded separately. A quoted value is recorded without its
// quotes: A B starts at 11 with length 3. Record 0 belongs to the tag name, so with a value-less
// name the first attribute is record 1, and record 7 holds g=7.
TEST(TagCheckerValidate, RecordsAttributes)
{
    struct Expected
    {
        size_t record;
        ValueType type;
        int start;
        int length;
        UnitType unit;
    };
    struct Case
    {
        std::u16string text;
        std::u16string tagText;
        std::vector<Expected> records;
    };
    const std::vector<Case> cases = {
        {u"<color=#FF0000>",
         u"color=#FF0000",
         {{0, ValueType::ColorValue, 6, 7, UnitType::Pixels}}},
        {u"<size=50%>",
         u"size=50%",
         {{0, ValueType::NumericalValue, 5, 2, UnitType::Percentage}}},
        {u"<font name=\"A B\" size=12e>",
         u"font name=\"A B\" size=12e",
         {{0, ValueType::None, 0, 0, UnitType::Pixels},
          {1, ValueType::StringValue, 11, 3, UnitType::Pixels},
          {2, ValueType::NumericalValue, 21, 2, UnitType::FontUnits}}},
        // Values past the eighth record are scanned but not kept.
        {u"<t a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8 i=9 j=10>",
         u"t a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8 i=9 j=10",
         {{7, ValueType::NumericalValue, 28, 1, UnitType::Pixels}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(richtext_test::Utf8(c.text));
        ASSERT_TRUE(Checker::ValidateHtmlTag(c.text));
        std::u16string tagText;
        // The stored tag text ends with a 0, which stops the loop.
        for (size_t i = 0; Checker::m_htmlTag[i] != 0; ++i)
            tagText += static_cast<char16_t>(Checker::m_htmlTag[i]);
        EXPECT_EQ(richtext_test::Utf8(tagText), richtext_test::Utf8(c.tagText));
        // Only the listed records are compared; the others are not examined.
        for (const auto& e : c.records)
        {
            const auto& a = Checker::m_xmlAttribute[e.record];
            EXPECT_EQ(a.valueType, e.type) << e.record;
            EXPECT_EQ(a.valueStartIndex, e.start) << e.record;
            EXPECT_EQ(a.valueLength, e.length) << e.record;
            EXPECT_EQ(a.unitType, e.unit) << e.record;
        }
    }
}

TEST(TagCheckerHelpers, HexUpperAndTagNames)
{
    struct Hex
    {
        char16_t c;
        int value;
    };
    // A character that is not a hex digit gives 15, the same as F, so the result alone does not
    // show whether the input was valid.
    for (const Hex h : {Hex{u'0', 0}, Hex{u'9', 9}, Hex{u'A', 10}, Hex{u'F', 15}, Hex{u'a', 10},
                        Hex{u'f', 15}, Hex{u'g', 15}, Hex{u' ', 15}})
        EXPECT_EQ(Checker::HexToInt(h.c), h.value) << static_cast<int>(h.c);

    // Four digits are read from the given index, and eight by the UTF-32 form. With one digit too
    // few, both throw instead of reading past the end.
    EXPECT_EQ(Checker::GetUTF16(u"x00e9", 1), 0xE9);
    EXPECT_EQ(Checker::GetUTF32(u"0001F600", 0), 0x1F600);
    EXPECT_THROW(Checker::GetUTF16(u"123", 0), std::out_of_range);
    EXPECT_THROW(Checker::GetUTF32(u"1234567", 0), std::out_of_range);

    struct Upper
    {
        char16_t in;
        char16_t out;
    };
    // Besides raising a to z, the function turns quotes, the backslash and control characters into
    // '-'. Values beyond ASCII come back unchanged.
    for (const Upper u : {Upper{u'a', u'A'}, Upper{u'z', u'Z'}, Upper{u'Q', u'Q'},
                          Upper{u'1', u'1'}, Upper{u'"', u'-'}, Upper{u'\'', u'-'},
                          Upper{u'\\', u'-'}, Upper{u'\n', u'-'}, Upper{0x7F, u'-'},
                          Upper{0xE9, 0xE9}, Upper{u'{', u'{'}})
        EXPECT_EQ(Checker::ToUpperFast(u.in), u.out) << static_cast<int>(u.in);

    // The name is passed in upper case and matched against the text from the index on, ignoring
    // the text's case. Text that is too short and a negative index give false.
    EXPECT_TRUE(Checker::IsTagName(u"<br>", u"<BR>", 0));
    EXPECT_TRUE(Checker::IsTagName(u"x<Br>", u"<BR>", 1));
    EXPECT_FALSE(Checker::IsTagName(u"<br", u"<BR>", 0));
    EXPECT_FALSE(Checker::IsTagName(u"<bx>", u"<BR>", 0));
    EXPECT_FALSE(Checker::IsTagName(u"<br>", u"<BR>", -1));
}
