#include "ArabicTool/ArabicTextTool.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include <unicode/ustring.h>

#include "ArabicTool/ArabicFixer.h"
#include "ArabicTool/CharClass.h"
#include "engine/Log.h"

namespace tessary {

namespace {

constexpr size_t npos = std::u16string_view::npos;

std::string Utf8(std::u16string_view s)
{
    std::string out(s.size() * 3, '\0');
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len,
                       reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                       0xFFFD, nullptr, &err);
    out.resize(U_SUCCESS(err) ? len : 0);
    return out;
}

void LogError(const std::string& message) { engine::Debug::LogError(message); }

bool IsBeforePunctuation(char16_t c)
{
    return c == u'"' || c == u'\'' || c == u'(' || c == u'[' || c == u'{';
}

bool IsAfterPunctuation(char16_t c)
{
    return c == u'"' || c == u'\'' || c == u')' || c == u':' || c == u']' || c == u'}';
}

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

bool IsArabicIndicDigit(char16_t c)
{
    return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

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
    out.reserve(total);
    if (reversed)
        for (size_t i = parts.size(); i-- > 0;)
            out += parts[i];
    else
        for (const auto& p : parts)
            out += p;
}

} // namespace

// Lists and buffers of Reverse, kept from call to call.
struct ArabicTextTool::Scratch
{
    List lines, sections, nodes, sentences, pieces, parts, blocks, tagged, reopened;
    std::vector<TagSt> stack;
    TagSt tag;
    std::u16string line, part, piece;
};

ArabicTextTool::Scratch& ArabicTextTool::scratch()
{
    thread_local Scratch s;
    return s;
}

