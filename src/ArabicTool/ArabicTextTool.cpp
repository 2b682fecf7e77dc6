/*
 * Turns text that mixes Arabic and left-to-right runs, with rich-text tags in it, into the form
 * and order in which it is displayed. `Convert` replaces the letters of each Arabic block by their
 * contextual forms and keeps the logical order. `Reverse` cuts the text into lines, balances the
 * tags of each line, and splits it into sections, then blocks, then sentences; each sentence is
 * reordered on its own and the pieces are joined, last first for `rtl`. Everything in between is
 * passed as index spans or views into buffers from the per-thread `scratch()`, so a view holds
 * only until its buffer is filled again.
 */
#include "ArabicTool/ArabicTextTool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <exception>

#include <unicode/ustring.h>

#include "ArabicTool/ArabicFixerTool.h"
#include "ArabicTool/CharClass.h"
#include "engine/Log.h"

namespace tessary {

namespace {

constexpr size_t npos = std::u16string_view::npos;

std::string Utf8(std::u16string_view s)
{
    // Three bytes per code unit are enough: a surrogate pair needs four bytes for its two units,
    // and the U+FFFD put in for a lone surrogate needs three.
    std::string out(s.size() * 3, '\0');
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len,
                       reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                       0xFFFD, nullptr, &err);
    // A failed conversion gives an empty string, so the log message still goes out, just without
    // the text.
    out.resize(U_SUCCESS(err) ? len : 0);
    return out;
}

void LogError(const std::string& message) { engine::Debug::LogError(message); }

bool IsBeforePunctuation(char16_t c)
{
    return c == u'"' || c == u'\'' || c == u'(' || c == u'[' || c == u'{';
}

// Quotes are in this list and in the one above, so they can join Arabic text on either side, while
// ':' joins only Arabic text in front of it.
bool IsAfterPunctuation(char16_t c)
{
    return c == u'"' || c == u'\'' || c == u')' || c == u':' || c == u']' || c == u'}';
}

// Quotes and ':' have no mirror image and come back unchanged. GenerateBlockList relies on that to
// avoid copying a text in which nothing would change.
char16_t ConvertPunctuation(char16_t c)
{
    switch (c)
    {
    case u'(': return u')';
    case u')': return u'(';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    default: return c;
    }
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// ASCII digits are left out on purpose of the test: they are not Arabic-like, so they sit in
// blocks of their own that are never reversed and need no turning back.
bool IsArabicIndicDigit(char16_t c)
{
    return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

// Four code units at a time: the tag scans run over every line several times.
constexpr uint64_t kLanes = 0x0001000100010001ull;

inline uint64_t Load4(const char16_t* p)
{
    // memcpy allows any alignment of `p` and breaks no aliasing rule, which a cast to uint64_t*
    // would.
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether one of the four code units in `v` is zero.
inline bool HasZeroLane(uint64_t v) { return ((v - kLanes) & ~v & (kLanes << 15)) != 0; }

// Index of the first `c` at or after `from`, or npos. A `from` at or past the end fails all three
// loop conditions and gives npos.
size_t Find(std::u16string_view s, char16_t c, size_t from = 0)
{
    const size_t n = s.size();
    const char16_t* d = s.data();
    size_t i = from;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    for (; i + 8 <= n; i += 8)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // The mask has two bits per code unit, hence the division by 2 below: a match in unit 3
        // sets bits 6 and 7, the lowest set bit is 6, and 6 / 2 gives 3.
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, wanted));
        if (mask != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
    }
#endif
    // The multiplication copies `c` into all four lanes, so '<' (0x003C) gives 0x003C003C003C003C.
    // The XOR then turns a lane into zero exactly where the text holds `c`.
    const uint64_t pattern = kLanes * c;
    for (; i + 4 <= n; i += 4)
        if (HasZeroLane(Load4(d + i) ^ pattern))
            break;
    // Finds the exact place inside the group that stopped the loop above, or checks the last
    // units, fewer than four, when no group matched.
    for (; i < n; ++i)
        if (d[i] == c)
            return i;
    return npos;
}

size_t FindLast(std::u16string_view s, char16_t c)
{
    const char16_t* d = s.data();
    const uint64_t pattern = kLanes * c;
    size_t i = s.size();
    // Steps back over groups of four without a match. The loop stops with `i` just behind the
    // group that holds the last match, so the scan below meets the rightmost one first.
    while (i >= 4 && !HasZeroLane(Load4(d + i - 4) ^ pattern))
        i -= 4;
    while (i-- > 0)
        if (d[i] == c)
            return i;
    return npos;
}

// `at` must not be greater than s.size(): the subtraction is unsigned and would wrap to a huge
// length.
bool StartsWith(std::u16string_view s, size_t at, std::u16string_view prefix)
{
    return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

} // namespace

namespace {

// Appends the parts to `out`, last first when `reversed`.
template <class Parts>
void JoinInto(const Parts& parts, bool reversed, std::u16string& out)
{
    size_t total = out.size();
    for (const auto& p : parts)
        total += p.size();
    // Reserving the full length first means that the appends below do not reallocate. Only the
    // order of the parts changes here; the characters within each part keep theirs.
    out.reserve(total);
    if (reversed)
        for (size_t i = parts.size(); i-- > 0;)
            out += parts[i];
    else
        for (const auto& p : parts)
            out += p;
}

} // namespace

// A list of texts, each a view of the caller's text or of a string made and kept here.
struct ArabicTextTool::Texts
{
    std::vector<std::u16string_view> views;
    std::vector<int> made; // index in `store`, or -1 for a view of the caller's text
    List store;

    void clear()
    {
        views.clear();
        made.clear();
        store.clear();
    }
    // Only the view is kept, so the text behind it has to stay alive and unchanged for as long as
    // the list is read.
    void add(std::u16string_view text)
    {
        views.push_back(text);
        made.push_back(-1);
    }
    // A new, empty entry to fill before the next make(); views of it are set by seal().
    std::u16string& make()
    {
        views.emplace_back();
        // The index is noted before next() hands out the entry, so it has to be the place that the
        // entry takes in `store`; seal() finds the string by it.
        made.push_back(static_cast<int>(store.size()));
        return store.next();
    }
    // To be called once the made strings are complete. A view taken earlier would miss later
    // appends, or point into a buffer that an append has since replaced. Until then a made entry
    // reads as empty.
    void seal()
    {
        for (size_t k = 0; k < views.size(); ++k)
            if (made[k] >= 0)
                views[k] = store[static_cast<size_t>(made[k])];
    }
};

// Lists and buffers of Reverse and Convert, kept from call to call.
struct ArabicTextTool::Scratch
{
    // Three separate lists, because `lines` is still being read while `sentences` and `pieces` are
    // rebuilt for each of its lines.
    Texts lines, sentences, pieces;
    List reopened;
    Spans sections, nodes, sentenceSpans, parts, blocks, convertBlocks;
    // Holds the input of PreDealTag twice over: first the lines of the text, then, for each line,
    // its sentences. The second use may overwrite the first because `lines` has its own copies of
    // the views by then.
    std::vector<std::u16string_view> entries;
    // PreDealTag and SwapTag share the stack and `tag`. Both count the open entries themselves and
    // start from zero, so what an earlier call left in the vector does not matter.
    std::vector<TagSt> stack;
    TagSt tag;
    std::u16string line, work, compacted;
};

// One set of buffers per thread. Functions that run inside one another on a thread see the same
// set, so a buffer must not be refilled by a callee while its caller still reads it.
ArabicTextTool::Scratch& ArabicTextTool::scratch()
{
    thread_local Scratch s;
    return s;
}

namespace {

// One bit per UTF-16 code unit: set for the Arabic blocks and presentation forms.
struct ArabicBits
{
    // The word is c / 64 and the bit is c % 64: U+0628 is 1576, which is word 24, bit 40. The
    // presentation forms are in the ranges too, so text whose letters are already shaped still
    // counts as Arabic.
    uint64_t words[65536 / 64] = {};
    constexpr ArabicBits()
    {
        const char16_t ranges[][2] = {
            {0x0600, 0x06FF}, {0x0750, 0x077F}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}};
        for (const auto& r : ranges)
            for (unsigned c = r[0]; c <= r[1]; ++c)
                words[c >> 6] |= uint64_t(1) << (c & 63);
    }
    bool operator()(char16_t c) const { return (words[c >> 6] >> (c & 63)) & 1; }
};

constexpr ArabicBits kArabic;

// ASCII characters that the block walk looks at more closely: NUL, space and the linking
// punctuation.
struct BlockSpecial
{
    bool of[0x80] = {};
    constexpr BlockSpecial()
    {
        for (char16_t c : u" \"'([{)]}:")
            of[c] = true; // the literal's own NUL included
    }
    // There is no bounds check: the table has 0x80 entries, so test c < 0x80 before indexing it.
    bool operator[](char16_t c) const { return of[c]; }
};

constexpr BlockSpecial kBlockSpecial;

// Fields written one by one: a whole Span built first and copied in is read back before its
// last store has landed.
template <class Spans>
inline void Push(Spans& out, size_t from, size_t to, bool arabic = false)
{
    // Only blocks give `arabic` a meaning; spans of sections and sentences leave it at false.
    auto& span = out.emplace_back();
    span.from = from;
    span.to = to;
    span.arabic = arabic;
}

} // namespace

bool ArabicTextTool::IsArabicChar(char16_t code)
{
    return kArabic(code);
}

bool ArabicTextTool::HasArabicChar(std::u16string_view str)
{
    for (char16_t c : str)
        if (kArabic(c))
            return true;
    return false;
}

std::u16string ArabicTextTool::ReverseString(std::u16string_view input)
{
    return std::u16string(input.rbegin(), input.rend());
}

// The opening patterns are prefixes: `<size=` and `<color=` stop in front of the value, while
// `<b>` and `<i>` are whole tags. The closing patterns are whole. Matching is case-sensitive.
const std::vector<TagSt>& ArabicTextTool::TagList()
{
    static const std::vector<TagSt> list = {
        {u"<size=", u"</size>", -1, 0, -1},
        {u"<color=", u"</color>", -1, 0, -1},
        {u"<b>", u"</b>", -1, 0, -1},
        {u"<i>", u"</i>", -1, 0, -1},
    };
    return list;
}

// Finds the first listed tag at or after `startPos`. In `a<b>x` the '<' is at 1 and the '>' at 3,
// so pos is 1 and len is 3. When nothing is found, the two outputs keep their old values.
bool ArabicTextTool::FindNextTag(std::u16string_view str, int startPos, TagSt& outTag,
                                 TagType& tagType)
{
    size_t from = static_cast<size_t>(std::max(startPos, 0));
    while (from < str.size())
    {
        const size_t lt = Find(str, u'<', from);
        if (lt == npos)
            return false;
        const size_t gt = Find(str, u'>', lt);
        if (gt == npos)
            return false;
        for (const auto& row : TagList())
        {
            const bool opening = StartsWith(str, lt, row.start);
            if (opening || StartsWith(str, lt, row.end))
            {
                // An opening tag is stored with its value, such as `<size=20>`, because PreDealTag
                // has to write the same tag again in front of a later entry. For a closing tag the
                // bare pattern is enough.
                if (opening)
                    outTag.start.assign(str.substr(lt, gt - lt + 1));
                else
                    outTag.start.assign(row.start);
                outTag.end.assign(row.end);
                outTag.pos = static_cast<int>(lt);
                outTag.len = static_cast<int>(gt - lt + 1);
                tagType = opening ? TagType::TAG_TYPE_START : TagType::TAG_TYPE_END;
                return true;
            }
        }
        from = gt + 1;
    }
    return false;
}

// True only if the whole of `s` is one opening tag: the first '>' has to be its last character, so
// `<b>x` fails. An empty `s` fails the prefix test before size() - 1 is evaluated.
bool ArabicTextTool::IsStartTag(std::u16string_view s)
{
    for (const auto& row : TagList())
        if (StartsWith(s, 0, row.start) && s.find(u'>') == s.size() - 1)
            return true;
    return false;
}

bool ArabicTextTool::IsEndTag(std::u16string_view s)
{
    for (const auto& row : TagList())
        if (s == row.end)
            return true;
    return false;
}

// Cuts `text` into runs of Arabic-like and other characters. `base` is added to each span so that
// it indexes the whole line. With `isLinkPunction`, quotes and brackets that touch Arabic text
// join its block. `mirrored` must come in empty and stays empty unless a bracket is swapped;
// otherwise it becomes a copy of `text` of the same length, so the spans fit both.
void ArabicTextTool::GenerateBlockList(std::u16string_view text, size_t base, Spans& out,
                                       bool isLinkPunction, std::u16string* mirrored)
{
    size_t n = text.size();
    bool prev = false; // class of the character before: Arabic-like or not
    size_t blockStart = 0;
    size_t spacesEnd = 0; // end of the space run last looked at
    bool spacesLeadToArabic = false;
    // A block of the Arabic-like class always holds an Arabic character: spaces and
    // punctuation join that class only next to one.
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t c = text[i];
        bool arabic;
        if (c >= 0x80 || !kBlockSpecial[c])
        {
            // The common case: a character that is Arabic-like by itself or not. A run of
            // the same class as the one before ends nothing, so it is skipped whole.
            arabic = IsArabicChar(c);
            if (arabic == prev && i > 0)
            {
                // `prev` needs no update here, as every skipped character has the class it already
                // holds. The walk stops at special characters because their class depends on their
                // neighbours.
                while (i + 1 < n)
                {
                    const char16_t d = text[i + 1];
                    if ((d < 0x80 && kBlockSpecial[d]) || IsArabicChar(d) != arabic)
                        break;
                    ++i;
                }
                continue;
            }
        }
        else
        {
            if (c == u'\0')
            {
                // The walk ends here, as a C string would; the NUL stays in the block.
                n = i + 1;
                break;
            }
            bool mirror = false;
            if (c == u' ')
            {
                // A run of spaces takes the class of what follows it, and spaces at the end count
                // as not Arabic. With capitals for Arabic letters, `ab  C` gives `ab` and `  C`,
                // while `C ab` gives `C` and ` ab`. The answer is kept up to `spacesEnd`, so a
                // long run is scanned once and not again for each space.
                if (i >= spacesEnd)
                {
                    spacesEnd = i;
                    while (spacesEnd < n && text[spacesEnd] == u' ')
                        ++spacesEnd;
                    spacesLeadToArabic = spacesEnd < n && IsArabicChar(text[spacesEnd]);
                }
                arabic = spacesLeadToArabic;
            }
            else if (isLinkPunction && prev && IsAfterPunctuation(c))
                arabic = mirror = true;
            else if (isLinkPunction && IsBeforePunctuation(c) && i + 1 < n &&
                     IsArabicChar(text[i + 1]))
                arabic = mirror = true;
            else
                arabic = IsArabicChar(c);

            // `(AB)` becomes `)AB(` here, which reads `(BA)` once the block is reversed. Without
            // the swap the brackets would end up facing outward.
            if (mirror && mirrored && ConvertPunctuation(c) != c)
            {
                if (mirrored->empty())
                    mirrored->assign(text);
                (*mirrored)[i] = ConvertPunctuation(c);
            }
        }
        // The first character ends no block; it only sets the class of the first one.
        if (i > 0 && arabic != prev)
        {
            Push(out, base + blockStart, base + i, prev);
            blockStart = i;
        }
        prev = arabic;
    }
    if (n > blockStart)
        Push(out, base + blockStart, base + n, prev);
}

