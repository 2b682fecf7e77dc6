#pragma once
// The canvas UI text component, headless: it holds the text that a renderer would draw and
// its authored generation settings, and lays text out through TextGenerator.
//
// Changing the text or a setting that affects geometry requests a rebuild; the headless
// engine only counts the requests. Main thread only.
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "ui/TextGenerator.h"

namespace engine {

class Text : public Component
{
public:
    // The drawn text.
    virtual const std::u16string& text() const { return m_Text; }
    virtual void set_text(std::u16string value);

    int fontSize() const { return m_fontSize; }
    void set_fontSize(int size);
    FontStyle fontStyle() const { return m_fontStyle; }
    void set_fontStyle(FontStyle style);
    float lineSpacing() const { return m_lineSpacing; }
    void set_lineSpacing(float spacing);
    bool supportRichText() const { return m_richText; }
    void set_supportRichText(bool on);
    TextAnchor alignment() const { return m_alignment; }
    void set_alignment(TextAnchor anchor);
    HorizontalWrapMode horizontalOverflow() const { return m_horizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode mode);

    // Size of the component's layout rectangle. The headless engine has no layout pass,
    // so whoever places the component sets it.
    Vector2 rectSize() const { return m_rectSize; }
    void set_rectSize(Vector2 size);

    // The settings a generator needs to lay this text out in `extents`.
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const;

    void SetAllDirty() { ++m_rebuildRequests; }
    int rebuildRequests() const { return m_rebuildRequests; }

protected:
    std::u16string m_Text;

private:
    int m_fontSize = 14;
    FontStyle m_fontStyle = FontStyle::Normal;
    float m_lineSpacing = 1.0f;
    bool m_richText = true;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;
    Vector2 m_rectSize{100, 100};
    int m_rebuildRequests = 0;
};

} // namespace engine
