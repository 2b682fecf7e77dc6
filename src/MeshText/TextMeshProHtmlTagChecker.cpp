#include "MeshText/TextMeshProHtmlTagChecker.h"

#include <bit>
#include <stdexcept>

namespace tessary {

std::array<TextMeshProHtmlTagChecker::RichTextTagAttribute, 8>
    TextMeshProHtmlTagChecker::m_xmlAttribute{};
std::array<char32_t, 128> TextMeshProHtmlTagChecker::m_htmlTag{};
bool TextMeshProHtmlTagChecker::m_parseCtrlCharacters = true;

namespace {

using UnicodeChar = TextMeshProHtmlTagChecker::UnicodeChar;
using CharArray = TextMeshProHtmlTagChecker::CharArray;

// The tag text holds at most this many characters between '<' and '>'; one slot is the 0.
constexpr int kMaxTagText = 127;

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

bool IsLead(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrail(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char32_t Combine(char32_t lead, char32_t trail)
{
    return 0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00);
}

// Reads `count` hex digits at `at`; false (and nothing read) when any is not a hex digit.
bool ReadHex(std::u16string_view s, size_t at, int count, char32_t& value)
{
    if (at + count > s.size())
        return false;
    char32_t v = 0;
    for (int k = 0; k < count; ++k)
    {
        const char16_t c = s[at + k];
        if (!IsHexDigit(c))
            return false;
        v = (v << 4) | static_cast<char32_t>(TextMeshProHtmlTagChecker::HexToInt(c));
    }
    value = v;
    return true;
}

int Hash(int hash, char32_t c)
{
    const uint32_t h = static_cast<uint32_t>(hash);
    return static_cast<int>(((h << 5) + h) ^ static_cast<uint32_t>(c));
}

} // namespace

int TextMeshProHtmlTagChecker::HexToInt(char16_t hex)
{
    if (hex >= u'0' && hex <= u'9')
        return hex - u'0';
    if (hex >= u'A' && hex <= u'F')
        return hex - u'A' + 10;
    if (hex >= u'a' && hex <= u'f')
        return hex - u'a' + 10;
    return 15;
}

int TextMeshProHtmlTagChecker::GetUTF16(std::u16string_view text, int i)
{
    if (i < 0 || static_cast<size_t>(i) + 4 > text.size())
        throw std::out_of_range("GetUTF16: fewer than four characters at the index");
    int value = 0;
    for (int k = 0; k < 4; ++k)
        value = (value << 4) + HexToInt(text[i + k]);
    return value;
}

int TextMeshProHtmlTagChecker::GetUTF32(std::u16string_view text, int i)
{
    if (i < 0 || static_cast<size_t>(i) + 8 > text.size())
        throw std::out_of_range("GetUTF32: fewer than eight characters at the index");
    uint32_t value = 0;
    for (int k = 0; k < 8; ++k)
        value = (value << 4) + static_cast<uint32_t>(HexToInt(text[i + k]));
    return static_cast<int>(value);
}

bool TextMeshProHtmlTagChecker::IsTagName(std::u16string_view text, std::u16string_view tag,
                                          int index)
{
    if (index < 0 || text.size() < static_cast<size_t>(index) + tag.size())
        return false;
    for (size_t k = 0; k < tag.size(); ++k)
    {
        if (ToUpperFast(text[index + k]) != tag[k])
            return false;
    }
    return true;
}

void TextMeshProHtmlTagChecker::ResizeInternalArray(CharArray& array)
{
    array.resize(std::bit_ceil(array.size() + 1));
}

int TextMeshProHtmlTagChecker::StringToCharArray(std::u16string_view sourceText,
                                                 CharArray& charBuffer)
{
    // A U+0000 in the text reads as the end of its content, like the terminator; escapes see
    // no characters past it.
    const std::u16string_view src = sourceText.substr(0, sourceText.find(u'\0'));
    if (charBuffer.empty())
        charBuffer.resize(8);
    size_t k = 0;
    auto put = [&](char32_t unicode, size_t index, size_t length) {
        if (k == charBuffer.size())
            ResizeInternalArray(charBuffer);
        charBuffer[k++] = {static_cast<int>(unicode), static_cast<int>(index),
                           static_cast<int>(length)};
    };
    // Length of the character at `at`: a surrogate pair counts as one.
    auto charLength = [&](size_t at) -> size_t {
        return IsLead(src[at]) && at + 1 < src.size() && IsTrail(src[at + 1]) ? 2 : 1;
    };
    auto codePoint = [&](size_t at, size_t length) -> char32_t {
        return length == 2 ? Combine(src[at], src[at + 1]) : src[at];
    };

    const size_t n = src.size();
    size_t b = 0;
    while (b < n)
    {
        if (src[b] == u'\\' && b + 1 < n)
        {
            const char16_t e = src[b + 1];
            char32_t v = 0;
            if (e == u'U')
            {
                if (b + 9 < n && ReadHex(src, b + 2, 8, v) && v != 0 && v <= 0x10FFFF)
                {
                    put(v, b, 10);
                    b += 10;
                    continue;
                }
            }
            else if (e == u'u')
            {
                if (b + 5 < n && ReadHex(src, b + 2, 4, v) && v != 0)
                {
                    // An escaped pair stays one character, so reversal cannot part it.
                    char32_t trail = 0;
                    if (IsLead(v) && b + 11 < n && src[b + 6] == u'\\' && src[b + 7] == u'u' &&
                        ReadHex(src, b + 8, 4, trail) && IsTrail(trail))
                    {
                        put(Combine(v, trail), b, 12);
                        b += 12;
                        continue;
                    }
                    put(v, b, 6);
                    b += 6;
                    continue;
                }
            }
            else if (m_parseCtrlCharacters && (e == u'n' || e == u'r' || e == u't'))
            {
                put(e == u'n' ? 10 : e == u'r' ? 13 : 9, b, 2);
                b += 2;
                continue;
            }
            else if (m_parseCtrlCharacters && e == u'\\' && b + 2 < n)
            {
                put(u'\\', b, 2);
                const size_t length = charLength(b + 2);
                put(codePoint(b + 2, length), b + 2, length);
                b += 2 + length;
                continue;
            }
        }
        if (src[b] == u'<' && IsTagName(src, u"<BR>", static_cast<int>(b)))
        {
            put(10, b, 4);
            b += 4;
            continue;
        }
        const size_t length = charLength(b);
        put(codePoint(b, length), b, length);
        b += length;
    }
    const int count = static_cast<int>(k);
    put(0, n, 0);
    return count;
}

bool TextMeshProHtmlTagChecker::ValidateHtmlTag(const CharArray& chars, int startIndex,
                                                int& endIndex)
{
    endIndex = startIndex;
    m_xmlAttribute[0] = {};
    for (int r = 1; r <= 4; ++r)
        m_xmlAttribute[r].nameHashCode = 0;
    if (startIndex < 0)
        return false;

    enum class State
    {
        Name,
        ValueStart,
        Number,
        String,
        Colour,
        AfterValue,
    };
    State state = State::Name;
    bool spaceInName = false;
    int length = 0;    // characters of tag text so far
    size_t record = 0; // attribute being recorded; past the table nothing is kept
    auto attr = [&]() -> RichTextTagAttribute* {
        return record < m_xmlAttribute.size() ? &m_xmlAttribute[record] : nullptr;
    };
    auto beginValue = [&](TagValueType type, int start, int valueLength, char32_t c) {
        if (auto* a = attr())
        {
            a->valueType = type;
            a->valueStartIndex = start;
            a->valueLength = valueLength;
            a->valueHashCode = valueLength ? Hash(0, c) : 0;
            a->unitType = TagUnitType::Pixels;
        }
    };
    auto extendValue = [&](char32_t c) {
        if (auto* a = attr())
        {
            ++a->valueLength;
            a->valueHashCode = Hash(a->valueHashCode, c);
        }
    };
    auto endValue = [&](TagUnitType unit) {
        if (auto* a = attr())
            a->unitType = unit;
        ++record;
    };

    for (size_t i = static_cast<size_t>(startIndex); i < chars.size(); ++i)
    {
        const char32_t c = static_cast<char32_t>(chars[i].unicode);
        if (c == 0 || c == U'<')
            return false;
        if (c == U'>')
        {
            m_htmlTag[length] = 0;
            endIndex = static_cast<int>(i);
            return true;
        }
        if (length == kMaxTagText)
            return false;
        m_htmlTag[length] = c;

        switch (state)
        {
        case State::Name:
            if (c == U'=')
            {
                state = State::ValueStart;
            }
            else if (c == U' ')
            {
                if (spaceInName)
                    return false;
                spaceInName = true;
                ++record;
                if (auto* a = attr())
                    a->nameHashCode = 0;
            }
            else if (auto* a = attr())
            {
                // Names compare without case.
                const char32_t upper = c < 128 ? ToUpperFast(static_cast<char16_t>(c)) : c;
                a->nameHashCode = Hash(a->nameHashCode, upper);
            }
            break;
        case State::ValueStart:
            if (c == U'+' || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9'))
            {
                state = State::Number;
                beginValue(TagValueType::NumericalValue, length, 1, c);
            }
            else if (c == U'"')
            {
                state = State::String;
                beginValue(TagValueType::StringValue, length + 1, 0, c);
            }
            else if (c == U'#')
            {
                state = State::Colour;
                beginValue(TagValueType::ColorValue, length, 1, c);
            }
            else
            {
                state = State::String;
                beginValue(TagValueType::StringValue, length, 1, c);
            }
            break;
        case State::Number:
            if (c == U' ')
            {
                state = State::Name;
                endValue(TagUnitType::Pixels);
            }
            else if (c == U'p' || c == U'e' || c == U'%')
            {
                state = State::AfterValue;
                endValue(c == U'p'   ? TagUnitType::Pixels
                         : c == U'e' ? TagUnitType::FontUnits
                                     : TagUnitType::Percentage);
            }
            else
            {
                extendValue(c);
            }
            break;
        case State::String:
            if (c == U'"')
            {
                state = State::AfterValue;
                endValue(TagUnitType::Pixels);
            }
            else
            {
                extendValue(c);
            }
            break;
        case State::Colour:
            if (c == U' ')
            {
                state = State::Name;
                endValue(TagUnitType::Pixels);
            }
            else
            {
                extendValue(c);
            }
            break;
        case State::AfterValue:
            if (c == U' ')
                state = State::Name;
            else if (c == U'=')
                state = State::ValueStart;
            break;
        }
        ++length;
    }
    return false;
}

namespace {

// Conversion buffer of the text forms of ValidateHtmlTag, reused between calls.
CharArray& ScanBuffer()
{
    static CharArray buffer(8);
    return buffer;
}

} // namespace

bool TextMeshProHtmlTagChecker::ValidateHtmlTag(std::u16string_view sourceText, int startIndex,
                                                int& endIndex)
{
    CharArray& chars = ScanBuffer();
    const int count = StringToCharArray(sourceText, chars);
    if (startIndex > count)
    {
        // Past the terminator the reused buffer holds an earlier text.
        endIndex = startIndex;
        return false;
    }
    return ValidateHtmlTag(chars, startIndex, endIndex);
}

bool TextMeshProHtmlTagChecker::ValidateHtmlTag(std::u16string_view sourceText)
{
    CharArray& chars = ScanBuffer();
    const int count = StringToCharArray(sourceText, chars);
    int close = -1;
    for (int i = 0; i < count; ++i)
    {
        if (chars[i].unicode == '>')
        {
            close = i;
            break;
        }
    }
    int endIndex = 0;
    return ValidateHtmlTag(chars, 1, endIndex) && endIndex == close;
}

} // namespace tessary