// Splits a text so that each listed tag is a section of its own: `a<b>c</b>` gives [0,1), [1,4),
// [4,5) and [5,9). The sections lie end to end and cover the whole text; an empty text has none.
void ArabicTextTool::GenerateSectionList(std::u16string_view text, Spans& out)
{
    const size_t n = text.size();
    const size_t lastGt = FindLast(text, u'>');
    size_t p = 0;
    size_t from = 0;
    while (p < n)
    {
        const size_t lt = Find(text, u'<', from);
        // With no '>' behind this '<' there can be no further tag, so the rest is one section.
        // Past this check, the search for '>' further down always succeeds.
        if (lt == npos || lastGt == npos || lastGt < lt)
        {
            Push(out, p, n);
            return;
        }
        bool known = false;
        for (const auto& row : TagList())
            known = known || StartsWith(text, lt, row.start) || StartsWith(text, lt, row.end);
        if (!known)
        {
            // Only the search moves on; `p` stays, so an unlisted tag remains part of the text
            // section around it.
            from = lt + 1;
            continue;
        }
        const size_t gt = Find(text, u'>', lt);
        if (lt > p)
            Push(out, p, lt);
        Push(out, lt, gt + 1);
        p = from = gt + 1;
    }
}

// Each section is cut up on its own, so a block never crosses the border of a tag, and spaces or
// punctuation next to a tag do not look beyond it. Nothing is mirrored yet; that happens when the
// blocks are written out.
void ArabicTextTool::GenerateNodeList(std::u16string_view line, const Spans& sections, Spans& out)
{
    for (const auto& section : sections)
        GenerateBlockList(View(line, section), section.from, out, true, nullptr);
}

