// Safe-area nodes and screen adaptation: insets converted by the scene scale that the first
// start node sets, edges and listed objects moved and restored, canvas children shifted by
// anchor, the narrow-screen rescale with its tween sequences switched off, and the one-shot
// adaptations.
#include "../scripthost/HostEnv.h"
#include "Framework/UI/MultiImageButton.h"
#include "Framework/UI/PolygonButton.h"
#include "Framework/UI/UILink.h"
#include "Framework/UI/UINestedScrollRect.h"
#include "Framework/UI/UIPointerListener.h"
#include "Framework/UI/UISafeAreaNode.h"
#include "engine/SceneManager.h"
#include "physics2d/Physics2D.h"
#include "ui/MeshText.h"
#include "ui/UITypes.h"
#include "Framework/Utils/NativeConfigManager.h"
#include "Utils/UIAnim.h"
#include "engine/Screen.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"

using namespace engine;
using tessary::NativeConfigManager;
using tessary::UIAdaptation;
using tessary::UIAutoChangeMatchModel;
using tessary::UIBGAutoChangeScale;
using tessary::UIChangeToSafeAreaNode;
using tessary::UISafeAreaNode;

namespace {

// Compares each axis on its own with non-fatal checks, so one wrong vector reports both x and y
// under the same label. The 1e-3 tolerance absorbs float rounding from the pixel-to-unit
// divisions.
void Near(Vector2 a, Vector2 b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

class SafeAreaTest : public hosttest::HostEnv
{
protected:
    void SetUp() override
    {
        HostEnv::SetUp();
        // The scene scale sits in a singleton and is set only once, so a value left by one test
        // would decide the conversions of the next.
        NativeConfigManager::ResetForTests();
    }
    void TearDown() override
    {
        NativeConfigManager::ResetForTests();
        HostEnv::TearDown();
    }

    // Packs the scripts (with `config` as the entry script's configuration table) and sets a
    // screen of w x h with a canvas of scale factor 2 over it.
    void World(int w, int h, const std::string& config = "")
    {
        // The entry script has to be written before Pack so that the pack contains it; an empty
        // `config` writes none here.
        if (!config.empty())
            Script("Main.lua", config);
        Pack();
        Screen::SetSize(w, h);
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        // At factor 2 the root measures half the screen in each direction, so a pixel inset
        // becomes half as many units: 80 px turns into 40.
        canvas->set_scaleFactor(2);
    }
    LayoutRect* Root() const { return canvasObject->transform()->asLayoutRect(); }
    // Insets in pixels: bottom, top.
    static void Insets(float bottom, float top)
    {
        // The area is given as x, y, width, height with y counted from the bottom, so the top
        // inset shows only in the height: 40 and 80 on a 2400 px screen give y 40 and height 2280.
        // The screen size is read here, so call this after World.
        Screen::SetSafeArea({0, bottom, float(Screen::width()), float(Screen::height()) - bottom - top});
    }
    static LayoutRect* RectOf(const std::shared_ptr<GameObject>& go) { return go->transform()->asLayoutRect(); }
    static std::shared_ptr<LayoutRect> Ptr(LayoutRect* r)
    {
        // shared_from_this yields a pointer to a base type, hence the cast; the result shares
        // ownership with the existing owner instead of starting a second count.
        return std::static_pointer_cast<LayoutRect>(r->shared_from_this());
    }
    // A rectangle under `parent`; `stretch` fills it, else centred with `size`.
    std::shared_ptr<GameObject> Rect(const std::string& name, Transform* parent, bool stretch, Vector2 size = {},
        bool active = true)
    {
        auto go = GameObject::Create(name);
        // The state is set before any component is added, so an object made with `active` false
        // does not wake its components until the test has filled their fields.
        go->SetActive(active);
        // The LayoutRect must be in place before RectOf is used, because that reads the object's
        // transform as one.
        go->AddComponent<LayoutRect>();
        go->transform()->SetParent(parent, false);
        auto* r = RectOf(go);
        if (stretch)
        {
            r->set_anchorMin({0, 0});
            r->set_anchorMax({1, 1});
            // With the anchors on the parent's corners, a zero sizeDelta makes the rectangle
            // exactly as large as the parent, and both offsets start at zero.
            r->set_sizeDelta({0, 0});
        }
        else
            r->set_sizeDelta(size);
        return go;
    }
    // Reads 0 until a start node has set the scale or a test has assigned it.
    float Scale() { return NativeConfigManager::Instance()->SceneScaleY(); }

    std::shared_ptr<GameObject> canvasObject;
    std::shared_ptr<Canvas> canvas;
};

} // namespace

TEST_F(SafeAreaTest, NodeMovesItsEdgesAndStretchesListedObjectsThenRestoresThem)
{
    World(1080, 2400); // root 540 x 1200 units
    // Created inactive because the node saves the listed objects' values when it wakes; on an
    // active object it would wake before the lists below are assigned.
    auto nodeObject = Rect("node", Root(), true, {}, false);
    auto topObject = Rect("top", Root(), false, {200, 100});
    RectOf(topObject)->set_localPosition({0, 500, 0});
    auto bottomObject = Rect("bottom", Root(), false, {200, 60});
    RectOf(bottomObject)->set_localPosition({0, -500, 0});
    auto node = nodeObject->AddComponent<UISafeAreaNode>();
    // The manager was reset in SetUp, so without a start node there would be no scale and the
    // insets would not be applied.
    node->isStart = true;
    node->topObjectList = {Ptr(RectOf(topObject))};
    node->bottomObjectList = {Ptr(RectOf(bottomObject))};
    nodeObject->SetActive(true); // creation with the lists set
    // Each saved entry pairs the object's height with its local y, here 100 and 500.
    EXPECT_EQ(node->initPosTop, (std::vector<Vector2>{{100, 500}}));

    Insets(40, 80);
    Step();
    EXPECT_EQ(Scale(), 2.0f) << "2400 px over 1200 units";
    LayoutRect* r = RectOf(nodeObject);
    Near(r->offsetMax(), {0, -40}, "top edge down by 80 px");
    Near(r->offsetMin(), {0, 20}, "bottom edge up by 40 px");
    // The 40 units of top inset are added to both values: height 100 + 40 = 140 and y 500 + 40 =
    // 540. The bottom object grows by 20 and moves the other way, from -500 to -520.
    EXPECT_NEAR(RectOf(topObject)->sizeDelta().y, 140, 1e-3);
    EXPECT_NEAR(RectOf(topObject)->localPosition().y, 540, 1e-3);
    EXPECT_NEAR(RectOf(bottomObject)->sizeDelta().y, 80, 1e-3);
    EXPECT_NEAR(RectOf(bottomObject)->localPosition().y, -520, 1e-3);

    Insets(10, 20); // a change in between does not accumulate
    Step();
    // Worked out from the saved height: 100 + 20 / 2 = 110. Adding to the current 140 would give
    // 150.
    EXPECT_NEAR(RectOf(topObject)->sizeDelta().y, 110, 1e-3);
    Insets(0, 0);
    Step();
    Near(r->offsetMax(), {0, 0}, "top edge back");
    Near(r->offsetMin(), {0, 0}, "bottom edge back");
    // The saved values must survive the changes above, since every later inset is computed from
    // them.
    Near(node->initPosTop[0], {100, 500}, "saved top values back");
    EXPECT_NEAR(RectOf(topObject)->localPosition().y, 500, 1e-3);
    EXPECT_NEAR(RectOf(bottomObject)->sizeDelta().y, 60, 1e-3);
}

TEST_F(SafeAreaTest, TheFirstStartNodeSetsTheScaleAndAZeroHeightOneWaits)
{
    World(1080, 2400);
    // Height 0 offers nothing to divide the screen height by, so this node cannot provide a scale
    // although it is a start node.
    auto flat = Rect("flat", Root(), false, {100, 0});
    auto flatNode = flat->AddComponent<UISafeAreaNode>();
    flatNode->isStart = true;
    Insets(40, 80);
    Step();
    EXPECT_EQ(Scale(), 0.0f) << "no scale from a rectangle 0 high";
    Step();
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_EQ(flatNode->heightInfo(), (Vector2{0, 0})) << "nothing applied without a scale";

    auto full = Rect("full", Root(), true);
    auto first = full->AddComponent<UISafeAreaNode>();
    first->isStart = true;
    // This one would give 2400 / 600 = 4, so the expected 2 shows that the full-height node, added
    // before it, was the one to set the scale.
    auto half = Rect("half", Root(), false, {100, 600});
    auto second = half->AddComponent<UISafeAreaNode>();
    second->isStart = true;
    Step();
    EXPECT_EQ(Scale(), 2.0f) << "the first node to run its first frame";
    Near(RectOf(full)->offsetMax(), {0, -40}, "the first node applied");
    // The waiting node now has a usable height and would give 2400 / 300 = 8; the scale already
    // set must stay.
    RectOf(flat)->set_sizeDelta({100, 300});
    Step();
    EXPECT_EQ(Scale(), 2.0f) << "set once";
}

TEST_F(SafeAreaTest, ListsEditedAfterCreationAndDeadEntries)
{
    World(1080, 2400);
    // Setting the scale by hand removes the need for a start node, so this test depends only on
    // how the lists are handled.
    NativeConfigManager::Instance()->set_SceneScaleY(2);
    auto nodeObject = Rect("node", Root(), true, {}, false);
    auto a = Rect("a", Root(), false, {10, 100});
    auto b = Rect("b", Root(), false, {10, 100});
    auto late = Rect("late", Root(), false, {10, 100});
    auto node = nodeObject->AddComponent<UISafeAreaNode>();
    // Saved values are matched to objects by index, so the null in the middle must hold its place
    // or the third object would lose its own slot.
    node->topObjectList = {Ptr(RectOf(a)), nullptr, Ptr(RectOf(b))};
    // Off while the node wakes, so that no bottom values are saved; it is turned on further down.
    node->isBottom = false;
    nodeObject->SetActive(true);
    EXPECT_EQ(node->initPosTop.size(), 3u) << "the empty entry keeps its slot";
    node->topObjectList.push_back(Ptr(RectOf(late))); // longer than the saved values
    node->isBottom = true;                            // nothing saved for the bottom
    // The same object is in both lists without a saved value in either: index 3 of the top list
    // lies past the 3 saved entries, and the bottom has none. One height check therefore covers
    // both cases.
    node->bottomObjectList = {Ptr(RectOf(late))};
    // Destroyed after its values were saved, which leaves a dead entry at index 0 in front of live
    // ones.
    Object::DestroyImmediate(a);
    Insets(40, 80);
    Step();
    EXPECT_NEAR(RectOf(b)->sizeDelta().y, 140, 1e-3) << "entries after the dead ones still apply";
    EXPECT_NEAR(RectOf(late)->sizeDelta().y, 100, 1e-3) << "no saved value: left alone";
    Near(RectOf(nodeObject)->offsetMin(), {0, 20}, "the bottom edge moves all the same");
}

TEST_F(SafeAreaTest, TheDebugSwitchGivesEightyPixelsBothWays)
{
    // Only this one key of this one table answers true; other lookups get the default they passed
    // in, so no other setting changes.
    World(1080, 2400, R"(
        NativeConfigManager = {}
        function NativeConfigManager:GetScriptConfigKV(name, key, default)
            if name == "debug_control" and key == "is_change_safe_arena" then return true end
            return default
        end
    )");
    auto nodeObject = Rect("node", Root(), true);
    auto node = nodeObject->AddComponent<UISafeAreaNode>();
    node->isStart = true;
    Step();
    // heightInfo is in pixels, while the edges below move in units: 80 / 2 = 40. No insets are set
    // in this test, so the 80 comes from the switch.
    EXPECT_EQ(node->heightInfo(), (Vector2{80, 80}));
    Near(RectOf(nodeObject)->offsetMax(), {0, -40}, "top");
    Near(RectOf(nodeObject)->offsetMin(), {0, 40}, "bottom");
}

TEST_F(SafeAreaTest, CanvasNodeShiftsRootChildrenByAnchor)
{
    World(1080, 2400);
    auto scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->set_uiScaleMode(ScaleMode::ScaleWithScreenSize);
    // The reference has the screen's own aspect, 540 / 1200 = 1080 / 2400 = 0.45, so the scaler
    // works out the same factor of 2 that World set.
    scaler->set_referenceResolution({540, 1200});
    auto child = [&](const char* name, float y0, float y1) {
        auto go = Rect(name, Root(), false, {100, 100});
        RectOf(go)->set_anchorMin({0.5f, y0});
        RectOf(go)->set_anchorMax({0.5f, y1});
        // The x of 7 makes a sideways shift visible: the checks compare x as well as y.
        RectOf(go)->set_anchoredPosition({7, 0});
        return go;
    };
    auto bottom = child("bottom", 0, 0);
    auto top = child("top", 1, 1);
    auto stretched = child("stretched", 0, 1);
    auto middle = child("middle", 0.5f, 0.5f);
    auto ignoring = child("ignoring", 1, 1);
    auto own = ignoring->AddComponent<UISafeAreaNode>();
    own->ignoreParent = true;
    // With both edges off, the child's own node does not move it either, so any movement could
    // only come from the canvas node.
    own->isTop = own->isBottom = false;
    auto before = [&](const std::shared_ptr<GameObject>& go) { return RectOf(go)->offsetMin(); };
    // Taken before the canvas node exists, so these are the unshifted positions that both the
    // moved and the restored states are measured against.
    const Vector2 b0 = before(bottom), t0 = before(top), s0 = before(stretched), m0 = before(middle), i0 = before(ignoring);
    auto node = canvasObject->AddComponent<UIChangeToSafeAreaNode>();
    node->isStart = true;
    // Checked before any Step, so the match value must already be set when the component is added
    // to the active canvas.
    EXPECT_EQ(scaler->matchWidthOrHeight(), 1.0f) << "at the reference aspect: fit the height";
    Insets(40, 80);
    Step();
    EXPECT_EQ(Scale(), 2.0f);
    Near(before(bottom), {b0.x, b0.y + 20}, "bottom-anchored child up by 40 px");
    // Moving only one offset would resize the child. Its 100-unit size has to be kept, so the
    // upper corner lies 100 + 20 = 120 above the old lower one.
    Near(RectOf(bottom)->offsetMax(), {b0.x + 100, b0.y + 120}, "both offsets");
    Near(before(top), {t0.x, t0.y - 40}, "top-anchored child down by 80 px");
    Near(before(stretched), s0, "stretched child kept");
    Near(before(middle), m0, "middle child kept");
    Near(before(ignoring), i0, "ignoreParent child kept");
    Insets(0, 0);
    Step();
    Near(before(bottom), b0, "back");
    Near(before(top), t0, "back");
}

TEST_F(SafeAreaTest, NarrowScreensFitTheWidthAndRescaleEverySetEntry)
{
    struct Case
    {
        // Equality with the reference counts as not narrow: 1080 / 2400 is exactly 0.45, while
        // 1080 / 2592 falls below it.
        int height;
        bool narrow;
    } cases[] = {{2400, false}, {2592, true}}; // aspect 0.45 = the reference, then 0.4167
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        World(1080, c.height);
        auto scaler = canvasObject->AddComponent<CanvasScaler>();
        scaler->set_referenceResolution({540, 1200});
        // The canvas sleeps while the lists are filled, because the node saves and rescales the
        // entries when it wakes.
        canvasObject->SetActive(false);
        auto node = canvasObject->AddComponent<UIChangeToSafeAreaNode>();
        std::vector<std::shared_ptr<GameObject>> injected, models;
        for (int i = 0; i < 11; ++i)
        {
            injected.push_back(GameObject::Create("injected"));
            // Three different factors show which axes are touched: x and y are rescaled and z has
            // to stay 3.
            injected.back()->transform()->set_localScale({1, 2, 3});
            node->injections.push_back({"i", injected.back()});
            // Each real entry is followed by an empty one, so the rescale must skip the gaps and
            // still reach the last object.
            node->injections.push_back({"empty", nullptr});
        }
        auto anim = injected[0]->AddComponent<tessary::UIAnim>();
        for (int i = 0; i < 10; ++i)
        {
            models.push_back(GameObject::Create("model"));
            models.back()->transform()->set_localScale({2, 2, 2});
            node->sceneModels.push_back({"m", models.back()});
        }
        canvasObject->SetActive(true);
        // The 11 injected objects and 10 models count; the 11 empty injections do not.
        EXPECT_EQ(node->oldItemScales().size(), 21u) << "21 set entries, all saved";
        const float a = 1080.0f / float(c.height), r = 0.45f;
        EXPECT_EQ(scaler->matchWidthOrHeight(), c.narrow ? 0.0f : 1.0f);
        // For the narrow case this is 0.45 / 0.4167 = 1.08, so an injected scale of 1, 2 becomes
        // 1.08, 2.16.
        const float k = c.narrow ? r / a : 1.0f;
        for (auto& go : injected)
        {
            EXPECT_NEAR(go->transform()->localScale().x, 1 * k, 1e-4);
            EXPECT_NEAR(go->transform()->localScale().y, 2 * k, 1e-4);
            EXPECT_EQ(go->transform()->localScale().z, 3.0f);
        }
        for (auto& go : models)
            EXPECT_NEAR(go->transform()->localScale().x, c.narrow ? 2 * a / r : 2.0f, 1e-4);
        EXPECT_EQ(anim->enabled(), !c.narrow) << "the injected object's tween sequence";
        // Each pass builds its own canvas and scale, so the old canvas and the singleton's state
        // are cleared before the next height.
        Object::DestroyImmediate(canvasObject);
        NativeConfigManager::ResetForTests();
    }
}

