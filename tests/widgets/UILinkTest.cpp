// Link taps in both modes over a packed stand-in of the link script: native mode hands the
// link id and the tap's world point to linkAction; script mode hands the record to the
// script's "OnPointerUp" and never to linkAction. Also the listener's Lua callbacks.
#include "../scripthost/HostEnv.h"
#include "Framework/UI/UILink.h"
#include "Framework/UI/UIPointerListener.h"
#include "render/Camera.h"
#include "engine/Screen.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/Selectable.h"
#include "ui/LayoutRect.h"
#include "ui/MeshText.h"

using namespace engine;
using tessary::UILink;
using tessary::UIPointerListener;

namespace {

class UILinkTest : public hosttest::HostEnv
{
protected:
    void SetUp() override
    {
        HostEnv::SetUp();
        Script("Framework/EngineExt/UILink.lua", R"(
            local L = {}
            function L:Awake() linkAwakes = (linkAwakes or 0) + 1 end
            function L:Start() linkStarted = true end
            function L:OnPointerUp(e) linkUps = (linkUps or 0) + 1; linkUpX = e.position.x end
            return L
        )");
        Pack();
        Screen::SetSize(1000, 800);
        UILink::linkAction = nullptr;
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    void TearDown() override
    {
        UILink::linkAction = nullptr;
        HostEnv::TearDown();
    }

    // A mesh text 400 x 100 in the middle of the canvas with a UILink (script mode when
    // asked, set before the object wakes).
    std::shared_ptr<UILink> Link(bool script, const std::string& text)
    {
        auto go = GameObject::Create("link");
        go->SetActive(false);
        go->AddComponent<LayoutRect>();
        go->transform()->SetParent(canvasObject->transform(), false);
        static_cast<LayoutRect*>(go->transform())->set_sizeDelta({400, 100});
        auto link = go->AddComponent<UILink>();
        link->UseLuaImpl = script;
        go->GetComponent<MeshText>()->set_fontSize(20);
        go->GetComponent<MeshText>()->set_text(text);
        go->SetActive(true);
        Step();
        return link;
    }
    void Tap(float x, float y)
    {
        events->PointerDown(x, y);
        events->PointerUp(x, y);
    }

    std::shared_ptr<GameObject> canvasObject;
    std::shared_ptr<Canvas> canvas;
    std::shared_ptr<EventSystem> events;
    std::vector<std::pair<std::string, Vector3>> actions;
    void Record()
    {
        UILink::linkAction = [this](const std::string& id, Vector3 p) { actions.push_back({id, p}); };
    }
};

} // namespace

TEST_F(UILinkTest, NativeModeHandsTheLinkIdAndWorldPointToLinkAction)
{
    // Local x of "ab" is -200..-160, of "<link=k>cd" -140..-100; the top line is y 30..50.
    auto link = Link(false, "ab <link=k>cd</link> <link=\"\">ee</link>");
    EXPECT_EQ(link->scriptFile, UILink::DefaultScriptFile);
    EXPECT_EQ(Eval<int>("linkAwakes or 0"), 0) << "no script outside script mode";
    auto listener = link->gameObject()->GetComponent<UIPointerListener>();
    ASSERT_TRUE(listener && listener->pointerUp) << "the up handler is installed";

    Tap(500 - 150, 400 + 40); // no link set yet: nothing
    Record();
    Tap(500 - 190, 400 + 40); // 'a', no link
    Tap(500 - 90, 400 + 40);  // the empty id
    EXPECT_TRUE(actions.empty());
    Tap(500 - 130, 400 + 40);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].first, "k");
    EXPECT_EQ(actions[0].second, (Vector3{370, 440, 0})) << "on the canvas plane";

    // Through a camera canvas the point is the canvas plane's world point.
    auto cam = GameObject::Create("cam")->AddComponent<Camera>();
    canvas->set_renderMode(RenderMode::ScreenSpaceCamera);
    canvas->set_worldCamera(cam);
    auto* text = link->gameObject()->GetComponent<MeshText>().get();
    const Rect c = text->links()[0].characterRects[0];
    const Vector3 world = link->transform()->TransformPoint({c.x + 10, c.y + 10, 0});
    const Vector3 s = cam->WorldToScreenPoint(world);
    Tap(s.x, s.y);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_NEAR(actions[1].second.x, world.x, 1e-2);
    EXPECT_NEAR(actions[1].second.y, world.y, 1e-2);
    EXPECT_NEAR(actions[1].second.z, world.z, 1e-2);

    // Without its mesh text a tap is one on no link.
    Object::DestroyImmediate(text->shared_from_this());
    Tap(s.x, s.y);
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(UILinkTest, ScriptModeHandsTheRecordToTheScriptOnly)
{
    auto link = Link(true, "<link=k>cdcdcd</link>");
    EXPECT_EQ(Eval<int>("linkAwakes"), 1);
    EXPECT_TRUE(Eval<bool>("linkStarted"));
    Record();
    Tap(500 - 190, 400 + 40);
    EXPECT_EQ(Eval<int>("linkUps"), 1);
    EXPECT_EQ(Eval<float>("linkUpX"), 310.0f);
    EXPECT_TRUE(actions.empty()) << "script mode never calls linkAction";
}