// Groups nodes into sentences around the Arabic ones, with the tags that enclose them. For the
// nodes `ab`, `<b>`, ARABIC, `</b>`, `cd` the spans cover node 0, nodes 1 to 3, and node 4.
// Together the sentences cover every node once, in order.
void ArabicTextTool::GenerateSentenceListByNodeList(std::u16string_view line, const Spans& nodes,
                                                    Spans& out)
{
    // Nodes lie end to end, so a run of them is one stretch of the line.
    const int count = static_cast<int>(nodes.size());
    auto emitRange = [&](int from, int to) { // nodes from..to inclusive
        Push(out, nodes[from].from, nodes[to].to);
    };
    int last = -1;
    int i = 0;
    while (i < count)
    {
        if (!nodes[i].arabic)
        {
            ++i;
            continue;
        }
        // Opening tags right in front belong to the sentence; never reach into the last one.
        int k = i - 1;
        while (k > last && IsStartTag(View(line, nodes[k])))
            --k;
        int end = i;
        while (end + 1 < count && IsEndTag(View(line, nodes[end + 1])))
            ++end;
        if (k > last)
            emitRange(last + 1, k);
        emitRange(k + 1, end);
        last = end;
        i = end + 2;
    }
    if (last < count - 1)
        emitRange(last + 1, count - 1);
}

