// Shaping and reordering of 100,000 generated texts (Arabic words with diacritics, Latin words,
// both kinds of digits, brackets, quotes, rich-text tags - balanced, crossing lines, unknown or
// unmatched - and line breaks), folded into one digest with every log line they raise. The
// digest was taken from an earlier implementation that kept every line, section and tag as
// its own string: a change to what any text gives, or to what it logs, shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ArabicTool/ArabicTextTool.h"
#include "engine/Log.h"

namespace {

using tessary::ArabicTextTool;

struct Digest
{
    uint64_t h = 1469598103934665603ull;
    void Add(char16_t c)
    {
        h = (h ^ uint64_t(c)) * 1099511628211ull;
    }
    void Add(std::u16string_view s)
    {
        for (char16_t c : s)
            Add(c);
        Add(char16_t(0xFFFF)); // separator: "ab"+"c" differs from "a"+"bc"
    }
    void Add(std::string_view s)
    {
        for (char c : s)
            Add(char16_t(static_cast<unsigned char>(c)));
        Add(char16_t(0xFFFF));
    }
};

std::u16string MakeText(std::mt19937& rng)
{
    auto below = [&](int n) { return int(rng() % unsigned(n)); };
    static const std::u16string letters = u"\u0627\u0628\u062A\u062C\u062D\u062F\u0631\u0633"
                                          u"\u0639\u0641\u0642\u0643\u0644\u0645\u0646\u0647"
                                          u"\u0648\u064A\u0629\u0644\u0627\u0623\u0625\u0622";
    static const std::u16string marks = u"\u064B\u064C\u064D\u064E\u064F\u0650\u0651\u0652";
    static const char16_t* pieces[] = {u"hello", u"ok", u"A1", u"(", u")", u"[", u"]", u"{",
        u"}", u"\"", u"'", u":", u".", u"!", u",", u"  ", u"\n", u"<b>", u"</b>", u"<i>",
        u"</i>", u"<size=30>", u"</size>", u"<color=#ff0000>", u"</color>", u"<u>", u"</u>",
        u"<", u">", u"\u066B", u"\u066C", u"%"};
    std::u16string s;
    const int parts = 1 + below(14);
    for (int p = 0; p < parts; ++p)
    {
        const int kind = below(10);
        if (kind < 4)
        {
            for (int k = 1 + below(6); k > 0; --k)
            {
                s += letters[size_t(below(int(letters.size())))];
                if (below(6) == 0)
                    s += marks[size_t(below(int(marks.size())))];
            }
        }
        else if (kind < 5)
            for (int k = 1 + below(4); k > 0; --k)
                s += char16_t(u'0' + below(10));
        else if (kind < 6)
            for (int k = 1 + below(4); k > 0; --k)
                s += char16_t(0x0660 + below(10));
        else
            s += pieces[below(int(std::size(pieces)))];
        if (below(3) == 0)
            s += u' ';
    }
    return s;
}

std::vector<int> MakeLines(std::mt19937& rng, size_t length)
{
    std::vector<int> lines;
    size_t left = length;
    while (left > 0 && lines.size() < 6)
    {
        int len = 1 + int(rng() % unsigned(left + 2)); // sometimes past the end
        lines.push_back(len);
        left -= std::min(left, size_t(len));
    }
    if (rng() % 8 == 0)
        lines.push_back(-1);
    return lines;
}

TEST(ArabicOutputDigest, HundredThousandTextsGiveTheRecordedOutputsAndLogs)
{
    engine::Debug::SetStderrEnabled(false);
    std::mt19937 rng(20270101);
    Digest digest;
    engine::LogCapture log;
    for (int n = 0; n < 100000; ++n)
    {
        const std::u16string text = MakeText(rng);
        const std::u16string shaped = ArabicTextTool::Convert(text);
        digest.Add(shaped);
        const std::vector<int> lines = MakeLines(rng, shaped.size());
        for (bool rtl : {true, false})
        {
            try
            {
                digest.Add(ArabicTextTool::Reverse(shaped, lines, rtl));
            }
            catch (const std::exception& e)
            {
                digest.Add(std::string_view(e.what()));
            }
        }
        for (const auto& line : log.lines())
            digest.Add(std::string_view(line.message));
        log.clear();
    }
    engine::Debug::SetStderrEnabled(true);
    EXPECT_EQ(digest.h, 0xc243f19bec41d447ull) << std::hex << digest.h;
}

} // namespace
