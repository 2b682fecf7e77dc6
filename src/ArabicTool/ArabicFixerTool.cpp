#include "ArabicTool/ArabicFixerTool.h"

#include <algorithm>
#include <cstdint>

#include "ArabicTool/ArabicTable.h"
#include "ArabicTool/CharClass.h"

namespace tessary {

namespace {

using namespace charclass;

constexpr char16_t kEmptySlot = 0xFFFF; // the ALEF swallowed by a LAM-ALEF ligature
constexpr char16_t kHamza = 0xFE80;
constexpr char16_t kShadda = 0x0651;
constexpr char16_t kFatha = 0x064E;
constexpr char16_t kKasra = 0x0650;
constexpr char16_t kShaddaFatha = 0xFC60; // ..0xFC62 with DAMMA and KASRA

// The letters that join only to the letter before them, as a bit per code from 0xFE80.
struct RightJoiningBits
{
    uint64_t words[2] = {};
    constexpr RightJoiningBits()
    {
        const char16_t codes[] = {
            0xFE80,                                 // HAMZA
            0xFE81, 0xFE83, 0xFE85, 0xFE87, 0xFE8D, // the ALEF forms and WAW WITH HAMZA
            0xFE93,                                 // TEH MARBUTA
            0xFEA9, 0xFEAB, 0xFEAD, 0xFEAF,         // DAL, THAL, REH, ZAIN
            0xFEED,                                 // WAW
        };
        for (char16_t c : codes)
            words[(c - 0xFE80) >> 6] |= uint64_t(1) << ((c - 0xFE80) & 63);
    }
};

constexpr RightJoiningBits kRightJoining;

inline bool IsRightJoining(char16_t c)
{
    const unsigned d = static_cast<unsigned>(c) - 0xFE80u;
    if (d < 128)
        return (kRightJoining.words[d >> 6] >> (d & 63)) & 1;
    return c == 0xFB8A; // JEH
}

bool IsLatinOrNumber(char16_t c) { return Of(c) & (Lower | Upper | Number); }

char16_t Mirror(char16_t c)
{
    switch (c)
    {
    case u'(': return u')';
    case u')': return u'(';
    case u'[': return u']';
    case u']': return u'[';
    case u'<': return u'>';
    case u'>': return u'<';
    default: return c;
    }
}

bool IsLamAlefAlef(char16_t letter)
{
    return letter == 0x0622 || letter == 0x0623 || letter == 0x0625 || letter == 0x0627;
}

// The ligature code for LAM + this ALEF, chosen so that the medial rule (+3) lands on the
// final ligature form and the leading rule (+2) on the isolated one.
char16_t LamAlefBase(char16_t alefForm)
{
    switch (alefForm)
    {
    case 0xFE81: return 0xFEF3;
    case 0xFE83: return 0xFEF5;
    case 0xFE87: return 0xFEF7;
    default: return 0xFEF9; // 0xFE8D
    }
}

// What the visual pass does with one character.
enum class Step : uint8_t
{
    OutMirror, // appended to the output at once, mirrored
    Run,       // added to the pending left-to-right run
    RunMirror, // the same, mirrored
    Break,     // ends the run; the character itself goes to the output
};

Step Classify(std::u16string_view f, size_t i)
{
    const char16_t c = f[i];
    const bool inner = i > 0 && i + 1 < f.size();
    const uint8_t cls = Of(c);
    if (inner && (cls & Punctuation) && (IsPunctuation(f[i - 1]) || IsPunctuation(f[i + 1])))
        return Step::OutMirror;
    if (inner && c == u' ' && IsLatinOrNumber(f[i - 1]) && IsLatinOrNumber(f[i + 1]))
        return Step::Run;
    if (cls & (Number | Lower | Upper | Symbol | Punctuation))
    {
        if (c == u'(' || c == u')' || c == u'<' || c == u'>')
            return Step::RunMirror;
        if (c == u'[' || c == u']')
            return Step::OutMirror;
        return Step::Run;
    }
    if (IsSurrogate(c))
        return Step::Run;
    return Step::Break;
}

bool IsOpening(char16_t c) { return c == u'(' || c == u'[' || c == u'<'; }
char16_t ClosingOf(char16_t c) { return c == u'(' ? u')' : c == u'[' ? u']' : u'>'; }
bool IsClosing(char16_t c) { return c == u')' || c == u']' || c == u'>'; }

// Marks the characters of every matched bracket pair that lies inside one run, brackets
// included: they are written as they stand so "(abc)" and "[abc]" stay bracketed runs.
// Returns false when there is nothing to mark.
bool MarkBracketedRuns(std::u16string_view f, const std::vector<Step>& steps,
                       std::vector<uint8_t>& kept)
{
    constexpr size_t kMaxDepth = 63;
    struct Open
    {
        char16_t closing;
        size_t index;
        size_t breaksBefore;
    };
    std::vector<Open> stack;
    std::vector<int> delta;
    size_t breaks = 0; // Break steps seen so far
    for (size_t i = 0; i < f.size(); ++i)
    {
        const char16_t c = f[i];
        if (steps[i] == Step::Break)
            ++breaks;
        else if (IsOpening(c))
        {
            if (stack.size() == kMaxDepth)
                break; // too deep to pair further; the rest keeps the plain rules
            stack.push_back({ClosingOf(c), i, breaks});
        }
        else if (IsClosing(c))
        {
            auto it = std::find_if(stack.rbegin(), stack.rend(),
                                   [c](const Open& o) { return o.closing == c; });
            if (it == stack.rend())
                continue;
            const Open open = *it;
            stack.erase(std::next(it).base(), stack.end());
            if (open.breaksBefore != breaks)
                continue;
            if (delta.empty())
                delta.assign(f.size() + 1, 0);
            ++delta[open.index];
            --delta[i + 1];
        }
    }
    if (delta.empty())
        return false;
    kept.assign(f.size(), 0);
    int depth = 0;
    for (size_t i = 0; i < f.size(); ++i)
    {
        depth += delta[i];
        kept[i] = depth > 0;
    }
    return true;
}

// Walks the shaped line from its end, emitting right-to-left characters one by one and
// left-to-right runs whole.
// Buffers of one line's shaping, kept from line to line.
struct LineScratch
{
    std::vector<Step> steps;
    std::vector<uint8_t> kept;
    std::u16string run, letters, mapped, shaped, marked;
    std::vector<TashkeelLocation> marks, keptMarks;
    std::vector<bool> written;
};

LineScratch& Scratch()
{
    thread_local LineScratch scratch;
    return scratch;
}

void VisualPass(std::u16string_view f, bool rtl, std::u16string& out)
{
    // Without Latin letters, digits, punctuation, symbols or surrogates every character
    // ends a run of its own: the line comes out as it stands, or reversed.
    bool plain = true;
    for (char16_t c : f)
        if ((Of(c) & (Number | Lower | Upper | Symbol | Punctuation)) || IsSurrogate(c))
        {
            plain = false;
            break;
        }
    if (plain)
    {
        const size_t base = out.size();
        out.resize(base + f.size());
        char16_t* to = out.data() + base;
        if (rtl)
        {
            for (size_t i = f.size(); i-- > 0;)
                if (f[i] != kEmptySlot)
                    *to++ = f[i];
        }
        else
            for (char16_t c : f)
                if (c != kEmptySlot)
                    *to++ = c;
        out.resize(static_cast<size_t>(to - out.data()));
        return;
    }

    const size_t m = f.size();
    LineScratch& scratch = Scratch();
    std::vector<Step>& steps = scratch.steps;
    steps.resize(m);
    bool anyBracket = false;
    for (size_t i = 0; i < m; ++i)
    {
        steps[i] = Classify(f, i);
        anyBracket = anyBracket || IsOpening(f[i]);
    }
    std::vector<uint8_t>& kept = scratch.kept;
    const bool anyKept = anyBracket && MarkBracketedRuns(f, steps, kept);

    const size_t base = out.size();
    out.reserve(base + m);
    std::u16string& run = scratch.run;
    run.clear();
    auto moveRun = [&] {
        if (rtl)
            out.append(run.rbegin(), run.rend());
        else
            out += run;
        run.clear();
    };
    for (size_t i = m; i-- > 0;)
    {
        const char16_t c = f[i];
        if (anyKept && kept[i])
        {
            run += c;
            continue;
        }
        switch (steps[i])
        {
        case Step::OutMirror: out += Mirror(c); break;
        case Step::Run: run += c; break;
        case Step::RunMirror: run += Mirror(c); break;
        case Step::Break:
            moveRun();
            if (c != kEmptySlot)
                out += c;
            break;
        }
    }
    moveRun();
    if (!rtl)
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(base), out.end());
}

} // namespace

