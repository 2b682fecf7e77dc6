/*
 * Runs layered state machines for an animated object. An update scales the frame time and advances
 * the layers in turn: a pending state is entered, its time moves on, clip events that came due go
 * to the object's components by method name, and the state's behaviours are called. Play, a new
 * controller and a state's exit time only mark a state as pending, for the layer's next advance to
 * take up. Callbacks may replace the controller or destroy the object, so the step checks for that
 * between calls. Controllers are also built here from scene JSON, which needs the behaviour types
 * registered first.
 */
#include "anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <stdexcept>
#include <utility>

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

namespace {

// The map is built on the first call, so types can be registered whatever the order of static
// initialisation.
std::map<std::string, StateMachineBehaviourType, std::less<>>& BehaviourTypes()
{
    static std::map<std::string, StateMachineBehaviourType, std::less<>> types;
    return types;
}

// Call this only from a catch block: the message is taken from the exception being handled.
void LogEscaped(const char* where, const std::string& objectName)
{
    const std::string message = CurrentExceptionMessage();
    Debug::LogException(message, std::string("in ") + where + " of '" + objectName + "'");
}

bool OnLiveObject(const Component& c)
{
    return c.IsAlive() && c.gameObject() && c.gameObject()->IsAlive();
}

// Clips loop at most this often per update, so a tiny clip length cannot stall a frame.
constexpr int kMaxLoopsPerUpdate = 64;

} // namespace

// Matches the state's own name or "layer.state", as in "Run" or "Base.Run". Only hashes are
// compared.
bool AnimatorStateInfo::IsName(std::string_view nameOrFullPath) const
{
    int h = Animator::StringToHash(nameOrFullPath);
    return h == shortNameHash || h == fullPathHash;
}

int Animator::StringToHash(std::string_view name)
{
    // FNV-1a: stable across runs and platforms, which is all the scripts rely on.
    uint32_t h = 2166136261u;
    // Unsigned bytes keep the hash of non-ASCII names the same whether plain char is signed or
    // not.
    for (unsigned char c : name)
    {
        h ^= c;
        h *= 16777619u;
    }
    return int(h);
}

// Calls the method on every live component and returns whether at least one took it. An exception
// is logged and does not keep the remaining components from being called.
bool SendMessage(GameObject& go, const std::string& method, const std::string& text)
{
    bool taken = false;
    // A copy, so a receiver may add or remove components during the loop, and the shared pointers
    // keep each one valid until its turn.
    std::vector<std::shared_ptr<Component>> receivers = go.components();
    for (auto& c : receivers)
    {
        if (!c->IsAlive())
            continue;
        try
        {
            // CallMethod stands first because the other order would short-circuit and skip the
            // components after the first taker.
            taken = c->CallMethod(method, text) || taken;
        }
        catch (...)
        {
            // A receiver that failed still had the method.
            taken = true;
            LogEscaped(method.c_str(), go.name());
        }
    }
    return taken;
}

// Restarts every layer, even when the same controller is set again. No state is entered here; the
// next advance does that and calls OnStateEnter.
void Animator::set_runtimeAnimatorController(std::shared_ptr<AnimatorController> controller)
{
    m_controller = std::move(controller);
    m_layers.assign(m_controller ? m_controller->layers.size() : 0, LayerRun{});
    for (size_t i = 0; i < m_layers.size(); ++i)
    {
        const AnimatorLayer& layer = m_controller->layers[i];
        // State 0 is the fallback when no default is named or the name matches nothing; -1 marks a
        // layer without states, which advance leaves alone. If several states share the default's
        // name, the last one wins.
        int start = layer.states.empty() ? -1 : 0;
        for (size_t s = 0; s < layer.states.size(); ++s)
            if (!layer.defaultState.empty() && layer.states[s].name == layer.defaultState)
                start = int(s);
        m_layers[i].pending = start;
    }
}

