// Time, Screen, Application, Resources and the main-thread queue of the current engine.
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "EngineImpl.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace engine {

namespace {

// The engine is looked up afresh on each call, so the accessors below act on whichever engine is
// current at that moment and keep no state of their own.
Engine::Impl& Im() { return Engine::Current().impl(); }

// Posting threads reach the current engine's queue through this lock only.
std::mutex g_postMutex;
// Null means no engine takes posts, and Post then drops its action. The pointer and the target's
// posted list are both touched only under g_postMutex.
Engine::Impl* g_postTarget = nullptr;
std::thread::id g_mainThread;

} // namespace

// ---- Time

float Time::deltaTime()
{
    // Inside a fixed step the step length is returned instead of the frame time, so the same
    // movement code integrates correctly in both kinds of update.
    auto& im = Im();
    return im.inFixedStep ? im.fixedDeltaTime : im.deltaTime;
}
float Time::unscaledDeltaTime() { return Im().unscaledDeltaTime; }
double Time::time() { return Im().time; }
double Time::unscaledTime() { return Im().unscaledTime; }
double Time::realtimeSinceStartup()
{
    auto& e = Engine::Current();
    auto& im = e.impl();
    // Without the real-time clock this value comes from stored state. With it, the clock is read
    // on the spot, so two calls within one frame can differ.
    if (!e.config().realtimeClock)
        return im.realtime;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - im.startClock).count();
}
double Time::timeSinceLevelLoad() { return Im().time - Im().levelLoadTime; }
float Time::timeScale() { return Im().timeScale; }
void Time::set_timeScale(float s)
{
    // The range test is negated so that NaN, which fails every comparison, is rejected too. Both
    // ends are allowed: 0 and 100 pass.
    if (!(s >= 0 && s <= kMaxTimeScale))
        throw std::invalid_argument("timeScale must be between 0 and 100");
    Im().timeScale = s;
}
float Time::fixedDeltaTime() { return Im().fixedDeltaTime; }
void Time::set_fixedDeltaTime(float s)
{
    // NaN fails the first test, but infinity passes it, hence the separate finiteness check.
    if (!(s >= kMinFixedDeltaTime) || !std::isfinite(s))
        throw std::invalid_argument("fixedDeltaTime must be at least 0.0001 s and finite");
    Im().fixedDeltaTime = s;
}
float Time::maximumDeltaTime() { return Im().maximumDeltaTime; }
void Time::set_maximumDeltaTime(float s)
{
    if (!(s > 0 && s <= kMaxMaximumDeltaTime))
        throw std::invalid_argument("maximumDeltaTime must be above 0 and at most 10 s");
    Im().maximumDeltaTime = s;
}
int Time::frameCount() { return Im().frameCount; }

// ---- Screen

int Screen::width() { return Im().screenWidth; }
int Screen::height() { return Im().screenHeight; }
Rect Screen::safeArea()
{
    auto& im = Im();
    // Until a safe area is set, the result follows every SetSize. Once set, it stays as given,
    // even when the screen size changes later.
    return im.safeArea.value_or(Rect{0, 0, float(im.screenWidth), float(im.screenHeight)});
}
int Screen::refreshRate() { return Im().refreshRate; }
float Screen::dpi() { return Im().dpi; }
void Screen::SetSize(int width, int height)
{
    auto& im = Im();
    // Setting the same size again raises no event. Otherwise both fields are stored before the
    // event, so handlers already read the new size.
    if (im.screenWidth == width && im.screenHeight == height)
        return;
    im.screenWidth = width;
    im.screenHeight = height;
    Engine::Current().screenResized.RaiseGuarded(LogEventError("a screen-resized handler"));
}
void Screen::SetSafeArea(Rect r) { Im().safeArea = r; }
void Screen::SetRefreshRate(int hz) { Im().refreshRate = hz; }

// ---- Application

std::string Application::persistentDataPath() { return Im().persistentDataPath.string(); }
std::string Application::streamingAssetsPath()
{
    return Engine::Current().config().streamingAssetsPath.string();
}
std::string Application::dataPath() { return Engine::Current().config().dataPath.string(); }
std::string Application::platform() { return Engine::Current().config().platform; }
bool Application::isMobilePlatform()
{
    auto p = platform();
    return p == "Android" || p == "IPhonePlayer";
}
bool Application::isFocused() { return Im().focused; }