namespace {

// The codes that RemoveMarks takes out: U+064B..U+0653 and the combined U+FC60..U+FC62.
inline bool IsMarkCode(char16_t c)
{
    return (c >= 0x064B && c <= 0x0653) || (c >= 0xFC60 && c <= 0xFC62);
}

// RemoveTashkeel, also telling which records are combined forms that the text held itself.
void RemoveMarks(std::u16string_view str, std::vector<TashkeelLocation>& marks,
                 std::vector<bool>* written, std::u16string& out)
{
    marks.clear();
    if (written)
        written->clear();
    auto record = [&](char16_t c, int place, bool asWritten) {
        marks.emplace_back(c, place);
        if (written)
            written->push_back(asWritten);
    };
    out.clear();
    out.reserve(str.size());
    int merged = 0; // marks folded into an earlier record; they take no place
    size_t kept = 0; // start of the letters not yet copied
    for (size_t p = 0; p < str.size(); ++p)
    {
        const char16_t c = str[p];
        if (!IsMarkCode(c))
            continue;
        out.append(str.substr(kept, p - kept));
        kept = p + 1;
        const int place = static_cast<int>(p) - merged;
        switch (c)
        {
        case 0x064B: // FATHATAN
        case 0x064C: // DAMMATAN
        case 0x064D: // KASRATAN
        case 0x0652: // SUKUN
        case 0x0653: // MADDAH ABOVE
            record(c, place, false);
            break;
        case 0xFC60: // already combined: a mark of its own, never merged
        case 0xFC61:
        case 0xFC62:
            record(c, place, true);
            break;
        case 0x064E: // FATHA
        case 0x064F: // DAMMA
        case 0x0650: // KASRA
            if (ArabicFixerTool::combineTashkeel && !marks.empty() &&
                marks.back().tashkeel == kShadda)
            {
                marks.back().tashkeel = kShaddaFatha + (c - kFatha);
                ++merged;
            }
            else
                record(c, place, false);
            break;
        case kShadda:
            if (ArabicFixerTool::combineTashkeel && !marks.empty() &&
                marks.back().tashkeel >= kFatha && marks.back().tashkeel <= kKasra)
            {
                marks.back().tashkeel = kShaddaFatha + (marks.back().tashkeel - kFatha);
                ++merged;
            }
            else
                record(c, place, false);
            break;
        default:
            break;
        }
    }
    out.append(str.substr(kept));
}

} // namespace