namespace {

// One bit per UTF-16 code unit: set for the Arabic blocks and presentation forms.
struct ArabicBits
{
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

bool ArabicTextTool::FindNextTag(std::u16string_view str, int startPos, TagSt& outTag,
                                 TagType& tagType)
{
    size_t from = static_cast<size_t>(std::max(startPos, 0));
    while (from < str.size())
    {
        const size_t lt = str.find(u'<', from);
        if (lt == npos)
            return false;
        const size_t gt = str.find(u'>', lt);
        if (gt == npos)
            return false;
        for (const auto& row : TagList())
        {
            const bool opening = StartsWith(str, lt, row.start);
            if (opening || StartsWith(str, lt, row.end))
            {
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

void ArabicTextTool::GenerateBlockList(std::u16string_view text, List& retList, bool needSpacial,
                                       bool isLinkPunction, bool isConvertPunctuation)
{
    size_t n = text.size();
    std::u16string mirrored; // a copy of the text, made once a character is mirrored
    bool prev = false;       // class of the character before: Arabic-like or not
    size_t blockStart = 0;
    size_t spacesEnd = 0; // end of the space run last looked at
    bool spacesLeadToArabic = false;
    auto emit = [&](size_t from, size_t to) {
        std::u16string_view source = mirrored.empty() ? text : std::u16string_view(mirrored);
        retList.emplace_back(source.substr(from, to - from));
    };
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t c = text[i];
        if (c == u'\0')
        {
            n = i + 1; // the walk ends here, as a C string would; the NUL stays in the block
            break;
        }
        bool arabic;
        bool mirror = false;
        if (c == u' ')
        {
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

        if (mirror && isConvertPunctuation && ConvertPunctuation(c) != c)
        {
            if (mirrored.empty())
                mirrored.assign(text);
            mirrored[i] = ConvertPunctuation(c);
        }
        if (i > 0 && arabic != prev)
        {
            emit(blockStart, i);
            blockStart = i;
        }
        prev = arabic;
    }
    if (n > blockStart)
        emit(blockStart, n);
}

void ArabicTextTool::GenerateSectionList(std::u16string_view text, List& retList)
{
    const size_t n = text.size();
    const size_t lastGt = text.rfind(u'>');
    size_t p = 0;
    size_t from = 0;
    while (p < n)
    {
        const size_t lt = text.find(u'<', from);
        if (lt == npos || lastGt == npos || lastGt < lt)
        {
            retList.emplace_back(text.substr(p));
            return;
        }
        bool known = false;
        for (const auto& row : TagList())
            known = known || StartsWith(text, lt, row.start) || StartsWith(text, lt, row.end);
        if (!known)
        {
            from = lt + 1;
            continue;
        }
        const size_t gt = text.find(u'>', lt);
        if (lt > p)
            retList.emplace_back(text.substr(p, lt - p));
        retList.emplace_back(text.substr(lt, gt - lt + 1));
        p = from = gt + 1;
    }
}

void ArabicTextTool::GenerateNodeList(const List& sections, List& retList)
{
    for (const auto& section : sections)
        GenerateBlockList(section, retList, false, true, false);
}

void ArabicTextTool::GenerateSentenceListByNodeList(const List& nodes, List& retList)
{
    const int count = static_cast<int>(nodes.size());
    auto emitRange = [&](int from, int to) { // nodes from..to inclusive
        std::u16string& s = retList.next();
        for (int k = from; k <= to; ++k)
            s += nodes[k];
    };
    int last = -1;
    int i = 0;
    while (i < count)
    {
        if (!HasArabicChar(nodes[i]))
        {
            ++i;
            continue;
        }
        // Opening tags right in front belong to the sentence; never reach into the last one.
        int k = i - 1;
        while (k > last && IsStartTag(nodes[k]))
            --k;
        int end = i;
        while (end + 1 < count && IsEndTag(nodes[end + 1]))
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

void ArabicTextTool::PreDealTag(List& entries)
{
    // The open tags live in a reused vector: entries [0, open) are the stack.
    Scratch& scratch = ArabicTextTool::scratch();
    std::vector<TagSt>& stack = scratch.stack;
    size_t open = 0;
    List& result = scratch.tagged;
    List& reopened = scratch.reopened; // in the order they were put in front
    result.clear();
    TagSt& tag = scratch.tag;
    for (size_t n = 0; n < entries.size(); ++n)
    {
        const std::u16string& entry = entries[n];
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
                if (open >= kMaxOpenTags)
                    throw TooManyOpenTags();
                if (open == stack.size())
                    stack.emplace_back();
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
                if (stack[open - 1].line < line)
                    reopened.emplace_back(stack[open - 1].start);
                --open;
            }
            else
                LogError("[ArabicTool]The start tag " + Utf8(stack[open - 1].start) +
                         " do not match end tag " + Utf8(tag.end) + ".\n");
        }

        // Each entry re-opens what is still open from before and closes all that is open.
        std::u16string& out = result.next();
        out.reserve(entry.size() + INIT_STRING_LENGTH);
        for (size_t k = 0; k < open; ++k)
            if (stack[k].line < line)
                out += stack[k].start;
        for (size_t k = reopened.size(); k-- > 0;)
            out += reopened[k];
        out += entry;
        for (size_t k = open; k-- > 0;)
            out += stack[k].end;
    }
    if (open != 0)
        LogError("[ArabicTool]There have " + std::to_string(open) + " tag not match.");
    entries.swap(result);
}

void ArabicTextTool::SwapTag(List& sections)
{
    std::vector<TagSt> stack;
    for (size_t s = 0; s < sections.size(); ++s)
    {
        TagSt tag;
        TagType type = TagType::TAG_TYPE_UNKNOW;
        if (!FindNextTag(sections[s], 0, tag, type))
            continue;
        if (tag.pos != 0)
        {
            LogError("[ArabicTool][SwapTag]There have tag in block.\n");
            continue;
        }
        if (type == TagType::TAG_TYPE_START)
        {
            tag.line = static_cast<int>(s);
            stack.push_back(tag);
        }
        else if (stack.empty())
            LogError("[ArabicTool][SwapTag]The end tag[" + Utf8(tag.end) +
                     "] do not have start tag.\n");
        else if (stack.back().end == tag.end)
        {
            std::swap(sections[stack.back().line], sections[s]);
            stack.pop_back();
        }
        else
            LogError("[ArabicTool][SwapTag]The start tag " + Utf8(stack.back().start) +
                     " do not match end tag " + Utf8(tag.end) + ".\n");
    }
    if (!stack.empty())
        LogError("[ArabicTool]There have " + std::to_string(stack.size()) + " tag not match.");
}

void ArabicTextTool::ReverseBlock(std::u16string& out)
{
    std::reverse(out.begin(), out.end());
    // Numbers read left to right even inside right-to-left text: turn each digit run back.
    for (size_t i = 0; i < out.size();)
    {
        if (!IsArabicIndicDigit(out[i]))
        {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < out.size() &&
               (IsArabicIndicDigit(out[j]) ||
                ((out[j] == 0x066B || out[j] == 0x066C) && j + 1 < out.size() &&
                 IsArabicIndicDigit(out[j + 1]))))
            ++j;
        std::reverse(out.begin() + i, out.begin() + j);
        i = j;
    }
}

void ArabicTextTool::ReverseSection(std::u16string_view section, bool rtl, std::u16string& out)
{
    List& blocks = scratch().blocks;
    blocks.clear();
    GenerateBlockList(section, blocks, false, true, true);
    for (auto& block : blocks)
        if (HasArabicChar(block))
            ReverseBlock(block);
    out.clear();
    JoinInto(blocks, rtl, out);
}

std::u16string ArabicTextTool::DealSpacialLine(std::u16string_view line)
{
    std::u16string out;
    DealSpacialLine(line, out);
    return out;
}

void ArabicTextTool::DealSpacialLine(std::u16string_view line, std::u16string& out)
{
    size_t trimmed = line.size();
    while (trimmed > 0 && charclass::IsWhiteSpace(line[trimmed - 1]))
        --trimmed;
    if (trimmed < 2 || line[trimmed - 1] != u'.')
    {
        out.append(line);
        return;
    }

    size_t digitsStart = trimmed - 1; // the number directly in front of the '.'
    bool afterSpace = false;
    size_t i = trimmed - 1;
    bool ended = false;
    while (i-- > 0)
    {
        const char16_t c = line[i];
        if (IsDigit(c))
        {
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
    if (!ended || digitsStart == trimmed - 1 || !IsArabicChar(line[i]))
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

std::u16string ArabicTextTool::Reverse(std::u16string_view text, const std::vector<int>& lineinfo,
                                       bool rtl)
{
    if (text.empty() || lineinfo.empty())
        return {};

    Scratch& scratch = ArabicTextTool::scratch();
    List& lines = scratch.lines;
    lines.clear();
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
            len = left;
        }
        std::u16string_view line = text.substr(pos, len);
        pos += len;
        // The line break is the separator below; keeping it too would double it.
        if (!line.empty() && line.back() == u'\n')
            line.remove_suffix(1);
        lines.emplace_back(line);
    }

    try
    {
        PreDealTag(lines);
    }
    catch (const TooManyOpenTags&)
    {
        throw;
    }
    catch (const std::exception&)
    {
        LogError("[ArabicTool]PreDealTag exception.\n");
    }

    std::u16string result;
    result.reserve(text.size() + lines.size() + INIT_STRING_LENGTH);
    List& sections = scratch.sections;
    List& nodes = scratch.nodes;
    List& sentences = scratch.sentences;
    List& pieces = scratch.pieces;
    List& parts = scratch.parts;
    for (size_t l = 0; l < lines.size(); ++l)
    {
        sections.clear();
        nodes.clear();
        sentences.clear();
        GenerateSectionList(lines[l], sections);
        GenerateNodeList(sections, nodes);
        GenerateSentenceListByNodeList(nodes, sentences);
        try
        {
            PreDealTag(sentences);
        }
        catch (const TooManyOpenTags&)
        {
            throw;
        }
        catch (const std::exception&)
        {
            LogError("[ArabicTool]PreDealTag exception when for sentence list.\n");
        }

        pieces.clear();
        bool afterArabic = false;
        for (const auto& sentence : sentences)
        {
            if (HasArabicChar(sentence))
            {
                parts.clear();
                GenerateSectionList(sentence, parts);
                if (rtl)
                {
                    try
                    {
                        SwapTag(parts);
                    }
                    catch (const std::exception&)
                    {
                        LogError("[ArabicTool]SwapTag exception when for sentence list.\n");
                    }
                }
                for (auto& part : parts)
                {
                    ReverseSection(part, rtl, scratch.part);
                    part.swap(scratch.part);
                }
                JoinInto(parts, rtl, pieces.next());
                afterArabic = true;
                continue;
            }
            if (rtl && afterArabic)
            {
                // A left-to-right stretch between right-to-left ones: its edge white space
                // changes sides and a closing '.' or '!' goes to its front.
                size_t b = 0, e = sentence.size();
                while (b < e && charclass::IsWhiteSpace(sentence[b]))
                    ++b;
                while (e > b && charclass::IsWhiteSpace(sentence[e - 1]))
                    --e;
                std::u16string_view view(sentence);
                std::u16string_view core = view.substr(b, e - b);
                std::u16string& piece = pieces.next();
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
                pieces.emplace_back(sentence);
            afterArabic = false;
        }
        if (l > 0)
            result += u'\n';
        scratch.line.clear();
        JoinInto(pieces, rtl, scratch.line);
        DealSpacialLine(scratch.line, result);
    }
    return result;
}

std::u16string ArabicTextTool::Convert(std::u16string_view text)
{
    if (!HasArabicChar(text))
        return std::u16string(text);
    List& blocks = scratch().blocks;
    blocks.clear();
    GenerateBlockList(text, blocks, false, false, false);
    std::u16string out;
    out.reserve(text.size());
    for (const auto& block : blocks)
        if (HasArabicChar(block))
            out += ArabicFixer::Fix(block, true, false, false);
        else
            out += block;
    return out;
}

} // namespace tessary