TEST_F(SafeAreaTest, OneShotAdaptations)
{
    World(1080, 2400);
    // The area starts 30 px from the left and ends at the right edge: 30 + 1050 = 1080.
    Screen::SetSafeArea({30, 0, 1050, 2400});
    auto left = Rect("left", Root(), true);
    left->AddComponent<UIAdaptation>();
    // This adaptation does not go through the scene scale: dividing by 2 would have given 15.
    Near(RectOf(left)->offsetMin(), {30, 0}, "30 px added as units");

    auto bg = Rect("bg", Root(), false, {720, 1387});
    auto fit = bg->AddComponent<UIBGAutoChangeScale>();
    // The factor is the 720 x 1387 aspect over the screen aspect: 0.5191 / 0.45 = 1.1536.
    const float k = (720.0f / 1387.0f) / 0.45f;
    EXPECT_NEAR(bg->transform()->localScale().x, k, 1e-4);
    EXPECT_NEAR(k, 1.1536f, 1e-4);
    EXPECT_EQ(bg->transform()->localScale().z, 1.0f);
    // Adding the component has already applied the factor once, so this is the second application,
    // and x and y reach about 1.331. Run it once per object unless compounding is wanted.
    fit->Execute();
    EXPECT_NEAR(bg->transform()->localScale().y, k * k, 1e-4) << "each call multiplies again";

    // The aspect is now 1080 / 1920 = 0.5625, above 0.5191, so no enlargement is due.
    Screen::SetSize(1080, 1920);
    auto wide = Rect("wide", Root(), false, {720, 1387});
    // The odd z of 5 would reveal a scale that was rewritten instead of left alone.
    wide->transform()->set_localScale({1, 1, 5});
    wide->AddComponent<UIBGAutoChangeScale>();
    EXPECT_EQ(wide->transform()->localScale(), (Vector3{1, 1, 5})) << "wider than the design";

    auto scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->set_referenceResolution({1080, 2400});
    canvasObject->AddComponent<UIAutoChangeMatchModel>();
    Step();
    EXPECT_EQ(scaler->matchWidthOrHeight(), 1.0f) << "1080 x 1920 is wider than 1080 x 2400";
}