std::u16string ArabicFixerTool::RemoveTashkeel(std::u16string_view str,
                                               std::vector<TashkeelLocation>& tashkeelLocation)
{
    std::u16string out;
    RemoveMarks(str, tashkeelLocation, nullptr, out);
    return out;
}

namespace {

void PutMarksBack(std::u16string_view letters,
                  const std::vector<TashkeelLocation>& tashkeelLocation, std::u16string& out)
{
    out.clear();
    out.reserve(letters.size() + tashkeelLocation.size());
    size_t next = 0;
    for (const auto& mark : tashkeelLocation)
    {
        const size_t place = static_cast<size_t>(std::max(mark.position, 0));
        if (out.size() < place)
        {
            const size_t take = std::min(place - out.size(), letters.size() - next);
            out.append(letters.substr(next, take));
            next += take;
        }
        out += mark.tashkeel;
    }
    out.append(letters.substr(next));
}

} // namespace

std::u16string ArabicFixerTool::ReturnTashkeel(
    std::u16string_view letters, const std::vector<TashkeelLocation>& tashkeelLocation)
{
    std::u16string out;
    PutMarksBack(letters, tashkeelLocation, out);
    return out;
}

namespace {

inline bool Ignored(char16_t ch)
{
    if (Of(ch) & (Punctuation | Number | Lower | Upper | Symbol))
        return true;
    if (ch == u'<' || ch == u'>' || ch == u'a' || ch == 0x061B)
        return true;
    if (ch >= 0xFE70 && ch <= 0xFEFF)
        return false;
    return ch != 0xFB56 && ch != 0xFB7A && ch != 0xFB8A && ch != 0xFB8E && ch != 0xFB92 &&
           ch != 0xFBFC;
}

// The letter tests on letters[0, n); `index` is inside it.
inline bool Leading(const char16_t* letters, size_t n, size_t index)
{
    if (index + 1 >= n)
        return false;
    const char16_t c = letters[index];
    const char16_t q = letters[index + 1];
    if (index > 0)
    {
        const char16_t p = letters[index - 1];
        if (!(IsRightJoining(p) || p == u' ' || p == u'*' || p == u'A' || p == u'<' ||
              p == u'>' || IsPunctuation(p)))
            return false;
    }
    if (IsRightJoining(c) || c == u' ')
        return false;
    return q != u' ' && q != kHamza &&
           !(Of(q) & (Punctuation | Number | Symbol | Lower | Upper));
}

inline bool Finishing(const char16_t* letters, size_t index)
{
    if (index == 0)
        return false;
    const char16_t c = letters[index];
    const char16_t p = letters[index - 1];
    if (IsRightJoining(p) || p == u' ' || p == u'<' || p == u'>' ||
        (Of(p) & (Punctuation | Symbol)))
        return false;
    return c != u' ' && c != kHamza;
}

inline bool Middle(const char16_t* letters, size_t n, size_t index)
{
    if (index == 0 || index + 1 >= n)
        return false;
    const char16_t c = letters[index];
    const char16_t p = letters[index - 1];
    const char16_t q = letters[index + 1];
    if (IsRightJoining(c))
        return false;
    if (IsRightJoining(p) || IsPunctuation(p) || p == u' ' || p == u'<' || p == u'>' ||
        p == u'*')
        return false;
    return q != u'\r' && q != u' ' && q != kHamza && !(Of(q) & (Number | Symbol | Punctuation));
}

} // namespace