// Makes each entry complete in its tags, so that entries can be reordered separately. `<b>x`, `y`,
// `z</b>` becomes `<b>x</b>`, `<b>y</b>`, `<b>z</b>`. An entry that needs no addition stays a
// view; the others are built in `result`. An end tag that does not fit the innermost open tag is
// logged and leaves the stack as it was.
void ArabicTextTool::PreDealTag(const std::vector<std::u16string_view>& entries, Texts& result)
{
    // The open tags live in a reused vector: entries [0, open) are the stack.
    Scratch& scratch = ArabicTextTool::scratch();
    std::vector<TagSt>& stack = scratch.stack;
    size_t open = 0;
    List& reopened = scratch.reopened; // in the order they were put in front
    result.clear();
    TagSt& tag = scratch.tag;
    for (size_t n = 0; n < entries.size(); ++n)
    {
        const std::u16string_view entry = entries[n];
        const int line = static_cast<int>(n);
        reopened.clear();
        int from = 0;
        TagType type = TagType::TAG_TYPE_UNKNOW;
        while (from < static_cast<int>(entry.size()) && FindNextTag(entry, from, tag, type))
        {
            from = tag.pos + tag.len;
            tag.line = line;
            if (type == TagType::TAG_TYPE_START)
            {
                // The check comes before the push, so at most kMaxOpenTags tags are open. The
                // exception leaves `result` partly filled.
                if (open >= kMaxOpenTags)
                    throw TooManyOpenTags();
                if (open == stack.size())
                    stack.emplace_back();
                // Slots above `open` are reused, and assign() can use the memory their strings
                // already have.
                TagSt& top = stack[open++];
                top.start.assign(tag.start);
                top.end.assign(tag.end);
                top.pos = tag.pos;
                top.len = tag.len;
                top.line = tag.line;
            }
            else if (open == 0)
                LogError("[ArabicTool]The end tag[" + Utf8(tag.end) +
                         "] do not have start tag.\n");
            else if (stack[open - 1].end == tag.end)
            {
                // A tag closed here but opened in an earlier entry needs its opening tag in front
                // of this one. If it was opened in this entry, the text already holds it.
                if (stack[open - 1].line < line)
                    reopened.emplace_back(stack[open - 1].start);
                --open;
            }
            else
                LogError("[ArabicTool]The start tag " + Utf8(stack[open - 1].start) +
                         " do not match end tag " + Utf8(tag.end) + ".\n");
        }

        // Each entry re-opens what is still open from before and closes all that is open.
        if (open == 0 && reopened.empty())
        {
            result.add(entry);
            continue;
        }
        std::u16string& out = result.make();
        out.reserve(entry.size() + INIT_STRING_LENGTH);
        // Tags that stay open enclose those closed in this entry, so they come first. The closed
        // ones were noted innermost first and are therefore read backwards: `y</i></b>` notes
        // `<i>`, `<b>` and becomes `<b><i>y</i></b>`.
        for (size_t k = 0; k < open; ++k)
            if (stack[k].line < line)
                out += stack[k].start;
        for (size_t k = reopened.size(); k-- > 0;)
            out += reopened[k];
        out += entry;
        // Closes from the innermost tag outward. The tags stay on the stack, so the next entry
        // opens them again.
        for (size_t k = open; k-- > 0;)
            out += stack[k].end;
    }
    if (open != 0)
        LogError("[ArabicTool]There have " + std::to_string(open) + " tag not match.");
    result.seal();
}

