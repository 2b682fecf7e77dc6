// Native.GenericEventMenu with its records Native.GenericEventMenuItem and
// Native.GenericEventConfig and their enums (TriggerType, ConfigType). Records are shared
// with the component: a script's write to `menu.menuItems[1].isActiveInLastFrame1` changes
// the component's own record; the record classes called make new ones.
#include "Utils/GenericEventMenu.h"
#include "Utils/MatAnim.h"
#include "Utils/UIAnim.h"
#include "anim/Animator.h"
#include "lua/Lua.h"
#include "particles/ParticleSystem.h"
#include "skeleton/SkeletonUIGraphic.h"
#include "ui/Selectable.h"

namespace {

// Registration runs during static initialization and not inside LUA_BINDINGS, so it does not wait
// for a Lua state to be set up.
[[maybe_unused]] const bool kGenericEventMenuTypeRegistered = [] {
    tessary::GenericEventMenu::RegisterType();
    return true;
}();

} // namespace

// The classes follow the nesting of the data: a menu holds menuItems and an item holds configs.
// Each level is bound as a class of its own, so a script can walk from the menu down to a single
// setting.
LUA_BINDINGS(GenericEventMenu)
{
    using tessary::GenericEventConfig;
    using tessary::GenericEventMenu;
    using tessary::GenericEventMenuItem;
    using Item = GenericEventMenuItem;
    using Config = GenericEventConfig;
    using Trigger = Item::TriggerType;
    using Kind = Config::ConfigType;

    // The menu offers scripts its two fields and no methods. It also has no Factory, so this table
    // gives no way to construct one, while items and configs can be made freely.
    lua::Class<GenericEventMenu, tessary::LuaBehaviour>(L, "Native.GenericEventMenu")
        .Field("messagePreset", &GenericEventMenu::messagePreset)
        .Field("menuItems", &GenericEventMenu::menuItems);

    // Scripts must spell the keys letter for letter as they stand here, followOjbect1 and
    // followOjbect2 included; a changed string compiles without complaint and fails only in the
    // script. The names ending in 1 and 2 form two parallel sets of object, active event, deactive
    // event and last-frame state, so a field added to one set usually needs its twin in the other.
    lua::Class<Item>(L, "Native.GenericEventMenuItem")
        .Factory([] { return std::make_shared<Item>(); })
        .Field("desc", &Item::desc)
        .Field("name", &Item::name)
        .Field("log", &Item::log)
        .Field("mute", &Item::mute)
        .Field("onlyOnce", &Item::onlyOnce)
        .Field("triggerType", &Item::triggerType)
        .Field("button", &Item::button)
        .Field("menu", &Item::menu)
        .Field("messageIndex", &Item::messageIndex)
        .Field("priority", &Item::priority)
        .Field("followOjbect1", &Item::followOjbect1)
        .Field("followActiveEvent1", &Item::followActiveEvent1)
        .Field("followDeactiveEvent1", &Item::followDeactiveEvent1)
        .Field("followOjbect2", &Item::followOjbect2)
        .Field("followActiveEvent2", &Item::followActiveEvent2)
        .Field("followDeactiveEvent2", &Item::followDeactiveEvent2)
        .Field("isActiveInLastFrame1", &Item::isActiveInLastFrame1)
        .Field("isActiveInLastFrame2", &Item::isActiveInLastFrame2)
        .Field("configs", &Item::configs)
        .Enum<Trigger>("TriggerType",
            {{"None", Trigger::None}, {"Awake", Trigger::Awake}, {"Button", Trigger::Button},
                {"Message", Trigger::Message}, {"Follow", Trigger::Follow}});

    // One record type serves all six ConfigType values, so the targets of the different kinds
    // (particle, animator, skeletonGraphic, uiAnim, matAnim, gameObject) sit side by side in it.
    // The Enum list is written by hand: a value added to the C++ enum has no name in Lua until it
    // is added here too.
    lua::Class<Config>(L, "Native.GenericEventConfig")
        .Factory([] { return std::make_shared<Config>(); })
        .Field("desc", &Config::desc)
        .Field("configType", &Config::configType)
        .Field("gameObject", &Config::gameObject)
        .Field("makeActive", &Config::makeActive)
        .Field("particle", &Config::particle)
        .Field("animator", &Config::animator)
        .Field("animLayer", &Config::animLayer)
        .Field("animStateName", &Config::animStateName)
        .Field("animBlendRate", &Config::animBlendRate)
        .Field("skeletonGraphic", &Config::skeletonGraphic)
        .Field("spineTrack", &Config::spineTrack)
        .Field("spineAnimState", &Config::spineAnimState)
        .Field("spineLoop", &Config::spineLoop)
        .Field("uiAnim", &Config::uiAnim)
        .Field("uiAnimSeqIdx", &Config::uiAnimSeqIdx)
        .Field("uiAnimForceComplete", &Config::uiAnimForceComplete)
        .Field("matAnim", &Config::matAnim)
        .Field("delay", &Config::delay)
        .Field("mute", &Config::mute)
        .Field("onlyOnce", &Config::onlyOnce)
        .Enum<Kind>("ConfigType",
            {{"ParticleSystem", Kind::ParticleSystem}, {"Animator", Kind::Animator},
                {"GameObject", Kind::GameObject}, {"MatAnim", Kind::MatAnim},
                {"UIAnim", Kind::UIAnim}, {"Spine", Kind::Spine}});
}
