// The script-bound data components: the fixed scripts over authored ones, the records'
// defaults, scene authoring, and the records shared with their scripts.
#include "Utils/GOAnim.h"
#include "Utils/GenericEventMenu.h"
#include "Utils/UIAnim.h"
#include "engine/ClassRegistry.h"
#include "engine/SceneManager.h"
#include "render/Volume.h"
#include "scripthost/HostEnv.h"
#include "ui/Selectable.h"
#include "ui/UITypes.h"

using namespace tessary;

namespace {

// Stand-ins of the fixed scripts: they read their component's data through "luaBehaviour"
// and write one record back.
const char* kMenuScript = R"(
local M = {}
function M.Awake(self)
  local menu = self.luaBehaviour
  local item = menu.menuItems[1]
  menuSaw = { path = menu.scriptFile, items = #menu.menuItems, preset = menu.messagePreset[1],
              trigger = item.triggerType, name = item.name, configs = #item.configs,
              kind = item.configs[1].configType, seq = item.configs[1].uiAnimSeqIdx,
              uiAnim = item.configs[1].uiAnim, button = item.button, follow = item.followOjbect1 }
  item.isActiveInLastFrame1 = true
  item.configs[1].mute = true
end
return M
)";
// Copies what it reads into the global animSaw, which the test queries after the scene has
// started. The scene file gives no delay, so a delay of 2 seen from C++ can have come only from
// this script. Lua counts from 1, so steps[1] here is steps[0] in C++.
const char* kAnimScript = R"(
local M = {}
function M.Awake(self)
  local step = self.luaBehaviour.sequences[1].steps[1]
  animSaw = { path = self.luaBehaviour.scriptFile, name = self.luaBehaviour.sequences[1].name,
              loops = step.loops, type = step.animType, x = step.endVector.x,
              target = step.targetTransform, volume = step.volume }
  step.delay = 2
end
return M
)";

// Gives each test a script host holding the two fixed scripts and one authored script, with the
// component types of the scenes registered.
class EventData : public hosttest::HostEnv
{
protected:
    void SetUp() override
    {
        HostEnv::SetUp();
        // The paths must be the ones the components load by themselves, since the scenes cannot
        // choose them.
        Script("Framework/EngineExt/GenericEventMenu.lua", kMenuScript);
        Script("Framework/EngineExt/GOAnim.lua", kAnimScript);
        // Leaves a global behind when it runs, so a test can tell whether a scene's own
        // "scriptFile" was loaded.
        Script("Authored.lua", "authoredRan = true\nreturn {}");
        Pack();
        // Scene files name components by type string, so the types are registered before a test
        // loads a scene.
        LuaBehaviour::RegisterType();
        engine::RegisterUITypes();
        UIAnim::RegisterType();
        engine::Volume::RegisterType();
        GOAnim::RegisterType();
        GenericEventMenu::RegisterType();
    }
};

} // namespace

// The records are plain objects, so this test needs neither the script host nor a scene.
TEST(EventDataRecords, Defaults)
{
    GenericEventMenuItem item;
    EXPECT_EQ(item.triggerType, GenericEventMenuItem::TriggerType::None);
    // None is 1, not 0. A zero in a scene file is therefore no valid trigger, and
    // RefusedValuesAreLoggedNamingTheSetting relies on that.
    EXPECT_EQ(int(item.triggerType), 1);
    EXPECT_FALSE(item.log || item.mute || item.onlyOnce || item.isActiveInLastFrame1);
    EXPECT_EQ(item.messageIndex, 0);
    EXPECT_TRUE(item.configs.empty());
    GenericEventConfig config;
    EXPECT_EQ(int(config.configType), 0);
    EXPECT_FLOAT_EQ(config.delay, 0);
    EXPECT_FALSE(config.uiAnim || config.matAnim || config.particle || config.skeletonGraphic);
    GOAnim::Step step;
    // A step runs once unless told otherwise; the empty second step of the "mover" scene object
    // checks the same default after loading.
    EXPECT_EQ(step.loops, 1);
    EXPECT_EQ(int(step.animType), 0);
    EXPECT_EQ(step.ease, 0);
    EXPECT_FALSE(step.loop || step.hasStartValue || step.isAddOn || step.disableAfterPlay);
    GOAnim::TweenSequence seq;
    EXPECT_FALSE(seq.playOnAwake);
}