// Exchanges the spans of each matching pair of tags, because the caller writes the sections last
// first. `<b>`, x, `</b>` becomes `</b>`, x, `<b>`, and reading that backwards gives `<b>x</b>`
// again.
void ArabicTextTool::SwapTag(std::u16string_view text, Spans& sections)
{
    std::vector<TagSt>& stack = scratch().stack;
    size_t open = 0;
    TagSt& tag = scratch().tag;
    for (size_t s = 0; s < sections.size(); ++s)
    {
        TagType type = TagType::TAG_TYPE_UNKNOW;
        if (!FindNextTag(View(text, sections[s]), 0, tag, type))
            continue;
        if (tag.pos != 0)
        {
            LogError("[ArabicTool][SwapTag]There have tag in block.\n");
            continue;
        }
        if (type == TagType::TAG_TYPE_START)
        {
            if (open == stack.size())
                stack.emplace_back();
            TagSt& top = stack[open++];
            top.start.assign(tag.start);
            top.end.assign(tag.end);
            // Here `line` holds the index of the tag's section, not a line number; the swap below
            // uses it to find the opening tag.
            top.line = static_cast<int>(s);
        }
        else if (open == 0)
            LogError("[ArabicTool][SwapTag]The end tag[" + Utf8(tag.end) +
                     "] do not have start tag.\n");
        else if (stack[open - 1].end == tag.end)
        {
            std::swap(sections[stack[open - 1].line], sections[s]);
            --open;
        }
        else
            LogError("[ArabicTool][SwapTag]The start tag " + Utf8(stack[open - 1].start) +
                     " do not match end tag " + Utf8(tag.end) + ".\n");
    }
    if (open != 0)
        LogError("[ArabicTool]There have " + std::to_string(open) + " tag not match.");
}

