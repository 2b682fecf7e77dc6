/*
 * Turns UTF-8 text with link tags into square character cells, per-link hit rectangles and a quad
 * mesh. layout() does the work in two cached stages: parsing, which depends only on the text, and
 * placing, which also depends on the settings and the rectangle. Setters only clear flags and
 * dirty the vertices; the getters that return layout results, the link search and the mesh builder
 * each call layout() first, so they see current data. Placing takes line starts from TextGenerator
 * and computes the cell positions itself.
 */
#include "ui/MeshText.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "ui/LayoutRect.h"
#include "ui/RectUtility.h"

namespace engine {

namespace {

// One code point from `s` at `i` (advanced past it); an ill-formed sequence gives U+FFFD
// and consumes its first byte only.
char32_t DecodeUtf8(std::string_view s, size_t& i)
{
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80)
    {
        ++i;
        return b0;
    }
    // Bytes 0x80 to 0xC1 get length 0: they are continuation bytes, or leads that could only begin
    // an overlong two-byte form.
    int len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
    if (b0 > 0xF4 || len == 0 || i + len > s.size())
    {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits. C3 A9 gives 3, then (3 << 6) | 0x29 = U+00E9.
    char32_t cp = b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k)
    {
        const auto b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80)
        {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses values written in more bytes than they need, such as E0 80 80 for 0. Two-byte forms
    // need no test because leads C0 and C1 were refused above.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000)
        out.push_back(static_cast<char16_t>(cp));
    else
    {
        // U+1F600 leaves 0xF600, which splits into D83D and DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool Holds(const Rect& r, Vector2 p)
{
    // Edges count as inside, so a point between two touching cells is in both.
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

} // namespace

MeshText::MeshText(const MeshText& o) = default;

// Leaves m_parsed alone: a new size or alignment moves the cells but not the links' text ranges.
// Only set_text asks for a new parse.
void MeshText::changed()
{
    m_laidOut = false;
    SetVerticesDirty();
}

void MeshText::set_text(std::string value)
{
    if (value == m_text)
        return;
    m_text = std::move(value);
    m_parsed = false;
    changed();
}

void MeshText::set_fontSize(int size)
{
    if (size != m_fontSize)
    {
        m_fontSize = size;
        changed();
    }
}

void MeshText::set_lineSpacing(float spacing)
{
    if (spacing != m_lineSpacing)
    {
        m_lineSpacing = spacing;
        changed();
    }
}

void MeshText::set_alignment(TextAnchor a)
{
    if (a != m_alignment)
    {
        m_alignment = a;
        changed();
    }
}

void MeshText::set_wordWrapping(bool on)
{
    if (on != m_wrap)
    {
        m_wrap = on;
        changed();
    }
}

void MeshText::OnRectTransformDimensionsChange()
{
    // Needed for a pivot change, which shifts the local rectangle without altering the size that
    // layout() compares.
    changed();
}

const std::u16string& MeshText::drawnText()
{
    layout();
    return m_drawn;
}

const std::vector<MeshTextLink>& MeshText::links()
{
    layout();
    return m_links;
}

int MeshText::lineCount()
{
    layout();
    return m_lines;
}

const std::vector<Rect>& MeshText::characterRects()
{
    layout();
    return m_charRects;
}

void MeshText::layout()
{
    const LayoutRect* r = rectTransform();
    // Without a layout rectangle the height is 0: links are still parsed, but no line fits and no
    // cell is made.
    const Rect rc = r ? r->rect() : Rect{};
    if (m_parsed && m_laidOut && m_laidOutSize == Vector2{rc.width, rc.height})
        return;

    if (!m_parsed)
    {
        m_drawn.clear();
        m_links.clear();
        const std::string_view s = m_text;
        int open = -1;
        // Fixes the open link's length from the text drawn so far. With no link open it does
        // nothing, which is how a stray closing tag vanishes.
        auto close = [&] {
            if (open >= 0)
                m_links[size_t(open)].length = int(m_drawn.size()) - m_links[size_t(open)].firstCharacter;
            open = -1;
        };
        for (size_t i = 0; i < s.size();)
        {
            if (s[i] == '<')
            {
                if (s.substr(i, 7) == "</link>")
                {
                    close();
                    i += 7;
                    continue;
                }
                if (s.substr(i, 6) == "<link=")
                {
                    // Both scans stop at the next '<', so many unfinished tags stay linear.
                    const size_t j = i + 6;
                    // end stays npos unless the whole tag is well formed. In <link="a"> j is 6,
                    // the closing quote is at 8 and end is 10; the id is the text between the
                    // quotes.
                    size_t end = std::string_view::npos, idFrom = j, idTo = j;
                    if (j < s.size() && s[j] == '"')
                    {
                        const size_t k = s.find_first_of("\"<>", j + 1);
                        if (k != std::string_view::npos && s[k] == '"' && k + 1 < s.size() && s[k + 1] == '>')
                        {
                            idFrom = j + 1;
                            idTo = k;
                            end = k + 2;
                        }
                    }
                    else
                    {
                        const size_t k = s.find_first_of("\"<>", j);
                        if (k != std::string_view::npos && s[k] == '>')
                        {
                            idTo = k;
                            end = k + 1;
                        }
                    }
                    if (end != std::string_view::npos)
                    {
                        // Links never nest: the previous one ends where this one begins, which
                        // also keeps m_links in text order.
                        close();
                        MeshTextLink link;
                        link.id = std::string(s.substr(idFrom, idTo - idFrom));
                        link.firstCharacter = int(m_drawn.size());
                        m_links.push_back(std::move(link));
                        open = int(m_links.size()) - 1;
                        i = end;
                        continue;
                    }
                }
            }
            // A tag that did not parse loses nothing: its '<' is appended here and the scan goes
            // on with the next character.
            AppendUtf16(m_drawn, DecodeUtf8(s, i));
        }
        close();
        m_parsed = true;
    }

    m_laidOut = true;
    m_laidOutSize = {rc.width, rc.height};
    m_charRects.clear();
    m_charIndex.clear();
    for (auto& l : m_links)
        l.characterRects.clear();

    TextGenerationSettings settings;
    settings.fontSize = m_fontSize;
    settings.lineSpacing = m_lineSpacing;
    settings.richText = true;
    settings.textAnchor = m_alignment;
    settings.horizontalOverflow = m_wrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow; // truncated below, knowing each line's end
    settings.generationExtents = {rc.width, rc.height};
    TextGenerator gen;
    gen.Populate(m_drawn, settings);
    const auto& lines = gen.lines();

    // At least 1, so a font size of zero or less still gives cells with an area.
    const float fs = float(std::max(m_fontSize, 1));
    const float step = fs * m_lineSpacing;
    size_t keep = 0;
    // Counts the lines that fit whole. At height 100, size 36 and spacing 1, the lines end at 36,
    // 72 and 108, so two are kept.
    while (keep < lines.size() && float(keep) * step + fs <= rc.height)
        ++keep;
    m_lines = int(keep);
    // The last line adds its own height, not a step: two lines of 36 at spacing 1.5 take 54 + 36 =
    // 90.
    const float total = keep ? float(keep - 1) * step + fs : 0;
    const int a = static_cast<int>(m_alignment);
    // The alignment number is row * 3 + column, so 4 is the middle row, centre column.
    const int row = a / 3, col = a % 3;
    // The upper edge of the text block, with y growing upwards. For y from -50 to 50 and a total
    // of 72, the middle row gives 36, so the text spans 36 to -36.
    const float top = row == 0 ? rc.y + rc.height
                      : row == 1 ? rc.y + (rc.height + total) * 0.5f
                                 : rc.y + total;

    // A cell on the grid, spaces included: they are not drawn but still belong to a link's
    // clickable area.
    struct Laid
    {
        int index;
        Rect rect;
        bool visible;
    };
    std::vector<Laid> laid;
    std::vector<Laid> line;
    const std::u16string_view text = m_drawn;
    for (size_t k = 0; k < keep; ++k)
    {
        const size_t from = size_t(lines[k].startCharIdx);
        // The end comes from the next line even if that one was dropped, so the last kept line
        // does not take in its characters.
        const size_t to = k + 1 < lines.size() ? size_t(lines[k + 1].startCharIdx) : text.size();
        line.clear();
        for (size_t i = from; i < to && i < text.size();)
        {
            // Other rich-text tags take no column, yet their code units still count in the index,
            // as they do in the links' ranges.
            if (const size_t tag = RichTextTagLength(text, i))
            {
                i += tag;
                continue;
            }
            const char16_t c = text[i];
            // A surrogate pair shares one cell; a lone surrogate gets its own.
            const size_t units = IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1]) ? 2 : 1;
            if (c != u'\n')
                line.push_back({int(i), {}, c != u' '});
            i += units;
        }
        const float width = float(line.size()) * fs;
        // Three cells of 36 are 108 wide; centred in x from -100 to 100 they start at -100 + 46 =
        // -54.
        const float x0 = col == 0 ? rc.x : col == 1 ? rc.x + (rc.width - width) * 0.5f : rc.x + rc.width - width;
        const float y = top - float(k) * step - fs;
        for (size_t c = 0; c < line.size(); ++c)
        {
            line[c].rect = {x0 + float(c) * fs, y, fs, fs};
            laid.push_back(line[c]);
        }
    }
    for (const Laid& l : laid)
        if (l.visible)
        {
            m_charRects.push_back(l.rect);
            m_charIndex.push_back(l.index);
        }
    // Links and laid characters both run in text order.
    size_t at = 0;
    // at only moves forward, because no link starts before the previous one. An empty link
    // collects no rectangles.
    for (auto& link : m_links)
    {
        while (at < laid.size() && laid[at].index < link.firstCharacter)
            ++at;
        for (size_t q = at; q < laid.size() && laid[q].index < link.firstCharacter + link.length; ++q)
            link.characterRects.push_back(laid[q].rect);
    }
}

int MeshText::FindIntersectingLink(Vector3 screenPoint, const Camera* camera)
{
    const LayoutRect* r = rectTransform();
    if (!r)
        return -1;
    // Runs before the link test because m_links may still be unparsed or belong to the previous
    // text.
    layout();
    if (m_links.empty())
        return -1;
    Vector2 local;
    if (!RectUtility::ScreenPointToLocalPointInRectangle(*r, {screenPoint.x, screenPoint.y}, camera, local))
        return -1;
    // The first match wins, so on an edge shared by two links the lower index is returned.
    for (size_t i = 0; i < m_links.size(); ++i)
        for (const Rect& c : m_links[i].characterRects)
            if (Holds(c, local))
                return int(i);
    return -1;
}

void MeshText::OnPopulateMesh(VertexBuilder& vb)
{
    vb.Clear();
    layout();
    const Color32 c = Color32::From(m_color);
    for (const Rect& q : m_charRects)
    {
        // Indices are absolute in the builder, so each quad's triangles start from its own first
        // vertex.
        const int base = vb.currentVertCount();
        vb.AddVert({q.x, q.y, 0}, c, {0, 0, 0, 0});
        vb.AddVert({q.x, q.y + q.height, 0}, c, {0, 1, 0, 0});
        vb.AddVert({q.x + q.width, q.y + q.height, 0}, c, {1, 1, 0, 0});
        vb.AddVert({q.x + q.width, q.y, 0}, c, {1, 0, 0, 0});
        vb.AddTriangle(base, base + 1, base + 2);
        vb.AddTriangle(base + 2, base + 3, base);
    }
}

} // namespace engine
