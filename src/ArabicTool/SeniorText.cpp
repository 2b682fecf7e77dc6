/*
 * Lays out an Arabic text in two passes: the shaped text, still in logical order, is wrapped to
 * find its line lengths, then each line is reordered and the result goes to the base component.
 * Assignments run through SetText, which drops repeats, and SetArabText, which sends texts without
 * Arabic characters straight to the base.
 */
#include "ArabicTool/SeniorText.h"

#include <algorithm>
#include <vector>

#include "ArabicTool/ArabicTextTool.h"
#include "engine/Log.h"

namespace tessary {

void SeniorText::set_text(std::u16string value)
{
    SetText(value, 0, 0);
}

void SeniorText::SetText(std::u16string_view str, float width, float height)
{
    // Only the text is compared, so the same text with a new width or height returns here without
    // a new layout.
    if (str == m_orgText)
        return;
    m_orgText = str;
    SetArabText(str, width, height);
}

void SeniorText::SetArabText(std::u16string_view str, float width, float height)
{
    if (ArabicTextTool::HasArabicChar(str))
        DoSetArabText(str, width, height);
    else
        Text::set_text(std::u16string(str));
}

void SeniorText::SetRawText(std::u16string_view str) { Text::set_text(std::u16string(str)); }

void SeniorText::DoSetArabText(std::u16string_view str, float width, float height)
{
    const std::u16string shaped = ArabicTextTool::Convert(str);

    set_horizontalOverflow(engine::HorizontalWrapMode::Wrap);
    const engine::VerticalWrapMode vertical = verticalOverflow();
    // Lifted for measuring only; the saved mode is put back below.
    set_verticalOverflow(engine::VerticalWrapMode::Overflow);

    // Both sizes must be positive: 200 x 0 takes both from the rectangle, and so does a NaN.
    if (!(width > 0 && height > 0))
    {
        const engine::Vector2 rect = rectSize();
        width = rect.x;
        height = rect.y;
        if (width == 0 && height == 0)
            engine::Debug::LogError("[ArabicTool]Text rect is zero.");
    }

    engine::TextGenerator generator(static_cast<int>(shaped.size()));
    generator.Populate(shaped, GetGenerationSettings({width, height}));

    // Line lengths from the line starts; a start outside the text counts as its end.
    const int total = static_cast<int>(shaped.size());
    const auto& lines = generator.lines();
    std::vector<int> lengths;
    lengths.reserve(lines.size());
    for (size_t k = 0; k < lines.size(); ++k)
    {
        const int start = std::clamp(lines[k].startCharIdx, 0, total);
        int length = total - start;
        if (k + 1 < lines.size())
        {
            const int next = std::clamp(lines[k + 1].startCharIdx, 0, total);
            // With 10 code units, starts 0, 4, 8 give lengths 4, 4, 2. When the next start lies
            // before this one, the length runs to the end of the text.
            if (next - start >= 0)
                length = next - start;
        }
        lengths.push_back(length);
    }

    // The reordered text carries its own line breaks and must not be wrapped again.
    set_horizontalOverflow(engine::HorizontalWrapMode::Overflow);
    set_verticalOverflow(vertical);

    Text::set_text(ArabicTextTool::Reverse(shaped, lengths, true));
}

} // namespace tessary
