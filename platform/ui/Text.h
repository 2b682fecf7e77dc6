#pragma once
// The canvas UI text component, a graphic: it holds the text that a renderer would draw and
// its authored generation settings, and lays text out through TextGenerator.
//
// Changing the text or a setting that affects geometry requests a rebuild (counted in
// rebuildRequests). Main thread only.
#include <string>

#include "engine/Math.h"
#include "ui/Graphic.h"
#include "ui/TextGenerator.h"

namespace engine {

class Text : public MaskableGraphic
{
public:
    Text() = default;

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

    // Size of the component's layout rectangle (its size delta is set to match; without a
    // layout rectangle the size is kept here).
    Vector2 rectSize() const;
    void set_rectSize(Vector2 size);

    // The settings a generator needs to lay this text out in `extents`.
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const;

    void SetAllDirty() override;
    void Awake() override;
    int rebuildRequests() const { return m_rebuildRequests; }

    std::shared_ptr<Component> Clone() const override { return std::shared_ptr<Text>(new Text(*this)); }

protected:
    Text(const Text&) = default;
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
    bool m_rectSizeSet = false; // set before a layout rectangle was there
    int m_rebuildRequests = 0;
};

} // namespace engine