namespace {

// Appends `block` reversed, mirrored on request, with each digit run in it turned back:
// numbers read left to right even inside right-to-left text.
void AppendReversedBlock(std::u16string_view block, std::u16string& out, bool mirror = false)
{
    // `block` must not be a view into `out`, since the resize may move the buffer.
    const size_t from = out.size();
    out.resize(from + block.size());
    char16_t* to = out.data() + from;
    bool digits = false;
    for (size_t k = block.size(); k-- > 0;)
    {
        const char16_t c = block[k];
        // Remembers whether a digit turned up, so that a block without one skips the second pass.
        digits = digits || IsArabicIndicDigit(c);
        *to++ = mirror ? ConvertPunctuation(c) : c;
    }
    if (!digits)
        return;
    const size_t n = out.size();
    for (size_t i = from; i < n;)
    {
        if (!IsArabicIndicDigit(out[i]))
        {
            ++i;
            continue;
        }
        size_t j = i + 1;
        // A decimal or thousands separator (U+066B, U+066C) belongs to the number only if a digit
        // follows it, so one at the end of a run stays where the reversal put it.
        while (j < n && (IsArabicIndicDigit(out[j]) ||
                         ((out[j] == 0x066B || out[j] == 0x066C) && j + 1 < n &&
                          IsArabicIndicDigit(out[j + 1]))))
            ++j;
        std::reverse(out.begin() + i, out.begin() + j);
        i = j;
    }
}

} // namespace

// Arabic blocks are reversed character by character for both values of `rtl`; the flag decides
// only whether the blocks themselves are written last first.
void ArabicTextTool::ReverseSection(std::u16string_view section, bool rtl, std::u16string& out)
{
    Scratch& scratch = ArabicTextTool::scratch();
    std::u16string& mirrored = scratch.work;
    mirrored.clear();
    Spans& blocks = scratch.blocks;
    blocks.clear();
    GenerateBlockList(section, 0, blocks, true, &mirrored);
    const std::u16string_view work = mirrored.empty() ? section : mirrored;
    auto put = [&](const Span& block) {
        if (block.arabic)
            AppendReversedBlock(View(work, block), out);
        else
            out.append(View(work, block));
    };
    if (rtl)
        for (size_t k = blocks.size(); k-- > 0;)
            put(blocks[k]);
    else
        for (const auto& block : blocks)
            put(block);
}

std::u16string ArabicTextTool::DealSpacialLine(std::u16string_view line)
{
    std::u16string out;
    DealSpacialLine(line, out);
    return out;
}

namespace {

// Whether DealSpacialLine moves a number at the end of `line`: a '.' after digits that follow
// an Arabic character. Gives where the digits start and where the white space after the '.'
// starts.
bool FindSpacialNumber(std::u16string_view line, size_t& digitsStart, size_t& trimmed)
{
    trimmed = line.size();
    while (trimmed > 0 && charclass::IsWhiteSpace(line[trimmed - 1]))
        --trimmed;
    if (trimmed < 2 || line[trimmed - 1] != u'.')
        return false;

    // Starts on the '.' itself, so an unchanged value at the end means that no digit stands
    // directly in front of it, as in `A 12 .`.
    digitsStart = trimmed - 1; // the number directly in front of the '.'
    bool afterSpace = false;
    size_t i = trimmed - 1;
    bool ended = false;
    while (i-- > 0)
    {
        const char16_t c = line[i];
        if (IsDigit(c))
        {
            // Digits beyond a space are another number: in `A 3 12.` only the 12 is taken, and the
            // walk goes on merely to find the character in front.
            if (!afterSpace)
                digitsStart = i;
        }
        else if (c == u' ')
            afterSpace = true;
        else
        {
            ended = true;
            break;
        }
    }
    // `ended` has to be tested first: if the walk ran off the front of the line, `i` has wrapped
    // around and must not be used as an index.
    return ended && digitsStart != trimmed - 1 && ArabicTextTool::IsArabicChar(line[i]);
}

} // namespace

// Appends `line` with its final number moved behind the '.': with A for an Arabic letter, `A 12.`
// has digitsStart 2 and trimmed 5, and becomes `A .12`. White space after the '.' goes in front of
// it. `line` must not be a view into `out`, which grows here.
void ArabicTextTool::DealSpacialLine(std::u16string_view line, std::u16string& out)
{
    size_t digitsStart = 0, trimmed = 0;
    if (!FindSpacialNumber(line, digitsStart, trimmed))
    {
        out.append(line);
        return;
    }
    out.append(line.substr(0, digitsStart));
    out.append(line.substr(trimmed));
    out += u'.';
    out.append(line.substr(digitsStart, trimmed - 1 - digitsStart));
}

