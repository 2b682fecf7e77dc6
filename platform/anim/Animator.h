#pragma once
// A small animator: layers of named states, each playing one clip, with animation events that
// call a method by name on the animator's object and state behaviours that hear the state's
// enter, update, exit, move and IK steps.
//
// Per engine Update of an enabled Animator, for each layer in order:
//   1. a pending switch (the layer's first update, Play, or an exit transition reached on the
//      previous update) runs OnStateExit on the old state's behaviours (when one was
//      entered), then OnStateEnter on the new state's
//   2. the state's time advances by Time.deltaTime * animator speed * state speed (negative
//      products stand still); every clip event whose time lies in the span passed (the start
//      included on the entering update) calls CallMethod(functionName, stringParameter) on
//      each component of the object, in order; looping clips fire again on every loop, other
//      clips stop at their end
//   3. OnStateUpdate, then OnStateMove when applyRootMotion is on, then OnStateIK when the
//      layer has its IK pass
//   4. when the state has a next state and its normalized time reached exitTime, the switch
//      to it is pending for the next update
// An event that no component takes is logged as an error. An exception escaping a behaviour
// or a receiver is logged and the update goes on. Main thread only.
//
// Scene settings (component type "Animator", after RegisterType):
//   {"speed": 1, "applyRootMotion": false, "controller": {"layers": [{"name": "Base Layer",
//    "ikPass": false, "defaultState": "Idle", "states": [{"name": "Idle", "speed": 1,
//    "next": "", "exitTime": 1, "clip": {"name": "idle", "length": 1, "loop": true,
//    "events": [{"time": 0.5, "functionName": "OnAnimatorEvent", "stringParameter": "Hit"}]},
//    "behaviours": [{"type": "<registered behaviour type>", "settings": {...}}]}]}]}}
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ClassRegistry.h"
#include "engine/GameObject.h"

namespace engine {

class Animator;

struct AnimationEvent
{
    float time = 0; // seconds into the clip
    std::string functionName;
    std::string stringParameter;
};

struct AnimationClip
{
    std::string name;
    float length = 1; // seconds; 0 is a single pose
    bool loop = false;
    std::vector<AnimationEvent> events;
};

// What state callbacks learn of their state.
struct AnimatorStateInfo
{
    std::string name;      // the state's short name
    int shortNameHash = 0; // Animator::StringToHash(name)
    int fullPathHash = 0;  // Animator::StringToHash("<layer name>.<state name>")
    float normalizedTime = 0; // loops so far in the integer part
    float length = 0;         // of the clip, in seconds
    float speed = 1;
    bool loop = false;

    bool IsName(std::string_view nameOrFullPath) const;
};

// A behaviour object attached to a state. The animator holds it for the controller's life.
class StateMachineBehaviour : public Object
{
public:
    virtual void OnStateEnter(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void OnStateUpdate(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void OnStateExit(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void OnStateMove(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void OnStateIK(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
};

struct AnimatorState
{
    std::string name;
    AnimationClip clip;
    float speed = 1;
    std::string nextState; // empty: the state stays until Play
    float exitTime = 1;    // normalized time at which nextState follows
    std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;
};

struct AnimatorLayer
{
    std::string name = "Base Layer";
    std::vector<AnimatorState> states;
    std::string defaultState; // empty: the first state
    bool ikPass = false;
};

class AnimatorController : public Object
{
public:
    std::vector<AnimatorLayer> layers;
};

// A behaviour type that scene settings can name.
struct StateMachineBehaviourType
{
    std::string name;
    std::function<std::shared_ptr<StateMachineBehaviour>()> create;
    std::function<void(StateMachineBehaviour&, const nlohmann::ordered_json&, const SceneRefResolver&)>
        applySettings;
};

class Animator : public Component
{
public:
    float speed = 1;
    bool applyRootMotion = false;

    // Every layer starts over at its default state on the next update; the old states get
    // no exit call.
    void set_runtimeAnimatorController(std::shared_ptr<AnimatorController> controller);
    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return m_controller; }
    int layerCount() const;

    // Switches the layer to the state at the next update. An unknown state or layer is
    // logged as a warning and changes nothing.
    void Play(const std::string& stateName, int layer = 0, float normalizedTime = 0);
    // Of the current (or pending first) state; a default record for an unknown layer.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    template <class T>
    std::vector<std::shared_ptr<T>> GetBehaviours() const
    {
        std::vector<std::shared_ptr<T>> out;
        if (m_controller)
            for (auto& layer : m_controller->layers)
                for (auto& state : layer.states)
                    for (auto& b : state.behaviours)
                        if (auto t = std::dynamic_pointer_cast<T>(b))
                            out.push_back(t);
        return out;
    }

    static int StringToHash(std::string_view name);

    void Update() override;

    // The controller described by scene settings; throws std::invalid_argument for an unknown
    // behaviour type or a malformed description.
    static std::shared_ptr<AnimatorController> ReadController(const nlohmann::ordered_json& settings,
        const SceneRefResolver& resolve);
    static void RegisterBehaviourType(StateMachineBehaviourType type); // same name: replaces
    // Registers the scene component type "Animator".
    static void RegisterType();

private:
    struct LayerRun
    {
        int state = -1;   // entered state
        int pending = -1; // state to switch to at the next update
        double time = 0;  // seconds into the entered state
        double pendingTime = 0;
    };
    void advance(size_t layer, double dt);
    AnimatorStateInfo info(size_t layer, int state, double time) const;

    std::shared_ptr<AnimatorController> m_controller;
    std::vector<LayerRun> m_layers;
};

// Calls `method` by name with `text` on every component of `go`, in order; false when none
// took it. An exception escaping a component is logged and the others still run.
bool SendMessage(GameObject& go, const std::string& method, const std::string& text);

} // namespace engine
