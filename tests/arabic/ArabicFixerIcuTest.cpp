// Differential test: on words of letters and spaces the shaper must agree with ICU's
// u_shapeArabic, once ICU's isolated forms are read as the plain letters that a lone
// letter stays as here. ALEF MAKSURA is left out: it deliberately takes FARSI YEH's forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unicode/ushape.h>

#include "ArabicTool/ArabicFixer.h"

using namespace tessary;

namespace {

std::u16string IcuShape(const std::u16string& in)
{
    // Shaping can change the length, as when LAM and ALEF become one character, so the buffer has
    // spare room and is cut to the length ICU returns.
    std::u16string out(in.size() + 8, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = u_shapeArabic(
        reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()),
        reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
        U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK, &err);
    EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
    // On failure the result is empty. The .at(0) that builds the map below then throws instead of
    // reading a missing character.
    out.resize(U_SUCCESS(err) ? n : 0);
    return out;
}

std::string Hex(const std::u16string& s)
{
    std::string out;
    char buf[8];
    for (char16_t c : s)
    {
        snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

} // namespace

TEST(ArabicFixerIcuTest, AgreesWithIcuOnGeneratedWords)
{
    std::vector<char16_t> letters;
    for (char16_t c = 0x0621; c <= 0x063A; ++c)
        letters.push_back(c);
    for (char16_t c = 0x0641; c <= 0x064A; ++c)
        if (c != 0x0649)
            letters.push_back(c);
    for (char16_t c : {0x067E, 0x0686, 0x0698, 0x06A9, 0x06AF, 0x06CC})
        letters.push_back(c);

    // Keys come from shaping each letter alone, so U+FE8F maps back to BEH, U+0628. LAM-ALEF
    // ligatures are not among the keys and stay as ICU gives them.
    std::map<char16_t, char16_t> isolatedToLetter;
    for (char16_t c : letters)
        isolatedToLetter[IcuShape(std::u16string(1, c)).at(0)] = c;

    // The fixed seed makes a failing word come up again on the next run with the same standard
    // library.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
    std::uniform_int_distribution<int> length(1, 12);
    std::uniform_int_distribution<int> space(0, 6);
    constexpr int kCases = 20000;
    int failures = 0;
    for (int n = 0; n < kCases && failures < 10; ++n)
    {
        std::u16string word;
        const int len = length(rng);
        for (int k = 0; k < len; ++k)
            word += space(rng) == 0 ? u' ' : letters[pick(rng)];
        // Frequent LAM-ALEF pairs, which a uniform pick would rarely make.
        if (n % 4 == 0)
            word.insert(std::min<size_t>(word.size(), static_cast<size_t>(len / 2)),
                        u"\u0644\u0627");

        std::u16string expected = IcuShape(word);
        for (auto& c : expected)
            if (auto it = isolatedToLetter.find(c); it != isolatedToLetter.end())
                c = it->second;
        const std::u16string logical = ArabicFixer::Fix(word, false);
        std::u16string visual = ArabicFixer::Fix(word, true);
        // The words hold nothing that reads left to right, so visual order must be the exact
        // reverse of logical order and one expected string serves both.
        std::reverse(visual.begin(), visual.end());
        if (logical != expected || visual != expected)
        {
            ++failures;
            ADD_FAILURE() << "input    " << Hex(word) << "\nicu      " << Hex(expected)
                          << "\nlogical  " << Hex(logical) << "\nvisual^r " << Hex(visual);
        }
    }
    EXPECT_EQ(failures, 0);
}
