// Letter shaping: contextual forms checked against the Unicode character names, LAM-ALEF
// ligatures, diacritics, digits and the order of left-to-right runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "ArabicTool/ArabicFixer.h"
#include "ArabicTool/ArabicFixerTool.h"
#include "ArabicTool/ArabicTable.h"

using namespace tessary;

namespace {

// Returns "?" when ICU reports an error, which includes a name too long for the buffer. A mismatch
// in a test then prints readable names instead of bare code points.
std::string Name(char16_t c)
{
    char buf[128];
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = u_charName(c, U_UNICODE_CHAR_NAME, buf, sizeof buf, &err);
    return U_SUCCESS(err) ? std::string(buf, n) : "?";
}

std::string Names(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += (out.empty() ? "" : " | ") + Name(c);
    return out;
}

// Leaves the digit and diacritic arguments at their defaults. combineTashkeel is not an argument
// of Fix, so a test that wants it off sets the static before calling this.
std::u16string Logical(std::u16string_view s) { return ArabicFixer::Fix(s, false); }

// Every test starts from the documented settings; Fix rewrites two of them.
class ArabicFixerTest : public ::testing::Test
{
protected:
    // The settings are statics shared by the whole process, so what one test sets would reach the
    // next.
    void SetUp() override
    {
        ArabicFixerTool::showTashkeel = true;
        ArabicFixerTool::useHinduNumbers = false;
        ArabicFixerTool::combineTashkeel = true;
    }
    // Restoring them afterwards as well protects tests outside this fixture that run later in the
    // same program.
    void TearDown() override { SetUp(); }
};

constexpr char16_t kBeh = 0x0628;

// The ranges give 26 and 10 letters and the list 6 more, which makes the 42 that the table test
// expects. TATWEEL, U+0640, falls between the two ranges and is left out.
std::vector<char16_t> TableLetters()
{
    std::vector<char16_t> v;
    for (char16_t c = 0x0621; c <= 0x063A; ++c)
        v.push_back(c);
    for (char16_t c = 0x0641; c <= 0x064A; ++c)
        v.push_back(c);
    for (char16_t c : {0x067E, 0x0686, 0x0698, 0x06A9, 0x06AF, 0x06CC})
        v.push_back(c);
    return v;
}

// True for letters that connect to the one before but not to the one after, so they have a final
// form and no initial or medial one. HAMZA is not listed because it connects on neither side; the
// caller deals with it first.
bool JoinsOnlyBackwards(char16_t c)
{
    switch (c)
    {
    case 0x0622: case 0x0623: case 0x0624: case 0x0625: case 0x0627: case 0x0629:
    case 0x062F: case 0x0630: case 0x0631: case 0x0632: case 0x0648: case 0x0698:
        return true;
    default:
        return false;
    }
}

} // namespace

TEST_F(ArabicFixerTest, TableHoldsFortyTwoLettersAndLeavesOthers)
{
    EXPECT_EQ(ArabicTable::mapList().size(), 42u);
    const auto& table = ArabicTable::ArabicMapper();
    for (char16_t c : TableLetters())
    {
        // ALEF MAKSURA borrows FARSI YEH's forms.
        const std::string letter = c == 0x0649 ? "ARABIC LETTER FARSI YEH" : Name(c);
        EXPECT_EQ(Name(table.Convert(c)), letter + " ISOLATED FORM") << Name(c);
    }
    // Convert must return what it does not know unchanged: TATWEEL, code points outside the table,
    // a Latin letter, and U+FE8F, which is already an isolated form.
    for (int c : {0x0640, 0x063B, 0x0620, 0x0671, 0x0061, 0xFE8F})
        EXPECT_EQ(table.Convert(c), c);
}