// Every widget type authored in one scene file (the screen is 1000 x 800, aspect 1.25).
TEST_F(SafeAreaTest, WidgetsAuthoredInASceneFile)
{
    World(1000, 800);
    // Both registrations come before LoadScene so that the component types used in the scene file
    // are known when it is read.
    RegisterUITypes();
    Physics2D::RegisterTypes();
    std::filesystem::create_directories(dir.path() / "scenes");
    // The scene is copied into the test's own directory, so the loader works on a copy and the
    // source tree stays untouched.
    std::filesystem::copy_file(TESSARY_SOURCE_DIR "/tests/widgets/data/scenes/Widgets.json",
        dir.path() / "scenes" / "Widgets.json");
    // Starts capturing before the load, so messages from both the load and the first frame are
    // seen.
    engine::LogCapture log;
    SceneManager::LoadScene("Widgets");
    Step();
    EXPECT_FALSE(log.contains("setting")) << "no setting refused";
    auto find = [](const char* name) { return GameObject::Find(name); };
    auto star = find("Star");
    // Fatal on purpose: the next line dereferences the object, and a non-fatal check would carry
    // on into a null pointer.
    ASSERT_TRUE(star);
    auto poly = star->GetComponent<PolygonCollider2D>();
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->points.size(), 3u);
    EXPECT_EQ(poly->offset, (Vector2{5, 0}));
    EXPECT_TRUE(star->GetComponent<tessary::PolygonButton>());
    EXPECT_TRUE(star->GetComponent<tessary::NoDrawImage>()->NoDraw());
    auto listener = star->GetComponent<tessary::UIPointerListener>();
    EXPECT_EQ(listener->longClickDurationThreshold, 0.5f);
    EXPECT_TRUE(listener->ingoreDrag);
    auto multi = find("Multi")->GetComponent<tessary::MultiImageButton>();
    // The count is asserted fatally because element 0 is read right after it.
    ASSERT_EQ(multi->targetTintGraphics.size(), 1u) << "the authored graphic; the null entry skipped";
    EXPECT_EQ(multi->targetTintGraphics[0]->gameObject(), find("Tint").get());

    auto link = find("Link");
    auto text = link->GetComponent<MeshText>();
    EXPECT_EQ(text->fontSize(), 24);
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
    EXPECT_FALSE(text->wordWrapping());
    EXPECT_EQ(text->links().size(), 1u);
    EXPECT_TRUE(link->GetComponent<tessary::UILink>()->textComponent());
    EXPECT_TRUE(link->GetComponent<tessary::UINestedScrollRect>());
    auto node = link->GetComponent<UISafeAreaNode>();
    EXPECT_TRUE(node->ignoreParent);
    EXPECT_FALSE(node->isTop);
    ASSERT_EQ(node->bottomObjectList.size(), 1u);
    // The height and position of the listed object were saved on waking, which shows that the list
    // was filled from the file before then.
    EXPECT_EQ(node->initPosBottom.size(), 1u);
    EXPECT_NEAR(link->transform()->localScale().x, 1.0f, 1e-6) << "the screen is wider than the design";

    auto changer = find("Canvas")->GetComponent<UIChangeToSafeAreaNode>();
    EXPECT_EQ(changer->injections.size(), 1u);
    EXPECT_EQ(changer->sceneModels.size(), 1u);
    // The one injection accounts for the single saved scale, although the model list also has an
    // entry.
    EXPECT_EQ(changer->oldItemScales().size(), 1u) << "the scene model without an object takes no slot";
    EXPECT_EQ(find("Canvas")->GetComponent<CanvasScaler>()->matchWidthOrHeight(), 1.0f);
}
