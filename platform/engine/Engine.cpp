// The frame loop. One Step() runs, in this order:
//
//   1. time advances: deltaTime = dt * timeScale, at most maximumDeltaTime; frameCount + 1
//      (the real-time clock measures dt itself)
//   2. the main-thread queue drains: actions posted before this point, in posting order
//   3. fixed steps: while the accumulator holds fixedDeltaTime, FixedUpdate on every
//      started, active and enabled component
//   4. Start on components not yet started, then Update, both in creation order
//   5. due delayed method calls (Component::CallMethodAfter) run, in request order; then
//      routines waiting for the next frame, for time, for a predicate or for an
//      operation resume (only routines that began waiting on an earlier frame)
//   6. LateUpdate, the tween phase (tweens move: platform/tween), then the per-frame hooks,
//      the particle phase (platform/particles), then the render phase (every enabled camera renders: see platform/render/Camera.cpp)
//   7. end of frame: end-of-frame routines resume, due delayed destroys are queued, the
//      destroy queue runs (OnDisable, OnDestroy, children first), a requested scene load
//      replaces the scene, a requested quit runs OnApplicationQuit and `quitting`
//
// Components added during a phase join the walks of the next frame. Dead entries leave
// the component list only between phases, so a walk by index never sees a freed object.
#include "engine/Engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

#include "EngineImpl.h"
#include "engine/Time.h"