ArabicTextTool::TooManyOpenTags::TooManyOpenTags()
    : std::length_error("more than " + std::to_string(kMaxOpenTags) + " tags open at once")
{
}

// `lineinfo` gives the length of each line in code units, its '\n' included: `ab\ncd` with {3, 2}
// gives the lines `ab` and `cd`. Negative lengths count as 0, and text beyond the sum of the
// lengths is left out. With capitals for Arabic letters, `ABC ok` becomes `ok CBA` for `rtl` and
// `CBA ok` otherwise.
std::u16string ArabicTextTool::Reverse(std::u16string_view text, const std::vector<int>& lineinfo,
                                       bool rtl)
{
    if (text.empty() || lineinfo.empty())
        return {};

    Scratch& scratch = ArabicTextTool::scratch();
    std::vector<std::u16string_view>& entries = scratch.entries;
    entries.clear();
    size_t pos = 0;
    for (int requested : lineinfo)
    {
        size_t len = static_cast<size_t>(std::max(requested, 0));
        const size_t left = text.size() - pos;
        if (len > left)
        {
            LogError("[ArabicTool]length is big:" + std::to_string(requested) +
                     " text.Length:" + std::to_string(left) +
                     " text total: " + std::to_string(text.size()));
            // Clamping keeps `pos` within the text, so the subtraction for `left` cannot wrap on
            // the next round.
            len = left;
        }
        std::u16string_view line = text.substr(pos, len);
        pos += len;
        // The line break is the separator below; keeping it too would double it.
        if (!line.empty() && line.back() == u'\n')
            line.remove_suffix(1);
        entries.push_back(line);
    }

    // The entries with their tags balanced; on a failure, the entries as they were.
    auto tagEntries = [&](Texts& out, const char* failure) {
        try
        {
            PreDealTag(entries, out);
        }
        catch (const TooManyOpenTags&)
        {
            // This type is itself a std::exception, so it needs its own handler first; the one
            // below would otherwise swallow it, and the limit on open tags would not reach the
            // caller.
            throw;
        }
        catch (const std::exception&)
        {
            LogError(failure);
            // PreDealTag may have added some entries before it threw; they would appear twice
            // without this.
            out.clear();
            for (auto entry : entries)
                out.add(entry);
        }
    };
    Texts& lines = scratch.lines;
    tagEntries(lines, "[ArabicTool]PreDealTag exception.\n");

    std::u16string result;
    result.reserve(text.size() + lines.views.size() + INIT_STRING_LENGTH);
    Spans& sections = scratch.sections;
    Spans& nodes = scratch.nodes;
    Spans& sentenceSpans = scratch.sentenceSpans;
    Texts& sentences = scratch.sentences;
    Texts& pieces = scratch.pieces;
    Spans& parts = scratch.parts;
    for (size_t l = 0; l < lines.views.size(); ++l)
    {
        std::u16string_view line = lines.views[l];
        // Without a '<' a line holds no tag, nor does any of its sentences or parts.
        const bool tagFree = Find(line, u'<') == npos;
        sections.clear();
        nodes.clear();
        sentenceSpans.clear();
        if (!tagFree)
            GenerateSectionList(line, sections);
        else if (!line.empty())
            Push(sections, 0, line.size());
        GenerateNodeList(line, sections, nodes);
        // A NUL ends the blocks of its section: what follows it in the section is dropped.
        for (size_t k = 1; k < nodes.size(); ++k)
            if (nodes[k].from != nodes[k - 1].to)
            {
                // Sentences are single stretches from their first node to their last, so a gap
                // between nodes would bring the dropped text back in. The nodes are therefore
                // copied end to end and their spans moved to the copy.
                std::u16string& compacted = scratch.compacted;
                compacted.clear();
                for (auto& node : nodes)
                {
                    const size_t at = compacted.size();
                    compacted.append(View(line, node));
                    node = {at, compacted.size(), node.arabic};
                }
                line = compacted;
                break;
            }
        GenerateSentenceListByNodeList(line, nodes, sentenceSpans);
        entries.clear();
        for (const auto& span : sentenceSpans)
            entries.push_back(View(line, span));
        if (tagFree)
        {
            sentences.clear();
            for (auto entry : entries)
                sentences.add(entry);
        }
        else
            tagEntries(sentences, "[ArabicTool]PreDealTag exception when for sentence list.\n");

        pieces.clear();
        bool afterArabic = false;
        size_t node = 0; // first node of the sentence, on a line without tags
        for (size_t k = 0; k < sentences.views.size(); ++k)
        {
            const std::u16string_view sentence = sentences.views[k];
            if (tagFree)
            {
                // The sentence is whole nodes of the line, and walking it alone would cut
                // it into these same blocks: reuse them. Brackets in an Arabic block are
                // the mirrored punctuation.
                const size_t first = node;
                bool arabic = false;
                while (node < nodes.size() && nodes[node].to <= sentenceSpans[k].to)
                    arabic = arabic || nodes[node++].arabic;
                if (arabic)
                {
                    std::u16string& piece = pieces.make();
                    piece.reserve(sentence.size());
                    auto put = [&](const Span& block) {
                        if (block.arabic)
                            AppendReversedBlock(View(line, block), piece, true);
                        else
                            piece.append(View(line, block));
                    };
                    if (rtl)
                        for (size_t b = node; b-- > first;)
                            put(nodes[b]);
                    else
                        for (size_t b = first; b < node; ++b)
                            put(nodes[b]);
                    afterArabic = true;
                    continue;
                }
            }
            else if (HasArabicChar(sentence))
            {
                // The tags were balanced again for this sentence, so its text may differ from the
                // line and the spans of the nodes no longer fit. It is cut into sections afresh,
                // and ReverseSection finds the blocks.
                parts.clear();
                GenerateSectionList(sentence, parts);
                // Only this order writes the sections last first; otherwise the tags are already
                // in the right place.
                if (rtl)
                {
                    try
                    {
                        SwapTag(sentence, parts);
                    }
                    catch (const std::exception&)
                    {
                        LogError("[ArabicTool]SwapTag exception when for sentence list.\n");
                    }
                }
                std::u16string& piece = pieces.make();
                piece.reserve(sentence.size());
                if (rtl)
                    for (size_t p = parts.size(); p-- > 0;)
                        ReverseSection(View(sentence, parts[p]), rtl, piece);
                else
                    for (const auto& part : parts)
                        ReverseSection(View(sentence, part), rtl, piece);
                afterArabic = true;
                continue;
            }
            if (rtl && afterArabic)
            {
                // A left-to-right stretch between right-to-left ones: its edge white space
                // changes sides and a closing '.' or '!' goes to its front.
                size_t b = 0, e = sentence.size();
                // The sentence ` ok.` has b = 1 and e = 4 and is written as `.ok `. For a sentence
                // of nothing but white space `b` reaches the end, the core is empty, and the white
                // space is written once.
                while (b < e && charclass::IsWhiteSpace(sentence[b]))
                    ++b;
                while (e > b && charclass::IsWhiteSpace(sentence[e - 1]))
                    --e;
                std::u16string_view view(sentence);
                std::u16string_view core = view.substr(b, e - b);
                std::u16string& piece = pieces.make();
                piece.append(view.substr(e));
                if (!core.empty() && (core.back() == u'.' || core.back() == u'!'))
                {
                    piece += core.back();
                    core.remove_suffix(1);
                }
                piece.append(core);
                piece.append(view.substr(0, b));
            }
            else
                pieces.add(sentence);
            // Reached only by a sentence without Arabic, so a second such sentence in a row is
            // passed on unchanged.
            afterArabic = false;
        }
        pieces.seal();
        if (l > 0)
            result += u'\n';
        // The number check must see only the line just added, not the earlier lines already in
        // `result`.
        const size_t base = result.size();
        JoinInto(pieces.views, rtl, result);
        size_t digitsStart = 0, trimmed = 0;
        if (FindSpacialNumber(std::u16string_view(result).substr(base), digitsStart, trimmed))
        {
            // The line is copied out first because it is written back into the same `result` that
            // it came from.
            scratch.line.assign(std::u16string_view(result).substr(base));
            result.resize(base);
            DealSpacialLine(scratch.line, result);
        }
    }
    return result;
}

std::u16string ArabicTextTool::Convert(std::u16string_view text)
{
    // Text without Arabic comes back as it is, and the settings of ArabicFixerTool are then left
    // alone.
    if (!HasArabicChar(text))
        return std::u16string(text);
    Spans& blocks = scratch().convertBlocks;
    blocks.clear();
    // Punctuation is kept out of the Arabic blocks here and nothing is mirrored, since the order
    // of the text does not change in this step.
    GenerateBlockList(text, 0, blocks, false, nullptr);
    std::u16string out;
    out.reserve(text.size());
    // As ArabicFixer::Fix(block, true, false, false) for each Arabic block; those hold no
    // line break, so each is one line.
    ArabicFixerTool::showTashkeel = true;
    // These settings are process-wide and stay like this after the call; `combineTashkeel` keeps
    // whatever value it has.
    ArabicFixerTool::useHinduNumbers = false;
    for (const auto& block : blocks)
        if (block.arabic)
            ArabicFixerTool::AppendFixedLine(View(text, block), false, out);
        else
            out.append(View(text, block));
    return out;
}

} // namespace tessary