TEST_F(UILinkTest, WithoutACanvasATapIsIgnored)
{
    Record();
    auto go = GameObject::Create("loose");
    go->AddComponent<LayoutRect>();
    auto link = go->AddComponent<UILink>();
    go->GetComponent<MeshText>()->set_text("<link=k>x</link>");
    Step();
    PointerEvent e;
    e.position = {0, 0};
    link->OnPointerUp(&e);
    EXPECT_TRUE(actions.empty());
}

// The listener's callbacks from Lua: drag answers count by Lua truth, and a callback that
// raises is logged with its traceback and counts as "not handled".
TEST_F(UILinkTest, ScriptDragAnswersCountByLuaTruth)
{
    auto view = GameObject::Create("view");
    view->AddComponent<LayoutRect>();
    view->transform()->SetParent(canvasObject->transform(), false);
    view->transform()->asLayoutRect()->set_sizeDelta({400, 400});
    view->AddComponent<Image>();
    auto scroll = view->AddComponent<ScrollView>();
    scroll->horizontal = false;
    scroll->movementType = MovementType::Unrestricted;
    auto content = GameObject::Create("content");
    content->AddComponent<LayoutRect>();
    content->transform()->SetParent(view->transform(), false);
    scroll->content = std::static_pointer_cast<LayoutRect>(content->transform()->shared_from_this());
    auto cell = GameObject::Create("cell");
    cell->AddComponent<LayoutRect>();
    cell->transform()->SetParent(content->transform(), false);
    cell->transform()->asLayoutRect()->set_sizeDelta({300, 100});
    cell->AddComponent<Image>();
    auto listener = cell->AddComponent<UIPointerListener>();
    State().Set("listener", listener.get());
    Step();
    struct Case
    {
        const char* answer; // the body of onDrag
        bool scrolls;
    } cases[] = {
        {"return nil", true},
        {"", true},
        {"return false", true},
        {"return true", false},
        {"return 0", false}, // truthy in Lua
        {"return 'yes'", false},
        {"error('drag script broke')", true},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        Run(std::string("listener.onDrag = function(e) assert(e.position) ") + c.answer + " end");
        content->transform()->asLayoutRect()->set_anchoredPosition({0, 0});
        engine::LogCapture log;
        events->PointerDown(500, 400);
        events->PointerMove(500, 430);
        events->PointerMove(500, 470);
        const float y = content->transform()->asLayoutRect()->anchoredPosition().y;
        events->PointerUp(500, 470);
        EXPECT_EQ(y > 1, c.scrolls) << "content y " << y;
        const bool raised = std::string(c.answer).find("error") != std::string::npos;
        EXPECT_EQ(log.contains("drag script broke"), raised);
        EXPECT_EQ(log.contains("stack traceback"), raised) << "logged with its traceback";
    }
    Run("listener.onDrag = nil");
    EXPECT_FALSE(listener->onDrag);
    Run("listener = nil");
}
