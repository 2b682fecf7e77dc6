// Shaping and line reordering on arbitrary text and line lengths: no crash, and shaping never
// lengthens a text (ligatures and combined marks only shorten it).
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "ArabicTool/ArabicFixer.h"
#include "ArabicTool/ArabicTextTool.h"
#include "engine/Log.h"

using tessary::ArabicFixer;
using tessary::ArabicTextTool;

namespace {

// The first byte picks the options and the mapping: even maps each further byte to Arabic
// letters, marks, digits, brackets and tag characters (so mutations stay structured); odd
// reads little-endian code unit pairs, surrogates included.
std::u16string Text(const uint8_t* data, size_t size)
{
    static const std::u16string kAlphabet = [] {
        std::u16string a = u"\u0628\u0644\u0627\u0629\u0649\u0651\u064E\u0660\u06F1\uFEFB\u00A0"
                           u" <>/=.!()[]{}\"':12ab\n";
        a += u'\0';
        a += {char16_t(0xD83D), char16_t(0xDE00)};
        return a;
    }();
    static const std::u16string_view kTags[] = {u"<color=#f00>", u"</color>", u"<size=1>",
                                                u"</size>", u"<b>", u"</b>", u"<i>", u"</i>"};
    const size_t kCount = kAlphabet.size() + std::size(kTags);
    std::u16string text;
    if ((data[0] & 1) == 0)
    {
        for (size_t i = 1; i < size; ++i)
        {
            const size_t pick = data[i] % kCount;
            if (pick < kAlphabet.size())
                text.push_back(kAlphabet[pick]);
            else
                text += kTags[pick - kAlphabet.size()];
        }
        return text;
    }
    for (size_t i = 1; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Unmatched tags and long line lengths log on every input.
    static const bool muted = (engine::Debug::SetStderrEnabled(false), true);
    (void)muted;
    const bool rtl = data[0] & 2;
    const std::u16string text = Text(data, size);

    for (bool visual : {false, true})
        if (ArabicFixer::Fix(text, data[0] & 4, data[0] & 8, visual).size() > text.size())
            std::abort();

    const std::u16string shaped = ArabicTextTool::Convert(text);
    if (shaped.size() > text.size())
        std::abort();

    // Line lengths from the input bytes, a few of them negative or too long.
    std::vector<int> lines;
    for (size_t i = 1; i < size && lines.size() < 64; i += 7)
        lines.push_back(static_cast<int>(data[i] % 40) - 4);
    try
    {
        ArabicTextTool::Reverse(shaped, lines, rtl);
        ArabicTextTool::Reverse(text, {static_cast<int>(text.size())}, rtl);
    }
    catch (const ArabicTextTool::TooManyOpenTags&)
    {
    }
    return 0;
}
