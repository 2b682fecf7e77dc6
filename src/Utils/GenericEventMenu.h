#pragma once
// Event entries as authored data, run by the fixed script
// "Framework/EngineExt/GenericEventMenu.lua": each entry names a trigger (the object's
// start, a button, a message of a menu, another object becoming active or hidden) and a
// list of actions (a particle effect, an animator state, an object switched on or off, a
// MatAnim, a UIAnim sequence, a skeleton animation), each with a delay. The component is a
// LuaBehaviour whose creation sets that script (over any authored `scriptFile`) before the
// base loads it and calls its "Awake"; the script reads the data through the instance
// table's "luaBehaviour". Records are shared, so a script's write (such as
// `item.isActiveInLastFrame1`) changes the component's own record.
//
// Scenes author it as type "GenericEventMenu": the LuaBehaviour settings, "messagePreset"
// (texts) and "menuItems": [{ every field of GenericEventMenuItem by name, "configs": [{
// every field of GenericEventConfig by name }] }]; references are {"$ref": id} of an object
// (the component of the field's type on it). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Framework/LuaBehaviour/LuaBehaviour.h"

namespace engine {
class Animator;
class Button;
class ParticleSystem;
class SkeletonUIGraphic;
} // namespace engine

namespace tessary {

class GenericEventMenu;
class MatAnim;
class UIAnim;

struct GenericEventConfig
{
    enum class ConfigType : int32_t
    {
        ParticleSystem = 1,
        Animator = 2,
        GameObject = 3,
        MatAnim = 4,
        UIAnim = 5,
        Spine = 6,
    };

    std::string desc;
    ConfigType configType = ConfigType(0);
    std::shared_ptr<engine::GameObject> gameObject;
    bool makeActive = false;
    std::shared_ptr<engine::ParticleSystem> particle;
    std::shared_ptr<engine::Animator> animator;
    int animLayer = 0;
    std::string animStateName;
    float animBlendRate = 0;
    std::shared_ptr<engine::SkeletonUIGraphic> skeletonGraphic;
    int spineTrack = 0;
    std::string spineAnimState;
    bool spineLoop = false;
    std::shared_ptr<UIAnim> uiAnim;
    int uiAnimSeqIdx = 0;
    bool uiAnimForceComplete = false;
    std::shared_ptr<MatAnim> matAnim;
    float delay = 0;
    bool mute = false;
    bool onlyOnce = false;
};

struct GenericEventMenuItem
{
    enum class TriggerType : int32_t
    {
        None = 1,
        Awake = 2,
        Button = 3,
        Message = 4,
        Follow = 5,
    };

    std::string desc;
    std::string name;
    bool log = false;
    bool mute = false;
    bool onlyOnce = false;
    TriggerType triggerType = TriggerType::None;
    std::shared_ptr<engine::Button> button;
    std::shared_ptr<GenericEventMenu> menu;
    int messageIndex = 0;
    int priority = 0;
    std::shared_ptr<engine::GameObject> followOjbect1;
    bool followActiveEvent1 = false;
    bool followDeactiveEvent1 = false;
    std::shared_ptr<engine::GameObject> followOjbect2;
    bool followActiveEvent2 = false;
    bool followDeactiveEvent2 = false;
    bool isActiveInLastFrame1 = false;
    bool isActiveInLastFrame2 = false;
    std::vector<std::shared_ptr<GenericEventConfig>> configs;
};

class GenericEventMenu : public LuaBehaviour
{
public:
    static constexpr const char* kScript = "Framework/EngineExt/GenericEventMenu.lua";

    std::vector<std::string> messagePreset;
    std::vector<std::shared_ptr<GenericEventMenuItem>> menuItems;

    void Awake() override;

    static void RegisterType();
};

} // namespace tessary
