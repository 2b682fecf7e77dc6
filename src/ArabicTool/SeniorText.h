#pragma once
// A UI text component that shows Arabic correctly with the left-to-right text renderer:
// an Arabic text is shaped, wrapped by the text generator at the component's size to learn
// where each rendered line begins, and reordered line by line into visual order; the
// reordered lines, joined by "\n", are what the component draws. Other texts are drawn as
// given. Main thread only.
#include <string>
#include <string_view>

#include "ui/Text.h"

namespace tessary {

class SeniorText : public engine::Text
{
public:
    // Get (inherited): the shown text, after processing.
    // Set: skipped when equal to the last assigned text; otherwise remembered and shown
    // as SetArabText(value, 0, 0) does.
    void set_text(std::u16string value) override;

    // As the setter, laid out at `width` x `height` when both are positive, else at the
    // component's rectangle.
    void SetText(std::u16string_view str, float width, float height);
    // Shows `str` processed, without comparing it with or recording it as the last one.
    void SetArabText(std::u16string_view str, float width, float height);
    // Shows `str` as it is; the last assigned text stays remembered.
    void SetRawText(std::u16string_view str);
    // The last text given to the setter or SetText, unprocessed.
    const std::u16string& GetOrignalText() const { return m_orgText; }

private:
    void DoSetArabText(std::u16string_view str, float width, float height);

    std::u16string m_orgText;
};

} // namespace tessary