namespace engine {

namespace {

std::vector<Engine*>& Stack()
{
    static std::vector<Engine*> s;
    return s;
}

std::filesystem::path MakeTempFolder()
{
    auto pattern = (std::filesystem::temp_directory_path() / "tessary-data-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary persistent-data folder");
    return pattern;
}

// The walks read a byte per component (see Engine::Impl::walkBits), eight at a time.
constexpr uint64_t kOnes = 0x0101010101010101ull;

uint64_t Word(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The first position in [i, n) with a handler of `kind`, else n.
size_t NextWithKind(const uint8_t* bits, size_t i, size_t n, uint8_t kind)
{
    for (const uint64_t mask = kOnes * kind; i + 8 <= n && !(Word(bits + i) & mask);)
        i += 8;
    while (i < n && !(bits[i] & kind))
        ++i;
    return i;
}

// From the member of batch `id` at `i`: the last member of the stretch that has no other
// component with a handler of `kind` in it.
size_t StretchEnd(const uint8_t* bits, size_t i, size_t n, uint8_t kind, uint8_t id)
{
    const uint64_t ids = kOnes * uint64_t(id << 4), kinds = kOnes * kind;
    size_t last = i;
    for (size_t j = i + 1;;)
    {
        if (j + 8 <= n)
        {
            const uint64_t w = Word(bits + j);
            const uint64_t other = ((((w ^ ids) >> 4) & (kOnes * 0x0F)) + kOnes * 0x0F) >> 4 & kOnes;
            if (!((other * 0xFF) & w & kinds)) // no other component with the handler
            {
                if (const uint64_t members = ~other & kOnes)
                    last = j + size_t(63 - __builtin_clzll(members)) / 8;
                j += 8;
                continue;
            }
        }
        for (const size_t end = std::min(n, j + 8); j < end; ++j)
        {
            const uint8_t b = bits[j];
            if ((b >> 4) == id)
                last = j;
            else if (b & kind)
                return last;
        }
        if (j >= n)
            return last;
    }
}

std::string Demangle(const char* name)
{
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string s = status == 0 && out ? out : name;
    std::free(out);
    return s;
}

} // namespace

std::string TextOf(const Object* obj)
{
    if (!Alive(obj))
        return {};
    std::string type = Demangle(typeid(*obj).name());
    if (auto colon = type.rfind("::"); colon != std::string::npos)
        type = type.substr(colon + 2);
    return obj->name() + " (" + type + ")";
}

void LogCurrentException(const char* where, const Object* obj)
{
    std::string message;
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        message = Demangle(typeid(e).name()) + ": " + e.what();
    }
    catch (...)
    {
        message = "unknown exception";
    }
    std::string trace = std::string("in ") + where;
    if (obj)
        trace += " of '" + obj->name() + "' (" + Demangle(typeid(*obj).name()) + ")";
    Debug::LogException(message, trace);
}

std::function<void(std::exception_ptr)> LogEventError(const char* where)
{
    return [where](std::exception_ptr e) {
        try
        {
            std::rethrow_exception(e);
        }
        catch (...)
        {
            LogCurrentException(where, nullptr);
        }
    };
}

void RegisterMainThread(std::thread::id id, Engine::Impl* target); // MainThread.cpp

Engine::Engine(EngineConfig config) : m_config(std::move(config)), m_impl(std::make_unique<Impl>(*this))
{
    auto& im = *m_impl;
    if (!(m_config.fixedDeltaTime >= Time::kMinFixedDeltaTime) || !std::isfinite(m_config.fixedDeltaTime))
        throw std::invalid_argument("fixedDeltaTime must be at least 0.0001 s and finite");
    if (!(m_config.maximumDeltaTime > 0 && m_config.maximumDeltaTime <= Time::kMaxMaximumDeltaTime))
        throw std::invalid_argument("maximumDeltaTime must be above 0 and at most 10 s");
    im.fixedDeltaTime = m_config.fixedDeltaTime;
    im.maximumDeltaTime = m_config.maximumDeltaTime;
    im.screenWidth = m_config.screenWidth;
    im.screenHeight = m_config.screenHeight;
    im.startClock = im.lastClock = std::chrono::steady_clock::now();
    if (m_config.persistentDataPath.empty())
    {
        im.persistentDataPath = MakeTempFolder();
        im.ownsPersistentDir = true;
    }
    else
    {
        im.persistentDataPath = m_config.persistentDataPath;
        std::error_code ec;
        std::filesystem::create_directories(im.persistentDataPath, ec);
    }
    im.mainThread = std::this_thread::get_id();
    m_previous = Stack().empty() ? nullptr : Stack().back();
    Stack().push_back(this);
    RegisterMainThread(im.mainThread, &im);
}

Engine::~Engine()
{
    auto& im = *m_impl;
    im.delayed.clear();
    im.delayedCalls.clear();
    im.destroyQueue.clear();
    im.pendingScene.reset();
    // Destruction handlers may create objects (a singleton asked for in OnDestroy):
    // sweep a few times, then drop what is left without handlers.
    for (int pass = 0; pass < 4 && !im.objects.empty(); ++pass)
    {
        for (auto& root : rootObjects())
            im.destroyObject(*root);
        im.flushDestroys();
    }
    for (auto& go : std::vector(im.objects))
    {
        for (auto& c : go->m_components)
            im.finishComponent(*c);
        go->markDead();
    }
    im.objects.clear();
    im.killRoutines(nullptr);
    im.routines.clear();
    im.iterating = 0;
    im.compact();
    auto layers = std::move(m_layers); // a layer torn down may ask for another
    layers.clear();
    if (im.ownsPersistentDir)
    {
        std::error_code ec;
        std::filesystem::remove_all(im.persistentDataPath, ec);
    }
    std::erase(Stack(), this);
    Engine* next = Stack().empty() ? nullptr : Stack().back();
    RegisterMainThread(next ? next->m_impl->mainThread : std::thread::id(),
        next ? next->m_impl.get() : nullptr);
}

Engine& Engine::Current()
{
    if (Stack().empty())
        throw std::logic_error("no engine: construct an engine::Engine first");
    return *Stack().back();
}

bool Engine::HasCurrent() { return !Stack().empty(); }

std::vector<std::shared_ptr<GameObject>> Engine::rootObjects() const
{
    std::vector<std::shared_ptr<GameObject>> out;
    for (auto& go : m_impl->objects)
        if (go->IsAlive() && !go->transform()->parent())
            out.push_back(go);
    return out;
}

void Engine::Run(int frames, float dt)
{
    for (int i = 0; i < frames && !m_quitRequested; ++i)
        Step(dt);
}

void Engine::Step(float dt)
{
    auto& im = *m_impl;
    if (im.inFrame)
        throw std::logic_error("Engine::Step called from inside a frame");
    // An infinite step would fill the fixed-step accumulator for ever.
    if (!m_config.realtimeClock && !std::isfinite(dt))
        throw std::invalid_argument("Engine::Step: the frame time must be finite");
    im.inFrame = true;

    // 1. time
    if (m_config.realtimeClock)
    {
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<float>(now - im.lastClock).count();
        im.lastClock = now;
        im.realtime = std::chrono::duration<double>(now - im.startClock).count();
    }
    else
    {
        im.realtime += dt;
    }
    im.unscaledDeltaTime = dt;
    // A long frame (or a huge timeScale) advances game time by the maximum only, so the
    // fixed steps below stay few and the accumulator keeps changing.
    im.deltaTime = std::min(dt * im.timeScale, im.maximumDeltaTime);
    im.unscaledTime += dt;
    im.time += im.deltaTime;
    ++im.frameCount;

    // 2. main-thread queue
    im.drainPosted();

    // Each phase walks the components that existed when it began, and only those with a
    // handler of its kind. A batch runs a stretch of its members with one call.
    auto walk = [&](uint8_t kind, const char* where, auto&& call) {
        ++im.iterating;
        const size_t n = m_components.size();
        // walkBits grows (and may move) when a handler adds components.
        for (size_t i = NextWithKind(im.walkBits.data(), 0, n, kind); i < n;
             i = NextWithKind(im.walkBits.data(), i + 1, n, kind))
        {
            Component& c = *m_components[i];
            if (const uint8_t id = im.walkBits[i] >> 4)
            {
                const size_t last = StretchEnd(im.walkBits.data(), i, n, kind, id);
                im.batches[id - 1]->RunFrameHandlers(kind, where, c, *m_components[last]);
                i = last;
                continue;
            }
            if (c.m_enabledCalled && c.m_started)
                Guard(where, &c, [&] { call(c); });
        }
        --im.iterating;
    };

    // 3. fixed steps (a small epsilon keeps 0.1 / 0.02 at five steps, not four)
    im.fixedAccumulator += im.deltaTime;
    im.inFixedStep = true;
    // The bound on the count also ends the loop where float rounding would not.
    const long maxFixedSteps = long(std::ceil(im.maximumDeltaTime / im.fixedDeltaTime)) + 1;
    for (long n = 0; n < maxFixedSteps && im.fixedAccumulator + 1e-7 >= im.fixedDeltaTime; ++n)
    {
        im.fixedAccumulator -= im.fixedDeltaTime;
        walk(Component::kFixedUpdateHandler, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
    }
    if (im.fixedAccumulator < 0)
        im.fixedAccumulator = 0;
    im.fixedAccumulator = std::min(im.fixedAccumulator, double(im.fixedDeltaTime));
    im.inFixedStep = false;

    // 4. Start, then Update
    if (!im.pendingStart.empty())
    {
        auto starting = std::exchange(im.pendingStart, {});
        std::stable_sort(starting.begin(), starting.end(),
            [](auto& a, auto& b) { return a->m_order < b->m_order; });
        for (auto& c : starting)
            if (c->m_enabledCalled && !c->m_started)
            {
                c->m_started = true;
                Guard("Start", c.get(), [&] { c->Start(); });
            }
    }
    walk(Component::kUpdateHandler, "Update", [](Component& c) { c.Update(); });

    // 5. delayed method calls, then routines
    im.runDelayedCalls();
    im.resumeRoutines(false);

    // 6. LateUpdate and the frame hooks
    walk(Component::kLateUpdateHandler, "LateUpdate", [](Component& c) { c.LateUpdate(); });
    tweenPhase.RaiseGuarded(LogEventError("the tween phase"));
    frameHooks.RaiseGuarded(LogEventError("a frame hook"));
    particlePhase.RaiseGuarded(LogEventError("the particle phase"));
    renderPhase.RaiseGuarded(LogEventError("the render phase"));

    // 7. end of frame
    im.resumeRoutines(true);
    for (size_t i = 0; i < im.delayed.size();)
    {
        if (im.delayed[i].due <= im.time + 1e-9)
        {
            auto obj = std::move(im.delayed[i].obj);
            im.delayed.erase(im.delayed.begin() + long(i));
            im.queueDestroy(obj, 0);
        }
        else
            ++i;
    }
    im.flushDestroys();
    if (im.pendingScene)
    {
        auto name = *std::exchange(im.pendingScene, std::nullopt);
        im.loadSceneNow(name);
        im.flushDestroys();
    }
    if (im.quitPending)
        im.runQuit();
    im.compact();
    im.inFrame = false;
}

void Engine::Impl::runQuit()
{
    quitPending = false;
    if (engine.m_quitRequested)
        return;
    ++iterating;
    auto& list = engine.m_components;
    for (size_t i = 0, n = list.size(); i < n; ++i)
        if (list[i]->IsAlive())
            Guard("OnApplicationQuit", list[i], [&] { list[i]->OnApplicationQuit(); });
    --iterating;
    quitting.RaiseGuarded(LogEventError("a quitting handler"));
    engine.m_quitRequested = true;
}

} // namespace engine
