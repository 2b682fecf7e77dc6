#include "MeshText/TextMeshProExtension.h"

#include "ArabicTool/ArabicTextTool.h"

namespace tessary {

using Checker = TextMeshProHtmlTagChecker;

namespace {

bool IsLead(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrail(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Reordering buffer, reused between calls.
Checker::CharArray& OrderBuffer()
{
    static Checker::CharArray buffer(8);
    return buffer;
}

bool StartsMarker(const Checker::CharArray& chars, size_t i)
{
    if (i + 2 >= chars.size())
        return false;
    const int a = chars[i].unicode;
    const int b = chars[i + 1].unicode;
    const int c = chars[i + 2].unicode;
    return b == '#' && ((a == '|' && c == '}') || (a == '{' && c == '|'));
}

} // namespace

bool TextMeshProExtension::isArabChar(int u)
{
    return (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) ||
           (u >= 0x080A && u <= 0x08FF) || (u >= 0xFB50 && u <= 0xFDFF) ||
           (u >= 0xFE70 && u <= 0xFEFF);
}

bool TextMeshProExtension::isSpecialChar(int c)
{
    return c == '[' || c == ']' || c == '{' || c == '}' || c == '(' || c == ')';
}

int TextMeshProExtension::convertSpecialChar(int c)
{
    switch (c)
    {
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    case '(': return ')';
    case ')': return '(';
    default: return c;
    }
}

std::u16string TextMeshProExtension::CovertArabic(std::u16string_view source)
{
    return ArabicTextTool::Convert(source);
}

std::vector<TextMeshProExtension::UnicodeChar>
TextMeshProExtension::GetUnicodeChars(std::u16string_view source)
{
    std::vector<UnicodeChar> chars;
    Checker::StringToCharArray(source, chars);
    return chars;
}

bool TextMeshProExtension::HasArabChar(std::u16string_view source)
{
    Checker::CharArray& chars = OrderBuffer();
    const int count = Checker::StringToCharArray(source, chars);
    for (int i = 0; i < count; ++i)
    {
        if (isArabChar(chars[i].unicode))
            return true;
    }
    return false;
}

std::u16string TextMeshProExtension::swapString(std::u16string_view source)
{
    std::u16string out(source.size(), u'\0');
    size_t w = source.size();
    for (size_t i = 0; i < source.size(); ++i)
    {
        if (IsLead(source[i]) && i + 1 < source.size() && IsTrail(source[i + 1]))
        {
            w -= 2;
            out[w] = source[i];
            out[w + 1] = source[i + 1];
            ++i;
        }
        else
        {
            out[--w] = source[i];
        }
    }
    return out;
}

void TextMeshProExtension::addSegment(std::u16string_view source,
                                      const std::vector<UnicodeChar>& chars,
                                      const PendingRun& run, std::u16string& segments)
{
    if (run.charStartIdx < 0 || run.charLen <= 0)
        return;
    switch (run.charType)
    {
    case SegmentType::ArabicSegment:
    case SegmentType::HtmlSegment:
        segments += source.substr(run.charStartIdx, run.charLen);
        break;
    case SegmentType::NumberCharSegment:
    case SegmentType::ChineseSegment:
        // Reversed entry by entry: each keeps the source text it was read from.
        for (size_t k = run.firstEntry + run.entryCount; k-- > run.firstEntry;)
            segments += source.substr(chars[k].stringIndex, chars[k].length);
        break;
    case SegmentType::None:
        break;
    }
}

std::u16string TextMeshProExtension::CollectTextMeshProStringOrder(std::u16string_view source)
{
    Checker::CharArray& chars = OrderBuffer();
    const int count = Checker::StringToCharArray(source, chars);

    std::u16string out;
    out.reserve(source.size());
    PendingRun run;
    auto close = [&] {
        addSegment(source, chars, run, out);
        run = PendingRun{};
    };
    auto extendOrStart = [&](SegmentType type, size_t i) {
        const UnicodeChar& e = chars[i];
        if (run.charType == type)
        {
            run.charLen += e.length;
            ++run.entryCount;
            return;
        }
        close();
        run = {e.stringIndex, e.length, type, i, 1};
    };

    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
    {
        const UnicodeChar& e = chars[i];
        int tagEnd = 0;
        if (isArabChar(e.unicode))
        {
            extendOrStart(SegmentType::ArabicSegment, i);
        }
        else if (e.unicode == '<' &&
                 Checker::ValidateHtmlTag(chars, static_cast<int>(i) + 1, tagEnd))
        {
            close();
            const UnicodeChar& gt = chars[tagEnd];
            out += source.substr(e.stringIndex, gt.stringIndex + gt.length - e.stringIndex);
            i = static_cast<size_t>(tagEnd);
        }
        else if (StartsMarker(chars, i))
        {
            close();
            i += 2;
        }
        else if (isSpecialChar(e.unicode))
        {
            close();
            out += static_cast<char16_t>(convertSpecialChar(e.unicode));
        }
        else if (e.unicode == '\n')
        {
            close();
            out += u'\n';
        }
        else
        {
            extendOrStart(SegmentType::NumberCharSegment, i);
        }
    }
    close();
    return out;
}

} // namespace tessary
