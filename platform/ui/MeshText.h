#pragma once
// The mesh-text component: a graphic on a layout rectangle that lays its rich text out on
// the TextGenerator grid (every character one font size wide, lines fontSize * lineSpacing
// apart, wrapped to the rectangle's width, lines past its height dropped) and draws one quad
// per visible character. Scenes author it as type "MeshText" with "text", "fontSize",
// "lineSpacing", "alignment" (a TextAnchor number) and "wordWrapping".
//
// Link tags `<link="id">` / `<link=id>` ... `</link>` are taken out of the drawn text; each
// link keeps its id and the local rectangles of its laid-out characters. A link opened while
// another is open closes that one; one left open runs to the end; a stray `</link>` is
// dropped; a tag that does not parse stays as text. The text is UTF-8 (ill-formed bytes
// read as U+FFFD); indices count UTF-16 code units of the drawn text.
//
// The layout is made on demand and kept until the text, a setting or the rectangle's size
// changes. Main thread only.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "ui/Graphic.h"
#include "ui/TextGenerator.h"

namespace engine {

class Camera;

struct MeshTextLink
{
    std::string id;            // UTF-8, may be empty
    int firstCharacter = 0;    // code unit index in the drawn text
    int length = 0;            // code units
    std::vector<Rect> characterRects; // local to the rectangle, laid-out characters only
};

class MeshText : public MaskableGraphic
{
public:
    MeshText() = default;

    // The source text, UTF-8, rich-text tags included.
    const std::string& text() const { return m_text; }
    void set_text(std::string value);
    int fontSize() const { return m_fontSize; }
    void set_fontSize(int size);
    float lineSpacing() const { return m_lineSpacing; }
    void set_lineSpacing(float spacing);
    TextAnchor alignment() const { return m_alignment; }
    void set_alignment(TextAnchor a);
    bool wordWrapping() const { return m_wrap; }
    void set_wordWrapping(bool on);

    // The text without link tags (other rich-text tags stay, as the generator skips them).
    const std::u16string& drawnText();
    const std::vector<MeshTextLink>& links();
    int lineCount();
    // The rectangles of every laid-out visible character, in drawn-text order.
    const std::vector<Rect>& characterRects();

    // The link whose characters hold the screen point, seen through `camera` (none: pixels
    // as world units) on the rectangle's plane; its index in links(), or -1.
    int FindIntersectingLink(Vector3 screenPoint, const Camera* camera);

    void OnRectTransformDimensionsChange() override;
    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<MeshText>(new MeshText(*this));
    }

protected:
    MeshText(const MeshText& o);
    void OnPopulateMesh(VertexBuilder& vb) override;

private:
    void changed();
    void layout();

    std::string m_text;
    int m_fontSize = 36;
    float m_lineSpacing = 1.0f;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_wrap = true;

    bool m_parsed = false, m_laidOut = false;
    Vector2 m_laidOutSize{-1, -1};
    std::u16string m_drawn;
    std::vector<MeshTextLink> m_links;
    std::vector<Rect> m_charRects;
    std::vector<int> m_charIndex; // drawn-text index of each rect
    int m_lines = 0;
};

} // namespace engine