// Follows the data in both directions: from the scene file into the C++ records, from there into
// Lua during "Awake", and from Lua back into the same records.
TEST_F(EventData, AuthoredScenesRunTheFixedScriptsOverTheirData)
{
    // What a "$ref" yields depends on the field that holds it: object 2 arrives as a GameObject in
    // "followOjbect1" and as its UIAnim component in "uiAnim". Both components also name
    // "Authored.lua", which must lose to the fixed script. The second menu item and the second
    // step leave their settings out to show the defaults.
    test_support::WriteFile(dir.path() / "scenes/Menus.json", R"({"objects": [
        {"id": 1, "name": "button", "components": [{"type": "Image"}, {"type": "Button"}]},
        {"id": 2, "name": "panel", "components": [{"type": "LayoutRect"}, {"type": "UIAnim"}]},
        {"id": 3, "name": "menu", "components": [{"type": "GenericEventMenu", "settings": {
            "scriptFile": "Authored.lua", "messagePreset": ["go", "stop"],
            "menuItems": [
                {"name": "start", "triggerType": 3, "button": {"$ref": 1},
                 "followOjbect1": {"$ref": 2},
                 "configs": [{"configType": 5, "uiAnim": {"$ref": 2}, "uiAnimSeqIdx": 1}]},
                {"desc": "all defaults"}]}}]},
        {"id": 4, "name": "mover", "components": [{"type": "Volume"}, {"type": "GOAnim", "settings": {
            "scriptFile": "Authored.lua",
            "sequences": [{"name": "in", "playOnAwake": true, "steps": [
                {"animType": 1, "targetTransform": {"$ref": 4}, "volume": {"$ref": 4},
                 "endVector": {"x": 2}, "duration": 0.5}, {}]}]}}]}
    ]})");
    engine::SceneManager::LoadScene("Menus");
    Step();
    auto menu = engine::GameObject::Find("menu")->GetComponent<GenericEventMenu>();
    auto anim = engine::GameObject::Find("mover")->GetComponent<GOAnim>();
    ASSERT_TRUE(menu && anim);
    // The authored "scriptFile" was in the settings, yet the component ends up with its own
    // constant.
    EXPECT_EQ(menu->scriptFile, GenericEventMenu::kScript);
    EXPECT_EQ(anim->scriptFile, GOAnim::kScript);
    // A global that was never set is nil in Lua, so the comparison gives a plain false instead of
    // a value that cannot be converted to bool.
    EXPECT_FALSE(Eval<bool>("authoredRan == true")); // the authored path never loads

    // "Awake" of the fixed script ran with the data in place.
    EXPECT_EQ(Eval<std::string>("menuSaw.path"), "Framework/EngineExt/GenericEventMenu.lua");
    EXPECT_EQ(Eval<int>("menuSaw.items"), 2);
    EXPECT_EQ(Eval<std::string>("menuSaw.preset"), "go");
    EXPECT_EQ(Eval<int>("menuSaw.trigger"), 3);
    EXPECT_EQ(Eval<std::string>("menuSaw.name"), "start");
    EXPECT_EQ(Eval<int>("menuSaw.kind"), 5);
    EXPECT_EQ(Eval<int>("menuSaw.seq"), 1);
    auto* panel = engine::GameObject::Find("panel").get();
    // Compared by address: the script must get the very component that sits on the panel, not a
    // copy or a wrapper of another one.
    EXPECT_EQ(Eval<UIAnim*>("menuSaw.uiAnim"), panel->GetComponent<UIAnim>().get());
    EXPECT_EQ(Eval<engine::Button*>("menuSaw.button"),
        engine::GameObject::Find("button")->GetComponent<engine::Button>().get());
    EXPECT_EQ(Eval<engine::GameObject*>("menuSaw.follow"), panel);
    // Its writes reached the component's own records.
    ASSERT_EQ(menu->menuItems.size(), 2u);
    // Both flags start out false and the scene does not set them, so true here proves that Lua and
    // C++ share one record.
    EXPECT_TRUE(menu->menuItems[0]->isActiveInLastFrame1);
    EXPECT_TRUE(menu->menuItems[0]->configs[0]->mute);
    // The second entry kept the defaults.
    EXPECT_EQ(menu->menuItems[1]->desc, "all defaults");
    EXPECT_EQ(menu->menuItems[1]->triggerType, GenericEventMenuItem::TriggerType::None);

    EXPECT_EQ(Eval<std::string>("animSaw.name"), "in");
    EXPECT_EQ(Eval<int>("animSaw.loops"), 1);
    EXPECT_EQ(Eval<int>("animSaw.type"), 1);
    // "endVector" was authored with x alone, which is enough for the setting to be accepted.
    EXPECT_FLOAT_EQ(Eval<float>("animSaw.x"), 2);
    auto mover = engine::GameObject::Find("mover");
    // Object 4 refers to itself twice, once for its Transform and once for its Volume, and each
    // field gets the matching part.
    EXPECT_EQ(Eval<engine::Transform*>("animSaw.target"), mover->transform());
    EXPECT_EQ(Eval<engine::Volume*>("animSaw.volume"), mover->GetComponent<engine::Volume>().get());
    ASSERT_EQ(anim->sequences.size(), 1u);
    ASSERT_EQ(anim->sequences[0]->steps.size(), 2u);
    // Written by the script during "Awake".
    EXPECT_FLOAT_EQ(anim->sequences[0]->steps[0]->delay, 2);
    EXPECT_EQ(anim->sequences[0]->steps[1]->loops, 1);
    EXPECT_TRUE(anim->sequences[0]->playOnAwake);
}

// Each object carries one bad value inside a nested record. The message names the component type
// and the innermost setting, not the path through "menuItems" or "sequences".
TEST_F(EventData, RefusedValuesAreLoggedNamingTheSetting)
{
    // Has to exist before the scene loads, or the messages written while loading would be missed.
    engine::LogCapture log;
    // The three values fail for different reasons: a number below the range, text where a number
    // belongs, and a reference to an object that exists but lacks the wanted component.
    test_support::WriteFile(dir.path() / "scenes/Bad.json", R"({"objects": [
        {"id": 1, "name": "a", "components": [{"type": "GenericEventMenu", "settings": {
            "menuItems": [{"triggerType": 0}]}}]},
        {"id": 2, "name": "b", "components": [{"type": "GOAnim", "settings": {
            "sequences": [{"steps": [{"duration": "long"}]}]}}]},
        {"id": 3, "name": "c", "components": [{"type": "GenericEventMenu", "settings": {
            "menuItems": [{"configs": [{"uiAnim": {"$ref": 1}}]}]}}]}
    ]})");
    engine::SceneManager::LoadScene("Bad");
    Step();
    EXPECT_TRUE(log.contains("GenericEventMenu setting 'triggerType': 1 to 5 is expected"));
    EXPECT_TRUE(log.contains("GOAnim setting 'duration': a finite number is expected"));
    EXPECT_TRUE(log.contains("GenericEventMenu setting 'uiAnim'")); // no UIAnim on that object
}
