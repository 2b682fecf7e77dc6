/*
 * Breaks a text into lines on a fixed character grid and records where each kept line starts and
 * how far down it lies. Populate walks the code units once, skips the tags that RichTextTagLength
 * recognises, and collects line starts; only afterwards does it drop the lines that do not fit the
 * height. A generator can be reused, since each Populate clears the lines of the one before.
 */
#include "ui/TextGenerator.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr std::array<std::u16string_view, 5> kTagNames = {u"b", u"i", u"size", u"color",
                                                         u"material"};

bool TakesValue(std::u16string_view name)
{
    return name == u"size" || name == u"color" || name == u"material";
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

// Anything malformed gives 0 and is then laid out as plain characters. "<size=20>" gives 9 and
// "</size>" gives 7, while "<size>" (value missing), "<b=1>" (value not wanted) and "</size=20>"
// give 0.
size_t RichTextTagLength(std::u16string_view str, size_t at)
{
    if (at >= str.size() || str[at] != u'<')
        return 0;
    // Stopping at the next '<' as well keeps a text of many '<' linear: a tag holds none.
    const size_t gt = str.find_first_of(u"<>", at + 1);
    if (gt == std::u16string_view::npos || str[gt] == u'<')
        return 0;
    std::u16string_view body = str.substr(at + 1, gt - at - 1);
    const bool closing = !body.empty() && body.front() == u'/';
    if (closing)
        body.remove_prefix(1);
    const size_t eq = body.find(u'=');
    const std::u16string_view name = body.substr(0, eq);
    if (std::find(kTagNames.begin(), kTagNames.end(), name) == kTagNames.end())
        return 0;
    if (closing && eq != std::u16string_view::npos)
        return 0;
    if (!closing && TakesValue(name) != (eq != std::u16string_view::npos && eq + 1 < body.size()))
        return 0;
    return gt - at + 1;
}

TextGenerator::TextGenerator(int initialCapacity)
{
    // Guesses one line per 8 characters, so the default 50 reserves 6; the clamp turns zero or
    // negative capacities into 1.
    m_lines.reserve(static_cast<size_t>(std::clamp(initialCapacity / 8, 1, 1024)));
}

bool TextGenerator::Populate(std::u16string_view str, const TextGenerationSettings& settings)
{
    m_lines.clear();
    const int fontSize = std::max(settings.fontSize, 1);
    const float advance = static_cast<float>(fontSize);
    const float lineStep = advance * settings.lineSpacing;
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    const float width = settings.generationExtents.x;

    // Begins with 0, so an empty text still has one line, and a text ending in "\n" has an empty
    // last one.
    std::vector<int> starts{0};
    size_t lineStart = 0;
    float x = 0;           // width taken on the current line
    size_t wordStart = 0;  // where the line would break: after the last run of spaces
    bool haveBreak = false;
    float wordWidth = 0;   // width of the characters since wordStart
    bool lineHasChar = false;
    auto newLine = [&](size_t at) {
        starts.push_back(static_cast<int>(at));
        lineStart = at;
        haveBreak = false;
    };
    for (size_t i = 0; i < str.size();)
    {
        if (settings.richText)
            if (const size_t tag = RichTextTagLength(str, i))
            {
                i += tag;
                continue;
            }
        const char16_t c = str[i];
        if (c == u'\n')
        {
            newLine(i + 1);
            x = 0;
            lineHasChar = false;
            ++i;
            continue;
        }
        // A lone surrogate half takes a cell of its own; a pair is stepped over whole, so no line
        // starts between its halves.
        const size_t units = IsHighSurrogate(c) && i + 1 < str.size() && IsLowSurrogate(str[i + 1])
                                 ? 2
                                 : 1;
        if (c == u' ')
        {
            x += advance;
            lineHasChar = true;
            wordStart = i + 1;
            haveBreak = true;
            wordWidth = 0;
            i += units;
            continue;
        }
        if (wrap && lineHasChar && x + advance > width)
        {
            // Moves the unfinished word down with its width. With font size 10 and width 30, "a
            // bbbb" overflows at index 3 and breaks at 2, then overflows at 5 with no space left
            // to break at, so the lines start at 0, 2 and 5.
            if (haveBreak && wordStart > lineStart && wordStart <= i)
            {
                newLine(wordStart);
                x = wordWidth;
                lineHasChar = wordWidth > 0;
            }
            else
            {
                newLine(i);
                x = 0;
                lineHasChar = false;
            }
            wordWidth = 0;
            if (lineHasChar && x + advance > width)
                continue; // the carried word alone overflows: break it here
        }
        x += advance;
        wordWidth += advance;
        lineHasChar = true;
        i += units;
    }

    size_t keep = starts.size();
    if (settings.verticalOverflow == VerticalWrapMode::Truncate)
    {
        const float height = settings.generationExtents.y;
        keep = 0;
        // The last line needs only the font size, not a full step: size 20, spacing 1.5 and height
        // 100 need 20, 50, 80 and 110, so three lines stay.
        while (keep < starts.size() && keep * lineStep + advance <= height)
            ++keep;
    }
    for (size_t k = 0; k < keep; ++k)
        m_lines.push_back({starts[k], fontSize, -static_cast<float>(k) * lineStep});
    return true;
}

} // namespace engine
