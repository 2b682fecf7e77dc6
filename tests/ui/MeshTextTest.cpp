// Mesh text: link tags taken out of the drawn text, character rectangles on the text grid,
// and the link under a screen point (overlay and camera canvases, wrapped and cut lines).
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "render/Camera.h"
#include "ui/MeshText.h"

using namespace engine;
using uitest::CanvasWorld;
using uitest::RectOf;

namespace {

struct Link
{
    std::string id;
    int first, length;
    friend bool operator==(const Link&, const Link&) = default;
};

std::vector<Link> LinksOf(MeshText& m)
{
    std::vector<Link> out;
    for (auto& l : m.links())
        out.push_back({l.id, l.firstCharacter, l.length});
    return out;
}

} // namespace

TEST(MeshTextTest, LinkTagsLeaveTheDrawnText)
{
    struct Case
    {
        const char* text;
        std::u16string drawn;
        std::vector<Link> links;
    } cases[] = {
        {"a<link=\"x\">bc</link>d", u"abcd", {{"x", 1, 2}}},
        {"<link=y>ab", u"ab", {{"y", 0, 2}}},                          // open to the end
        {"<link=\"p\">a<link=\"q\">b</link>c", u"abc", {{"p", 0, 1}, {"q", 1, 1}}}, // a new one closes
        {"</link>z", u"z", {}},                                        // stray close
        {"<link=\"\">e</link>", u"e", {{"", 0, 1}}},                   // empty id kept
        {"<link=\"bad>q", u"<link=\"bad>q", {}},                       // no closing quote: text
        {"<link=a b<link=c>d", u"<link=a bd", {{"c", 9, 1}}},          // '<' inside: text
        {"<b>x</b><link=id>y</link>", u"<b>x</b>y", {{"id", 8, 1}}},   // other tags stay
        {"\xC3\xA9<link=1>\xF0\x9F\x98\x80</link>", u"\u00E9\U0001F600", {{"1", 1, 2}}},
        {"\xFF\xC3", u"\uFFFD\uFFFD", {}},                             // ill-formed bytes
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CanvasWorld w;
        auto m = w.Rect("t", {0, 0}, {200, 100})->AddComponent<MeshText>();
        m->set_text(c.text);
        EXPECT_EQ(m->drawnText(), c.drawn);
        EXPECT_EQ(LinksOf(*m), c.links);
    }
}

TEST(MeshTextTest, LinkUnderAScreenPoint)
{
    CanvasWorld w; // 1000 x 800 overlay: the rectangle's local (0, 0) is screen (500, 400)
    auto m = w.Rect("t", {0, 0}, {200, 100})->AddComponent<MeshText>();
    m->set_fontSize(20);
    // 10 characters a line: "ab " + "cd" linked, then a wrapped second line with link "w".
    m->set_text("ab <link=k>cd</link>zzzz <link=\"w\">wwww</link>");
    ASSERT_EQ(m->lineCount(), 2);
    struct Probe
    {
        Vector2 local;
        int link;
    } probes[] = {
        {{-30, 40}, 0},   // 'c' (x -40..-20 on the first line, y 30..50)
        {{-10, 31}, 0},   // 'd'
        {{-70, 40}, -1},  // 'a'
        {{-90, 20}, 1},   // first 'w', second line
        {{-10, 20}, -1},  // past the end of the second line
        {{-30, -40}, -1}, // below the text
    };
    for (auto& p : probes)
        EXPECT_EQ(m->FindIntersectingLink({500 + p.local.x, 400 + p.local.y, 0}, nullptr), p.link)
            << p.local.x << "," << p.local.y;
    ASSERT_EQ(m->links()[0].characterRects.size(), 2u);
    EXPECT_EQ(m->links()[0].characterRects[0], (Rect{-40, 30, 20, 20}));

    // Centred, the first line (10 characters, 200 wide) keeps its place; the second (4) moves.
    m->set_alignment(TextAnchor::UpperCenter);
    EXPECT_EQ(m->links()[1].characterRects[0].x, -40);
    // Too low for a second line: its link has no characters left.
    RectOf(m->gameObjectPtr())->set_sizeDelta({200, 30});
    EXPECT_EQ(m->lineCount(), 1);
    EXPECT_TRUE(m->links()[1].characterRects.empty());
    EXPECT_EQ(m->FindIntersectingLink({500 - 30, 400 + 5, 0}, nullptr), 0) << "the first line, re-laid";
}

TEST(MeshTextTest, LinkThroughACameraCanvasAndDrawnQuads)
{
    CanvasWorld w;
    auto cam = GameObject::Create("cam")->AddComponent<Camera>();
    w.canvas->set_renderMode(RenderMode::ScreenSpaceCamera);
    w.canvas->set_worldCamera(cam);
    auto go = w.Rect("t", {100, 50}, {300, 60});
    go->transform()->set_localEulerAngles({0, 0, 20});
    auto m = go->AddComponent<MeshText>();
    m->set_fontSize(30);
    m->set_text("x <link=go>yy</link>");
    const Rect r = m->links()[0].characterRects[1];
    Vector3 s = cam->WorldToScreenPoint(go->transform()->TransformPoint({r.x + 15, r.y + 15, 0}));
    EXPECT_EQ(m->FindIntersectingLink(s, cam.get()), 0);
    s = cam->WorldToScreenPoint(go->transform()->TransformPoint({r.x + 45, r.y + 15, 0}));
    EXPECT_EQ(m->FindIntersectingLink(s, cam.get()), -1);
    w.engine.Step(0.1f);
    EXPECT_EQ(m->canvasRenderer()->mesh().vertices.size(), 12u) << "x, y, y: spaces draw nothing";
}
