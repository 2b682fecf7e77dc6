#pragma once
// Private state of an Engine, shared by the engine's source files only.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace engine {

struct Engine::Impl
{
    explicit Impl(Engine& e) : engine(e) {}
    Engine& engine;

    // World. `objects` owns every alive scene object in creation order; `components` owns
    // every registered component, parallel to Engine::m_components, until compaction.
    std::vector<std::shared_ptr<GameObject>> objects;
    std::vector<std::shared_ptr<Component>> components;
    std::vector<std::shared_ptr<Component>> pendingStart; // enabled, not started yet
    // Parallel to the list: the component's frame handlers (low bits) and its batch's id
    // (high four bits, 0 for none), so a walk reads no component it has nothing to call on.
    std::vector<uint8_t> walkBits;
    std::vector<FrameBatch*> batches; // by id - 1
    bool needsCompaction = false; // a registered component died
    uint64_t nextOrder = 0;
    int iterating = 0; // > 0 while a phase walks the component list: no compaction then
    bool inFrame = false;
    std::vector<std::shared_ptr<Object>> destroyQueue;
    struct Delayed
    {
        std::shared_ptr<Object> obj;
        double due; // game time
    };
    std::vector<Delayed> delayed;
    // Component::CallMethodAfter requests, in request order.
    struct DelayedCall
    {
        std::weak_ptr<Component> target;
        std::string method;
        double due;     // game time
        int frameAsked; // runs on a later frame only
    };
    std::vector<DelayedCall> delayedCalls;
    void runDelayedCalls();

    // Step routines in start order.
    std::vector<std::shared_ptr<Coroutine>> routines;

    // Time.
    double time = 0, unscaledTime = 0, realtime = 0, levelLoadTime = 0, fixedAccumulator = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1, fixedDeltaTime = 0.02f,
        maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixedStep = false;
    std::chrono::steady_clock::time_point startClock, lastClock;

    // Screen.
    int screenWidth = 0, screenHeight = 0, refreshRate = 60;
    std::optional<Rect> safeArea;
    float dpi = 420;

    // Pointers (Input.cpp).
    InputState input;

    // Application.
    std::filesystem::path persistentDataPath;
    bool ownsPersistentDir = false;
    bool focused = true;
    bool quitPending = false;
    Event<bool> focusChanged;
    Event<const std::string&> deepLinkActivated;
    Event<> quitting;
    Event<> lowMemory;
    Event<const std::string&, const std::string&, LogType> logMessage;

    // Scenes.
    std::string activeScene;
    std::optional<std::string> pendingScene;
    bool loadingScene = false; // a load before the first frame is running

    // Main-thread queue, guarded by the global post lock (MainThread.cpp).
    std::vector<std::function<void()>> posted;
    std::thread::id mainThread;

    // Lifecycle (GameObject.cpp).
    void registerComponent(const std::shared_ptr<Component>& c);
    void updateCache(GameObject& go); // activeInHierarchy of an object and its children
    void sync(Component& c);        // runs Awake / OnEnable / OnDisable to match the state
    void syncTree(GameObject& go);  // the same for an object and its children
    void destroyObject(GameObject& go);
    void destroyComponent(Component& c);
    void finishComponent(Component& c);
    void destroyNow(const std::shared_ptr<Object>& obj);
    static void destroyPlain(Object& obj); // objects that are not in the scene die at once
    void queueDestroy(const std::shared_ptr<Object>& obj, float delay);
    void flushDestroys();
    void compact();

    // Routines (Coroutine.cpp).
    void resumeRoutines(bool endOfFrame);
    void resume(Coroutine& co);
    static void stop(Coroutine& co);
    void killRoutines(const Component* owner); // null: every routine

    // Scenes (Scene.cpp).
    bool loadSceneNow(const std::string& name);

    void drainPosted();
    void runQuit(); // OnApplicationQuit, `quitting`, then the run ends
};

// Logs the exception in flight as an exception line naming where it escaped.
void LogCurrentException(const char* where, const Object* obj);

// Runs one callback; an escaping exception is logged and swallowed.
template <typename F>
void Guard(const char* where, const Object* obj, F&& f)
{
    try
    {
        f();
    }
    catch (...)
    {
        LogCurrentException(where, obj);
    }
}

// The handler given to Event::RaiseGuarded by engine-raised events.
std::function<void(std::exception_ptr)> LogEventError(const char* where);

} // namespace engine