// Each letter between BEHs takes the form its neighbours call for; names come from the
// Unicode database, so a wrong row or a wrong offset shows by name.
TEST_F(ArabicFixerTest, EveryLetterTakesEachOfItsForms)
{
    const std::u16string beh(1, kBeh);
    for (char16_t c : TableLetters())
    {
        SCOPED_TRACE(Name(c));
        const std::u16string x(1, c);
        const std::string base = c == 0x0649 ? "ARABIC LETTER FARSI YEH" : Name(c);

        EXPECT_EQ(Logical(x), x) << "a lone letter stays the plain letter";
        if (c == 0x0621) // HAMZA joins nothing
        {
            EXPECT_EQ(Logical(beh + x + beh), beh + x + beh);
            continue;
        }
        // With two letters, BEH at index 0 has a neighbour only behind it and x only in front, so
        // they must come out initial and final.
        const std::u16string after = Logical(beh + x);
        EXPECT_EQ(Name(after[1]), base + " FINAL FORM");
        EXPECT_EQ(Name(after[0]), "ARABIC LETTER BEH INITIAL FORM");
        if (JoinsOnlyBackwards(c))
        {
            // x does not connect forward, so both letters stand alone, and a lone letter is given
            // back as the plain letter, not as its isolated form.
            EXPECT_EQ(Logical(x + beh), x + beh) << Names(Logical(x + beh));
            const std::u16string mid = Logical(beh + x + beh);
            EXPECT_EQ(Name(mid[1]), base + " FINAL FORM");
            EXPECT_EQ(mid[2], kBeh) << "nothing joins a right-joining letter from behind";
        }
        else
        {
            EXPECT_EQ(Name(Logical(x + beh)[0]), base + " INITIAL FORM");
            EXPECT_EQ(Name(Logical(beh + x + beh)[1]), base + " MEDIAL FORM");
        }
    }
}

TEST_F(ArabicFixerTest, LamAlefBecomesOneLigature)
{
    const std::u16string lam(1, 0x0644), beh(1, kBeh);
    for (char16_t alef : {0x0622, 0x0623, 0x0625, 0x0627})
    {
        SCOPED_TRACE(Name(alef));
        // The first 14 characters of the name are "ARABIC LETTER " with its space. What remains,
        // such as "ALEF WITH MADDA ABOVE", is how the ligature's name goes on after "LAM WITH ".
        const std::string pair = "ARABIC LIGATURE LAM WITH " + Name(alef).substr(14);

        const std::u16string alone = Logical(lam + alef);
        // ASSERT ends the test here, so the indexing below cannot run on a string of the wrong
        // length.
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(Name(alone[0]), pair + " ISOLATED FORM");

        // The BEH in front connects to the LAM, so the ligature as a whole takes its final form:
        // three letters in, two characters out.
        const std::u16string joined = Logical(beh + lam + alef);
        ASSERT_EQ(joined.size(), 2u);
        EXPECT_EQ(Name(joined[1]), pair + " FINAL FORM");

        const std::u16string followed = Logical(lam + alef + beh);
        EXPECT_EQ(followed, (std::u16string{alone[0], kBeh})) << "the ALEF ends the joining";
    }
    // LAM before another letter is an ordinary LAM.
    EXPECT_EQ(Logical(u"\u0644\u0628"), u"\uFEDF\uFE90");
}