int Animator::layerCount() const
{
    return int(m_layers.size());
}

// Takes the first state with this name. A second call before the layer advances replaces the
// first, and an unknown layer or name only logs a warning.
void Animator::Play(const std::string& stateName, int layer, float normalizedTime)
{
    if (layer < 0 || size_t(layer) >= m_layers.size())
    {
        Debug::LogWarning("Animator.Play: no layer " + std::to_string(layer) + " on '" + name() + "'");
        return;
    }
    const auto& states = m_controller->layers[size_t(layer)].states;
    for (size_t s = 0; s < states.size(); ++s)
        if (states[s].name == stateName)
        {
            m_layers[size_t(layer)].pending = int(s);
            // Normalized time becomes clip seconds: 0.5 on a clip of length 2 starts at 1.
            m_layers[size_t(layer)].pendingTime = double(normalizedTime) * states[s].clip.length;
            return;
        }
    Debug::LogWarning("Animator.Play: no state '" + stateName + "' on '" + name() + "'");
}

// The caller must pass a valid layer index; a negative state gives a default result.
AnimatorStateInfo Animator::info(size_t layer, int state, double time) const
{
    AnimatorStateInfo out;
    if (state < 0)
        return out;
    const AnimatorLayer& l = m_controller->layers[layer];
    const AnimatorState& s = l.states[size_t(state)];
    out.name = s.name;
    out.shortNameHash = StringToHash(s.name);
    out.fullPathHash = StringToHash(l.name + "." + s.name);
    out.length = s.clip.length;
    out.speed = s.speed;
    out.loop = s.clip.loop;
    // Time is not wrapped for loops, so 2.5 seconds into a clip of length 2 gives 1.25. A clip
    // without length counts as finished.
    out.normalizedTime = s.clip.length > 0 ? float(time / s.clip.length) : 1.0f;
    return out;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const
{
    if (layer < 0 || size_t(layer) >= m_layers.size())
        return {};
    const LayerRun& run = m_layers[size_t(layer)];
    // Before the first update no state has been entered, so the pending one is reported.
    if (run.state < 0)
        return info(size_t(layer), run.pending, run.pendingTime);
    return info(size_t(layer), run.state, run.time);
}

void Animator::Update()
{
    double dt = double(Time::deltaTime()) * speed;
    // The size and liveness are read again on each pass, since a callback in one layer can replace
    // the layer list or destroy this component.
    for (size_t i = 0; i < m_layers.size() && IsAlive(); ++i)
        advance(i, dt);
}

void Animator::advance(size_t layerIndex, double dt)
{
    // Behaviours may replace the controller; keep this one alive for the whole step.
    std::shared_ptr<AnimatorController> controller = m_controller;
    const AnimatorLayer& layer = controller->layers[layerIndex];
    const int index = int(layerIndex);
    // Calls one method on all behaviours of a state. The info is taken once, before the first
    // call, and a throwing behaviour is logged without stopping the others.
    auto each = [&](int state, double time, const char* where, auto method) {
        AnimatorStateInfo si = info(layerIndex, state, time);
        auto behaviours = layer.states[size_t(state)].behaviours;
        for (auto& b : behaviours)
        {
            try
            {
                ((*b).*method)(this, si, index);
            }
            catch (...)
            {
                LogEscaped(where, name());
            }
        }
    };

    bool entering = false;
    if (m_layers[layerIndex].pending >= 0)
    {
        LayerRun& run = m_layers[layerIndex];
        int old = run.state;
        double oldTime = run.time;
        // Pending is cleared before any callback runs, so a Play made from OnStateExit or
        // OnStateEnter stays queued for the next advance.
        run.state = std::exchange(run.pending, -1);
        run.time = std::exchange(run.pendingTime, 0);
        entering = true;
        if (old >= 0)
            each(old, oldTime, "OnStateExit", &StateMachineBehaviour::OnStateExit);
        // An exit handler may have set the controller again (even the same one): the layer
        // then starts over on the next update, and `run` may point into a replaced list.
        if (m_controller != controller || m_layers[layerIndex].state < 0)
            return;
        const LayerRun& entered = m_layers[layerIndex];
        each(entered.state, entered.time, "OnStateEnter", &StateMachineBehaviour::OnStateEnter);
    }
    if (m_controller != controller || m_layers[layerIndex].state < 0)
        return;

    const int state = m_layers[layerIndex].state;
    const AnimatorState& s = layer.states[size_t(state)];
    const double length = s.clip.length;
    double step = dt * s.speed;
    // Written this way round so that NaN becomes 0 as well as negative steps; state time never
    // runs backwards.
    if (!(step > 0))
        step = 0;
    double from = m_layers[layerIndex].time;
    double to = from + step;
    // A clip that does not loop stops at its end: from 0.9 with a step of 0.3 and length 1 it goes
    // to 1. The max keeps a state started beyond the end from jumping back.
    if (!s.clip.loop && length >= 0 && to > length)
        to = std::max(from, length);
    if (s.clip.loop && length > 0 && (to - from) / length > kMaxLoopsPerUpdate)
        to = from + length * kMaxLoopsPerUpdate;
    // Stored before the events go out, so a receiver that asks for the current state sees the new
    // time.
    m_layers[layerIndex].time = to;

    // Events in (from, to], or [from, to] on the entering update, once per loop passed.
    if (!s.clip.events.empty() && OnLiveObject(*this))
    {
        struct Due
        {
            // State time at which the event falls, counted across loops like the layer's time.
            double at;
            size_t event;
        };
        std::vector<Due> due;
        for (size_t e = 0; e < s.clip.events.size(); ++e)
        {
            double t = s.clip.events[e].time;
            if (s.clip.loop && length > 0)
            {
                // Starts at the last occurrence not after from. With length 1, an event at 0.25
                // and a step from 0.9 to 1.4, k is 0: 0.25 is passed over as already gone, 1.25 is
                // due, and 2.25 ends the loop.
                double k = std::floor((from - t) / length);
                for (double at = t + k * length; at <= to + 1e-9; at += length)
                    if (at > from + 1e-9 || (entering && at >= from - 1e-9))
                        due.push_back({at, e});
            }
            else if ((t > from + 1e-9 || (entering && t >= from - 1e-9)) && t <= to + 1e-9)
            {
                due.push_back({t, e});
            }
        }
        // Puts events of different loops in time order; those at the same time keep their order in
        // the clip.
        std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
        auto events = s.clip.events; // receivers may replace the controller
        for (const Due& d : due)
        {
            // A receiver may destroy the object, and the remaining events are then dropped.
            if (!OnLiveObject(*this))
                break;
            const AnimationEvent& ev = events[d.event];
            if (!SendMessage(*gameObject(), ev.functionName, ev.stringParameter))
                Debug::LogError("AnimationEvent '" + ev.functionName + "' on animation '" + s.clip.name +
                    "' has no receiver on '" + name() + "'");
        }
    }
    if (m_controller != controller || !IsAlive())
        return;

    each(state, to, "OnStateUpdate", &StateMachineBehaviour::OnStateUpdate);
    if (applyRootMotion && m_controller == controller)
        each(state, to, "OnStateMove", &StateMachineBehaviour::OnStateMove);
    if (layer.ikPass && m_controller == controller)
        each(state, to, "OnStateIK", &StateMachineBehaviour::OnStateIK);
    if (m_controller != controller)
        return;

    LayerRun& run = m_layers[layerIndex];
    // A Play from a callback takes precedence over the automatic transition. The state comparison
    // fails if a callback set the same controller again, which resets the layer.
    if (!s.nextState.empty() && run.pending < 0 && run.state == state)
    {
        // For a looping clip this counts loops, so an exitTime of 2 leaves after two full passes.
        // Without a length it is 1, which lets the default exitTime pass at once.
        double normalized = length > 0 ? to / length : 1.0;
        if (normalized + 1e-9 >= s.exitTime)
            for (size_t n = 0; n < layer.states.size(); ++n)
                if (layer.states[n].name == s.nextState)
                {
                    run.pending = int(n);
                    run.pendingTime = 0;
                    break;
                }
    }
}

// ---- scene settings

namespace {

using Json = nlohmann::ordered_json;

// Anything but an object gives a default clip; missing keys take the defaults below.
AnimationClip ReadClip(const Json& j)
{
    AnimationClip clip;
    if (!j.is_object())
        return clip;
    clip.name = j.value("name", std::string());
    clip.length = j.value("length", 1.0f);
    clip.loop = j.value("loop", false);
    if (auto it = j.find("events"); it != j.end())
        for (const Json& e : *it)
            clip.events.push_back({e.value("time", 0.0f), e.value("functionName", std::string()),
                e.value("stringParameter", std::string())});
    return clip;
}

} // namespace

// A missing "layers" key gives an empty controller, while a non-object or an unknown behaviour
// type throws, so no half-read controller is returned.
std::shared_ptr<AnimatorController> Animator::ReadController(const Json& settings,
    const SceneRefResolver& resolve)
{
    auto controller = std::make_shared<AnimatorController>();
    if (!settings.is_object())
        throw std::invalid_argument("an animator controller must be an object");
    auto layers = settings.find("layers");
    if (layers == settings.end())
        return controller;
    for (const Json& lj : *layers)
    {
        AnimatorLayer layer;
        layer.name = lj.value("name", layer.name);
        layer.defaultState = lj.value("defaultState", std::string());
        layer.ikPass = lj.value("ikPass", false);
        if (auto states = lj.find("states"); states != lj.end())
            for (const Json& sj : *states)
            {
                AnimatorState state;
                state.name = sj.value("name", std::string());
                state.speed = sj.value("speed", 1.0f);
                state.nextState = sj.value("next", std::string());
                state.exitTime = sj.value("exitTime", 1.0f);
                if (auto clip = sj.find("clip"); clip != sj.end())
                    state.clip = ReadClip(*clip);
                if (auto bs = sj.find("behaviours"); bs != sj.end())
                    for (const Json& bj : *bs)
                    {
                        std::string type = bj.value("type", std::string());
                        auto it = BehaviourTypes().find(type);
                        if (it == BehaviourTypes().end())
                            throw std::invalid_argument("unknown state behaviour type '" + type + "'");
                        // Each listed entry gets its own instance, so states do not share
                        // settings.
                        auto b = it->second.create();
                        if (it->second.applySettings)
                            it->second.applySettings(*b, bj.value("settings", Json::object()), resolve);
                        state.behaviours.push_back(std::move(b));
                    }
                layer.states.push_back(std::move(state));
            }
        controller->layers.push_back(std::move(layer));
    }
    return controller;
}

// Registering a name again replaces the earlier type; behaviours already created stay as they are.
void Animator::RegisterBehaviourType(StateMachineBehaviourType type)
{
    std::string key = type.name;
    BehaviourTypes()[key] = std::move(type);
}

void Animator::RegisterType()
{
    ComponentType type;
    type.name = "Animator";
    type.create = [] { return std::make_shared<Animator>(); };
    type.applySettings = [](Component& c, const Json& s, const SceneRefResolver& resolve) {
        auto& a = static_cast<Animator&>(c);
        a.speed = s.value("speed", 1.0f);
        a.applyRootMotion = s.value("applyRootMotion", false);
        // The controller is read completely before it is set, so if reading throws, the animator
        // keeps the one it had.
        if (auto it = s.find("controller"); it != s.end())
            a.set_runtimeAnimatorController(ReadController(*it, resolve));
    };
    ClassRegistry::Register(std::move(type));
}

} // namespace engine