void Application::Quit()
{
    auto& im = Im();
    // Within a frame only the flag is set and the call returns, so the rest of the frame still
    // runs after Quit. Outside a frame the quit runs before this call returns.
    im.quitPending = true;
    if (!im.inFrame)
        im.runQuit();
}

void Application::RaiseFocus(bool focused)
{
    auto& e = Engine::Current();
    auto& im = e.impl();
    // Stored before any callback, so code that asks isFocused from a callback or handler gets the
    // new state.
    im.focused = focused;
    // A counter rather than a flag, so nested passes over the components can overlap. The loop
    // relies on the list not shrinking while it is above zero.
    ++im.iterating;
    auto& list = e.m_components;
    // The count is taken once, so components appended by a callback are not notified in this pass.
    // Indexing, unlike iterators, stays valid if the list reallocates.
    for (size_t i = 0, n = list.size(); i < n; ++i)
        if (list[i]->isActiveAndEnabled())
            Guard("OnApplicationFocus", list[i], [&] { list[i]->OnApplicationFocus(focused); });
    --im.iterating;
    im.focusChanged.RaiseGuarded(LogEventError("a focus handler"), focused);
}

void Application::RaiseDeepLink(const std::string& url)
{
    Im().deepLinkActivated.RaiseGuarded(LogEventError("a deep-link handler"), url);
}

void Application::RaiseLowMemory() { Im().lowMemory.RaiseGuarded(LogEventError("a low-memory handler")); }

Event<bool>& Application::focusChanged() { return Im().focusChanged; }
Event<const std::string&>& Application::deepLinkActivated() { return Im().deepLinkActivated; }
Event<>& Application::quitting() { return Im().quitting; }
Event<>& Application::lowMemory() { return Im().lowMemory; }
Event<const std::string&, const std::string&, LogType>& Application::logMessageReceived()
{
    return Im().logMessage;
}

// ---- Resources

std::optional<std::string> Resources::LoadText(const std::string& name)
{
    const auto& root = Engine::Current().config().resourcesPath;
    std::filesystem::path rel(name);
    if (root.empty() || name.empty() || rel.is_absolute())
        return std::nullopt;
    // Whole path parts are compared: "a/../b" is refused even though it would resolve inside the
    // root, while "a..b" is accepted.
    for (auto& part : rel)
        if (part == "..")
            return std::nullopt; // names stay inside the package
    // The first match wins, and the bare name comes last: "data.json" tries data.json.txt,
    // data.json.json and data.json.bytes before data.json itself.
    for (const char* ext : {".txt", ".json", ".bytes", ""})
    {
        auto path = root / (name + ext);
        // The error_code overload makes a missing file a plain false instead of an exception, so
        // the loop moves on to the next extension.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            continue;
        // Binary mode keeps the bytes as stored, with no line-ending conversion. An empty file
        // gives an empty string, not nullopt.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    return std::nullopt;
}

// ---- main-thread queue

void RegisterMainThread(std::thread::id id, Engine::Impl* target)
{
    // Both values change under one lock, so no other thread sees the id of one registration with
    // the target of another.
    std::lock_guard lock(g_postMutex);
    g_mainThread = id;
    g_postTarget = target;
}

void MainThread::Post(std::function<void()> action)
{
    // An empty function would throw std::bad_function_call when run, so it is never queued.
    if (!action)
        return;
    std::lock_guard lock(g_postMutex);
    if (g_postTarget)
        g_postTarget->posted.push_back(std::move(action));
}

bool MainThread::IsMainThread()
{
    std::lock_guard lock(g_postMutex);
    // Before any registration g_mainThread is the default id, which equals no running thread's id,
    // so the answer is false.
    return std::this_thread::get_id() == g_mainThread;
}

void Engine::Impl::drainPosted()
{
    // The queue is swapped out under the lock and run without it. An action may therefore call
    // Post, which would otherwise lock the same non-recursive mutex twice; what it posts waits for
    // the next drain. Actions run in the order they were posted.
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_postMutex);
        batch.swap(posted);
    }
    for (auto& action : batch)
        Guard("a posted action", nullptr, action);
}

} // namespace engine