TEST_F(ArabicFixerTest, DiacriticsGoBackWhereTheyWere)
{
    struct Case
    {
        const char* what;
        std::u16string in;
        std::u16string out;
    };
    // Marks are set aside while the letters are shaped, then put back, so each case checks joining
    // and position together. Where two marks or two letters merge, later positions shift: the case
    // with marks after a combined pair has 7 characters in and 6 out. On a ligature both marks
    // follow the single character, since the gap between LAM and ALEF is gone.
    const Case cases[] = {
        {"mark between letters keeps the join", u"\u0628\u0652\u0628", u"\uFE91\u0652\uFE90"},
        {"SHADDA then FATHA combine", u"\u0628\u0651\u064E\u0628", u"\uFE91\uFC60\uFE90"},
        {"FATHA then SHADDA combine", u"\u0628\u064E\u0651\u0628", u"\uFE91\uFC60\uFE90"},
        {"DAMMA and KASRA combine", u"\u0628\u0651\u064F\u0628\u0651\u0650",
         u"\uFE91\uFC61\uFE90\uFC62"},
        {"marks after a combined pair keep their places",
         u"\u0628\u0651\u064E\u0628\u064F\u0628\u064B", u"\uFE91\uFC60\uFE92\u064F\uFE90\u064B"},
        {"a mark in front of the first letter stays in front", u"\u064E\u0628\u0628",
         u"\u064E\uFE91\uFE90"},
        {"marks on a ligature", u"\u0644\u064E\u0627\u064B", u"\uFEFB\u064E\u064B"},
        {"a combined form already written joins like a mark", u"\u0628\uFC60\u0628",
         u"\uFE91\uFC60\uFE90"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Logical(c.in), c.out) << c.what << ": " << Names(Logical(c.in));
}

TEST_F(ArabicFixerTest, DiacriticsDroppedOrKeptApart)
{
    // Dropped: every mark goes, but a combined form that the text held is text of its own.
    EXPECT_EQ(ArabicFixer::Fix(u"\u0628\u0651\u064E\u0628\u064C", false, false, false),
              u"\uFE91\uFE90");
    // The FATHA is dropped, yet U+FC61 stays and the letters on both sides still join across it,
    // which is why the middle BEH is medial.
    EXPECT_EQ(ArabicFixer::Fix(u"\u0628\u064E\u0628\uFC61\u0628", false, false, false),
              u"\uFE91\uFE92\uFC61\uFE90");
    EXPECT_FALSE(ArabicFixerTool::showTashkeel) << "Fix leaves its settings behind";

    // The call through Logical shows the marks again although showTashkeel was false just before,
    // because Fix sets it from its own argument every time. combineTashkeel keeps the value given
    // here.
    ArabicFixerTool::combineTashkeel = false;
    EXPECT_EQ(Logical(u"\u0628\u0651\u064E\u0628"), u"\uFE91\u0651\u064E\uFE90");
}

TEST_F(ArabicFixerTest, RemoveAndReturnTashkeelRoundTrip)
{
    // Combining turns two marks into one character, and the round trip below has to give back
    // every character it was given.
    ArabicFixerTool::combineTashkeel = false;
    const std::u16string texts[] = {
        u"", u"\u064E", u"\u064E\u0628", u"\u0628\u064E\u064F\u0650\u0651\u0652\u0653\u064B",
        u"\u0628\u064C\u0628\u064D \u0628", u"\uFC60\u0628\uFC62",
    };
    for (const auto& text : texts)
    {
        // The list starts with a stale record. If RemoveTashkeel appended to it, the sum of sizes
        // below would be one too high.
        std::vector<TashkeelLocation> marks{{u'x', 99}}; // replaced, not appended to
        const std::u16string letters = ArabicFixerTool::RemoveTashkeel(text, marks);
        EXPECT_EQ(letters.find_first_of(u"\u064B\u064C\u064D\u064E\u064F\u0650\u0651\u0652"
                                        u"\u0653\uFC60\uFC61\uFC62"),
                  std::u16string::npos);
        // Each character of the text ends up either among the letters or in a record, so the two
        // sizes must add up to the original length.
        EXPECT_EQ(letters.size() + marks.size(), text.size());
        EXPECT_EQ(ArabicFixerTool::ReturnTashkeel(letters, marks), text);
    }

    // Records that do not fit the letters still come back, none read past the input.
    const std::vector<TashkeelLocation> wild{{u'1', 7}, {u'2', -3}, {u'3', 1}};
    // Records are taken in list order. The one for position 7 fits nowhere in two letters and
    // holds back those behind it, so even the record for position 1 comes out after the letters.
    EXPECT_EQ(ArabicFixerTool::ReturnTashkeel(u"ab", wild), u"ab123");
    // A position counts in the finished text, marks included: '1' goes to index 0 and '2' to index
    // 2 of "1a2b". Counted in letters alone, 2 would be behind the 'b'.
    EXPECT_EQ(ArabicFixerTool::ReturnTashkeel(u"ab", {{u'1', 0}, {u'2', 2}}), u"1a2b");
}

TEST_F(ArabicFixerTest, PresentationFormsInTheTextPassThrough)
{
    // U+FE8F is also what the table gives for a plain BEH, so the shaper has to tell forms that
    // stood in the text from those it has just converted.
    const std::u16string texts[] = {
        u"\uFE8F\uFE8F",       // BEH isolated twice: not reshaped
        u"\uFEDD\uFE8D",       // LAM and ALEF forms: no ligature made of them
        u"\uFB56\uFB56\uFB56", // PEH isolated
        u"\uFE90\uFE90",       // a final form is not moved on to another form
        u"\uFEFF",
    };
    for (const auto& text : texts)
        EXPECT_EQ(Logical(text), text) << Names(text);
    // A byte-order mark after a letter stays itself.
    EXPECT_EQ(Logical(u"\u0628\uFEFF")[1], u'\uFEFF');
}

TEST_F(ArabicFixerTest, IgnoredCharactersAreNeverShaped)
{
    // A plain BEH counts as ignored while its isolated form does not, because the letter tests
    // look at text already converted by the table. U+FB57 is ignored too: it is a final form of
    // PEH, whereas U+FB56 is the isolated one.
    for (char16_t c : {u'<', u'>', u'a', u'A', u'1', u'.', u'+', char16_t(0x061B), char16_t(0x0628),
                       char16_t(0x0640), char16_t(0xFB57)})
        EXPECT_TRUE(ArabicFixerTool::IsIgnoredCharacter(c)) << Name(c);
    for (char16_t c : {0xFE8F, 0xFEDD, 0xFB56, 0xFB8A, 0xFBFC, 0xFEFF})
        EXPECT_FALSE(ArabicFixerTool::IsIgnoredCharacter(c)) << Name(c);
}

TEST_F(ArabicFixerTest, LetterTestsAnswerFalseOutsideTheText)
{
    const std::u16string bb = u"\uFE8F\uFE8F";
    // The indexes -1 and 2 lie just outside the two letters, where a test that looks at its
    // neighbours could read past the string.
    for (int index : {-5, -1, 2, 100})
    {
        EXPECT_FALSE(ArabicFixerTool::IsLeadingLetter(bb, index));
        EXPECT_FALSE(ArabicFixerTool::IsFinishingLetter(bb, index));
        EXPECT_FALSE(ArabicFixerTool::IsMiddleLetter(bb, index));
    }
    EXPECT_FALSE(ArabicFixerTool::IsLeadingLetter(u"", 0));
    // In a pair of BEHs the first one leads and the second finishes, which shows the false answers
    // above come from the index and not from the letters.
    EXPECT_TRUE(ArabicFixerTool::IsLeadingLetter(bb, 0));
    EXPECT_TRUE(ArabicFixerTool::IsFinishingLetter(bb, 1));
}

TEST_F(ArabicFixerTest, DigitsBecomeArabicIndicOnRequest)
{
    // After the text, the arguments are visual order, Arabic-Indic digits and shown diacritics.
    // Each digit is replaced in place, so 1907 keeps its length and order.
    EXPECT_EQ(ArabicFixer::Fix(u"\u0628 1907", false, true, false),
              u"\u0628 \u0661\u0669\u0660\u0667");
    // Like showTashkeel, this setting stays as the last call of Fix left it.
    EXPECT_TRUE(ArabicFixerTool::useHinduNumbers);
    // In visual order the number still reads left to right.
    EXPECT_EQ(ArabicFixer::Fix(u"\u0628 1907", true, true, true),
              u"\u0661\u0669\u0660\u0667 \u0628");
    // Other digit forms are left alone, and without the switch so are Western digits.
    EXPECT_EQ(ArabicFixer::Fix(u"\u06F4 1", true, true, false), u"\u06F4 \u0661");
    EXPECT_EQ(ArabicFixer::Fix(u"\u0628 1", true, false, false), u"\u0628 1");
}

// Visual order: right-to-left characters one by one from the end, left-to-right runs whole.
TEST_F(ArabicFixerTest, LeftToRightRunsKeepTheirOrder)
{
    const std::u16string w1 = u"\u0628\u0628", w2 = u"\u062C\u062C";
    const std::u16string v1 = u"\uFE90\uFE91", v2 = u"\uFE9E\uFE9F"; // visual forms
    const std::u16string l1 = u"\uFE91\uFE90", l2 = u"\uFE9F\uFE9E"; // logical forms
    struct Case
    {
        std::u16string in, visual, logical;
    };
    // The emoji is two UTF-16 units, a surrogate pair. Reversing unit by unit would swap its
    // halves and make invalid text, so it has to travel as a left-to-right run like "abc" or
    // "12:30".
    const Case cases[] = {
        {w1 + u" abc " + w2, v2 + u" abc " + v1, l1 + u" abc " + l2},
        {w1 + u" abc def " + w2, v2 + u" abc def " + v1, l1 + u" abc def " + l2},
        {w1 + u" 12:30 " + w2, v2 + u" 12:30 " + v1, l1 + u" 12:30 " + l2},
        {w1 + u" \U0001F600 " + w2, v2 + u" \U0001F600 " + v1, l1 + u" \U0001F600 " + l2},
        {u"abc", u"abc", u"abc"},
        {u"", u"", u""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ArabicFixer::Fix(c.in, true), c.visual) << Names(ArabicFixer::Fix(c.in, true));
        EXPECT_EQ(ArabicFixer::Fix(c.in, false), c.logical);
    }
}

TEST_F(ArabicFixerTest, BracketsAroundALeftToRightRunStayPaired)
{
    const std::u16string w1 = u"\u0628\u0628", w2 = u"\u062C\u062C";
    const std::u16string v1 = u"\uFE90\uFE91", v2 = u"\uFE9E\uFE9F";
    struct Case
    {
        std::u16string in, visual;
    };
    // A pair that encloses a left-to-right run belongs to the run and keeps its shape. In "(abc).
    // " the full stop lies outside the pair, so it is reversed with the line and lands to the left
    // of the bracket, giving " .(abc) ".
    const Case cases[] = {
        {w1 + u" (abc) " + w2, v2 + u" (abc) " + v1},
        {w1 + u" [abc] " + w2, v2 + u" [abc] " + v1},
        {w1 + u" <abc> " + w2, v2 + u" <abc> " + v1},
        {w1 + u" f(x) " + w2, v2 + u" f(x) " + v1},
        {w1 + u" ((a)[b]) " + w2, v2 + u" ((a)[b]) " + v1},
        {w1 + u" (abc). " + w2, v2 + u" .(abc) " + v1},
        {u"(abc)", u"(abc)"},
        {u"[abc]", u"[abc]"},
        // Brackets around right-to-left text are mirrored, so they look right reversed.
        {u"(" + w1 + u")", u"(" + v1 + u")"},
        // A lone bracket keeps the plain rules: a square one goes out ahead of the run.
        {w1 + u" abc] " + w2, v2 + u" [abc " + v1},
        {w1 + u" (abc " + w2, v2 + u" )abc " + v1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArabicFixer::Fix(c.in, true), c.visual) << Names(ArabicFixer::Fix(c.in, true));
    EXPECT_EQ(ArabicFixer::Fix(u"(abc)", false), u"(abc)");
    // Mirroring belongs to visual order; in logical order brackets come out as they were written.
    EXPECT_EQ(ArabicFixer::Fix(w1 + u" [abc] " + w2, false), u"\uFE91\uFE90 [abc] \uFE9F\uFE9E");
}

TEST_F(ArabicFixerTest, EachLineIsShapedByItself)
{
    EXPECT_EQ(ArabicFixer::Fix(u"\u0628\u0628\n\u0628\u0628", true), u"\uFE90\uFE91\n\uFE90\uFE91");
    // The break separates the letters as a space would: neither BEH has a neighbour on its own
    // line, so both stay plain.
    EXPECT_EQ(ArabicFixer::Fix(u"\u0628\n\u0628", false), u"\u0628\n\u0628");
    EXPECT_EQ(ArabicFixer::Fix(u"\n", true), u"\n");
}
