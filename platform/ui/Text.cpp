/*
 * Keeps a text with its layout settings and asks for a rebuild when one of them changes. The
 * setters compare through Assign and pass a real change to SetAllDirty, which counts the request
 * before handing it to the graphic base. The size belongs to the layout rectangle when there is
 * one and to m_rectSize otherwise; Awake carries a size that was set early over to the rectangle.
 */
#include "ui/Text.h"

#include "ui/LayoutRect.h"

namespace engine {

namespace {

// Reports whether the value differed, so that setting an equal value again costs no rebuild.
template <typename T>
bool Assign(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

void Text::set_text(std::u16string value)
{
    if (Assign(m_Text, std::move(value)))
        SetAllDirty();
}

void Text::set_fontSize(int size)
{
    if (Assign(m_fontSize, size))
        SetAllDirty();
}

void Text::set_fontStyle(FontStyle style)
{
    if (Assign(m_fontStyle, style))
        SetAllDirty();
}

void Text::set_lineSpacing(float spacing)
{
    if (Assign(m_lineSpacing, spacing))
        SetAllDirty();
}

void Text::set_supportRichText(bool on)
{
    if (Assign(m_richText, on))
        SetAllDirty();
}

void Text::set_alignment(TextAnchor anchor)
{
    if (Assign(m_alignment, anchor))
        SetAllDirty();
}

void Text::set_horizontalOverflow(HorizontalWrapMode mode)
{
    if (Assign(m_horizontalOverflow, mode))
        SetAllDirty();
}

void Text::set_verticalOverflow(VerticalWrapMode mode)
{
    if (Assign(m_verticalOverflow, mode))
        SetAllDirty();
}

void Text::SetAllDirty()
{
    ++m_rebuildRequests;
    Graphic::SetAllDirty();
}

Vector2 Text::rectSize() const
{
    if (auto* r = rectTransform())
    {
        Rect rc = r->rect();
        return {rc.width, rc.height};
    }
    return m_rectSize;
}

void Text::set_rectSize(Vector2 size)
{
    if (auto* r = rectTransform())
    {
        if (rectSize() == size)
            return;
        Rect rc = r->rect();
        Vector2 sd = r->sizeDelta();
        // Shifts the size delta by the missing amount, because delta and size can differ: at width
        // 300 with delta -20, asking for 350 gives -20 + 350 - 300 = 30.
        r->set_sizeDelta({sd.x + size.x - rc.width, sd.y + size.y - rc.height});
        m_rectSize = size;
        SetAllDirty();
        return;
    }
    m_rectSizeSet = true;
    if (Assign(m_rectSize, size))
        SetAllDirty();
}

void Text::Awake()
{
    if (m_rectSizeSet)
    {
        // Cleared first, because set_rectSize raises the flag again if there is still no layout
        // rectangle.
        m_rectSizeSet = false;
        set_rectSize(m_rectSize);
    }
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const
{
    TextGenerationSettings s;
    s.fontSize = m_fontSize;
    s.fontStyle = m_fontStyle;
    s.lineSpacing = m_lineSpacing;
    s.richText = m_richText;
    s.textAnchor = m_alignment;
    s.horizontalOverflow = m_horizontalOverflow;
    s.verticalOverflow = m_verticalOverflow;
    s.generationExtents = extents;
    return s;
}

} // namespace engine
