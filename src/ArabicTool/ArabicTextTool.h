#pragma once
// Right-to-left reordering of rendered lines for a renderer that lays characters out left
// to right. `Convert` shapes a text and keeps it in logical order, so that it can be
// measured and wrapped; `Reverse` then rewrites each wrapped line into visual order, with
// the size, colour, bold and italic tags kept balanced on every line.
//
// Texts are UTF-16 code units; every index and length counts code units. Problems are
// logged to the engine log with the prefix "[ArabicTool]" and processing goes on with what
// has been built. Main thread only.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessary {

enum class TagType : int
{
    TAG_TYPE_UNKNOW = -1,
    TAG_TYPE_START = 0,
    TAG_TYPE_END = 1,
};

// One rich-text tag: a row of the known-tag table, or a tag found in a text.
class TagSt
{
public:
    TagSt() = default;
    TagSt(std::u16string start, std::u16string end, int pos, int len, int line)
        : start(std::move(start)), end(std::move(end)), pos(pos), len(len), line(line)
    {
    }

    std::u16string start; // opening prefix; for a found opening tag, the whole tag text
    std::u16string end;   // the closing tag
    int pos = -1;         // index of the tag's '<'
    int len = 0;          // length from '<' to '>' inclusive
    int line = -1;        // entry in which the tag was found
};

class ArabicTextTool
{
public:
    // Shapes the Arabic runs (diacritics shown, Western digits) in logical order. A text
    // without Arabic comes back unchanged.
    static std::u16string Convert(std::u16string_view text);

    // Every line and sentence repeats all tags open around it, so the output grows with the
    // square of the nesting: Reverse throws TooManyOpenTags past this many open at once.
    static constexpr size_t kMaxOpenTags = 64;
    struct TooManyOpenTags : std::length_error
    {
        TooManyOpenTags();
    };

    // Cuts `text` into lines of the given lengths and reorders each; lines are joined by
    // "\n". Negative lengths count as 0; text past the last line is dropped. Returns ""
    // for an empty text or no lengths.
    static std::u16string Reverse(std::u16string_view text, const std::vector<int>& lineinfo,
                                  bool rtl);

    static bool HasArabicChar(std::u16string_view str);
    static bool IsArabicChar(char16_t code);
    static std::u16string ReverseString(std::u16string_view input);

    // Finds the next known tag at or after `startPos`. On success fills start, end, pos and
    // len of `outTag` and sets `tagType`; on failure leaves both as they were.
    static bool FindNextTag(std::u16string_view str, int startPos, TagSt& outTag,
                            TagType& tagType);

private:
    friend struct ArabicTextToolAccess; // tests

    static constexpr int INIT_STRING_LENGTH = 128;

    // A list of texts that keeps its strings, and their capacity, when cleared: the scratch
    // lists of a call are reused by the next, so steady use allocates almost nothing.
    class List
    {
    public:
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        std::u16string& operator[](size_t i) { return m_items[i]; }
        const std::u16string& operator[](size_t i) const { return m_items[i]; }
        std::u16string* begin() { return m_items.data(); }
        std::u16string* end() { return m_items.data() + m_size; }
        const std::u16string* begin() const { return m_items.data(); }
        const std::u16string* end() const { return m_items.data() + m_size; }
        void clear() { m_size = 0; }
        // A new, empty last entry.
        std::u16string& next()
        {
            if (m_size == m_items.size())
                m_items.emplace_back();
            std::u16string& s = m_items[m_size++];
            s.clear();
            return s;
        }
        void emplace_back(std::u16string_view text) { next().assign(text); }
        void swap(List& other)
        {
            m_items.swap(other.m_items);
            std::swap(m_size, other.m_size);
        }

    private:
        std::vector<std::u16string> m_items;
        size_t m_size = 0;
    };
    struct Scratch;
    static Scratch& scratch();

    // A stretch [from, to) of code units of some text; `arabic` when it holds an Arabic
    // character (blocks and nodes only).
    struct Span
    {
        size_t from = 0, to = 0;
        bool arabic = false;
        size_t size() const { return to - from; }
    };
    using Spans = std::vector<Span>;
    static std::u16string_view View(std::u16string_view text, const Span& s)
    {
        return text.substr(s.from, s.to - s.from);
    }

    static const std::vector<TagSt>& TagList();
    static bool IsStartTag(std::u16string_view s);
    static bool IsEndTag(std::u16string_view s);
    // Appends the blocks of `text`, offset by `base`. With `mirrored` (empty on entry), a
    // text that has punctuation to mirror is copied there and mirrored.
    static void GenerateBlockList(std::u16string_view text, size_t base, Spans& out,
                                  bool isLinkPunction, std::u16string* mirrored);
    static void GenerateSectionList(std::u16string_view text, Spans& out);
    static void GenerateNodeList(std::u16string_view line, const Spans& sections, Spans& out);
    static void GenerateSentenceListByNodeList(std::u16string_view line, const Spans& nodes,
                                               Spans& out);
    struct Texts;
    static void PreDealTag(const std::vector<std::u16string_view>& entries, Texts& out);
    static void SwapTag(std::u16string_view text, Spans& sections);
    // Appends the section in visual order.
    static void ReverseSection(std::u16string_view section, bool rtl, std::u16string& out);
    static std::u16string DealSpacialLine(std::u16string_view line);
    static void DealSpacialLine(std::u16string_view line, std::u16string& out); // appends
};

} // namespace tessary