bool ArabicFixerTool::IsIgnoredCharacter(char16_t ch) { return Ignored(ch); }

bool ArabicFixerTool::IsLeadingLetter(std::u16string_view letters, int index)
{
    return index >= 0 && static_cast<size_t>(index) < letters.size() &&
           Leading(letters.data(), letters.size(), static_cast<size_t>(index));
}

bool ArabicFixerTool::IsFinishingLetter(std::u16string_view letters, int index)
{
    return index >= 0 && static_cast<size_t>(index) < letters.size() &&
           Finishing(letters.data(), static_cast<size_t>(index));
}

bool ArabicFixerTool::IsMiddleLetter(std::u16string_view letters, int index)
{
    return index >= 0 && static_cast<size_t>(index) < letters.size() &&
           Middle(letters.data(), letters.size(), static_cast<size_t>(index));
}

std::u16string ArabicFixerTool::FixLine(std::u16string_view str, bool rtl)
{
    std::u16string out;
    AppendFixedLine(str, rtl, out);
    return out;
}

void ArabicFixerTool::AppendFixedLine(std::u16string_view str, bool rtl, std::u16string& out)
{
    LineScratch& scratch = Scratch();
    std::vector<TashkeelLocation>& marks = scratch.marks;
    std::vector<bool>& written = scratch.written;
    std::u16string& letters = scratch.letters;
    RemoveMarks(str, marks, showTashkeel ? nullptr : &written, letters);
    const size_t n = letters.size();
    const ArabicTable& table = ArabicTable::ArabicMapper();

    std::u16string& mapped = scratch.mapped;
    mapped.resize(n);
    for (size_t i = 0; i < n; ++i)
        mapped[i] = static_cast<char16_t>(table.Convert(letters[i]));
    std::u16string& shaped = scratch.shaped;
    shaped.assign(letters);

    for (size_t i = 0; i < n; ++i)
    {
        // Ligatures are made from letters only: presentation forms already in the text are
        // left as their writer chose them.
        const bool ligature = i + 1 < n && letters[i] == 0x0644 && IsLamAlefAlef(letters[i + 1]);
        if (ligature)
        {
            mapped[i] = LamAlefBase(mapped[i + 1]);
            shaped[i + 1] = kEmptySlot;
        }
        // Only letters of the table take contextual forms.
        if (mapped[i] != letters[i] && !Ignored(mapped[i]))
        {
            const char16_t* m = mapped.data();
            if (Middle(m, n, i))
                shaped[i] = mapped[i] + 3;
            else if (Finishing(m, i))
                shaped[i] = mapped[i] + 1;
            else if (Leading(m, n, i))
                shaped[i] = mapped[i] + 2;
        }
        if (useHinduNumbers && letters[i] >= u'0' && letters[i] <= u'9')
            shaped[i] = 0x0660 + (letters[i] - u'0');
        if (ligature)
            ++i;
    }

    std::u16string_view result = shaped;
    if (showTashkeel)
    {
        PutMarksBack(shaped, marks, scratch.marked);
        result = scratch.marked;
    }
    else
    {
        // Dropping diacritics leaves the combined forms that the text held itself.
        std::vector<TashkeelLocation>& kept = scratch.keptMarks;
        kept.clear();
        int dropped = 0;
        for (size_t k = 0; k < marks.size(); ++k)
        {
            if (written[k])
                kept.emplace_back(marks[k].tashkeel, marks[k].position - dropped);
            else
                ++dropped;
        }
        if (!kept.empty())
        {
            PutMarksBack(shaped, kept, scratch.marked);
            result = scratch.marked;
        }
    }
    VisualPass(result, rtl, out);
}

} // namespace tessary
