#pragma once
// The headless engine: one instance drives a world frame by frame.
//
// Frame order (Step):
//   1. time advances (deltaTime = dt * timeScale, at most maximumDeltaTime; frameCount + 1)
//   2. the main-thread queue is drained (MainThread::Post from any thread)
//   3. fixed steps: while the accumulator holds fixedDeltaTime, FixedUpdate on every component
//   4. Start for components that have not started (creation order), then Update
//   5. due delayed method calls (Component::CallMethodAfter) run; then routines waiting for
//      the next frame, for time, for a predicate or for an operation resume
//   6. LateUpdate, the tween phase (tweenPhase: platform/tween), then the per-frame hooks
//   6a. the particle phase (particlePhase: the particle systems update)
//   6b. the render phase (renderPhase: the cameras render)
//   7. end of frame: routines waiting for the end of the frame resume, due delayed destroys
//      are queued, queued destroys run (OnDisable, OnDestroy, children first), then a
//      requested scene load replaces the scene (objects not kept across loads are destroyed)
//
// Constructing an Engine makes it current (engines nest like a stack); the destructor
// destroys every object (OnDisable/OnDestroy) and restores the previous engine.
// Main thread only, except MainThread::Post.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {

class Object;
class GameObject;
class Component;
class Coroutine;

struct EngineConfig
{
    float fixedDeltaTime = 0.02f;  // at least Time::kMinFixedDeltaTime
    float maximumDeltaTime = 1.0f / 3.0f; // game time one frame may advance (also caps fixed steps)
    bool realtimeClock = false; // true: Step() measures dt from the wall clock
    std::filesystem::path persistentDataPath; // default: a fresh temporary folder
    std::filesystem::path streamingAssetsPath;
    std::filesystem::path dataPath;
    std::filesystem::path resourcesPath; // packaged text resources: <resourcesPath>/<name>(.txt|.json|.bytes)
    std::filesystem::path scenesPath;    // scene files: <scenesPath>/<name>.json
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::string platform = "Android"; // "Android", "IPhonePlayer", "LinuxPlayer"
};

// Logs the exception in flight as an exception line naming where it escaped ("Update" of
// `obj`), as the engine logs one escaping a handler.
void LogCurrentException(const char* where, const Object* obj);

class Engine
{
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current(); // throws std::logic_error when no engine exists
    static bool HasCurrent();

    const EngineConfig& config() const { return m_config; }

    // Runs one frame of `dt` unscaled seconds (ignored with the real-time clock).
    void Step(float dt = 1.0f / 60.0f);
    // Runs frames until `frames` have run or Application::Quit was called.
    void Run(int frames, float dt = 1.0f / 60.0f);
    bool quitRequested() const { return m_quitRequested; }

    // Raised right after LateUpdate, before the frame hooks: the tweens update here
    // (platform/tween), before canvases rebuild and cameras render.
    Event<> tweenPhase;
    // Called after LateUpdate every frame, in the order added.
    Event<> frameHooks;
    // Raised after the frame hooks, before the render phase: the particle systems update here
    // (platform/particles).
    Event<> particlePhase;
    // Raised after the frame hooks, before the end-of-frame routines: the cameras render here
    // (platform/render).
    Event<> renderPhase;
    // Raised after a scene finished loading, with its name.
    Event<const std::string&> sceneLoaded;
    // Raised when a requested scene cannot be loaded (missing, unreadable or malformed), with
    // its name and the cause; the error line is logged first. The loaded scenes stay.
    Event<const std::string&, const std::string&> sceneLoadFailed;
    // Raised by Screen::SetSize after the size changed.
    Event<> screenResized;

    // Every component registered in the world, in creation order (alive or pending destroy;
    // destroyed ones leave the list between phases). Transforms are not in it.
    const std::vector<Component*>& allComponents() const { return m_components; }
    std::vector<std::shared_ptr<GameObject>> rootObjects() const;

    // State of a layer built on the engine (the render layer...), one per type, made on first
    // use and destroyed with the engine, after its world.
    template <class T>
    T& LayerState()
    {
        auto& slot = m_layers[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Implementation hooks used by the other engine classes.
    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    friend class GameObject;
    friend class Component;
    friend class Object;
    friend class Application;
    EngineConfig m_config;
    std::unique_ptr<Impl> m_impl;
    std::vector<Component*> m_components;
    bool m_quitRequested = false;
    Engine* m_previous = nullptr;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_layers;
};

} // namespace engine
