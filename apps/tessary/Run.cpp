// `tessary run PACKAGE`: boots a game package headless and runs its frames.
//
//   1. the package is checked and the engine made from its folders (absolute paths), DIR
//      being the writable persistent-data folder;
//   2. the start-up component types are registered, the platform's native bridge is put on
//      an object of its own, and the first scene of the build is loaded at once;
//   3. frames run at a fixed dt (or as the wall clock goes with --realtime), each preceded by
//      the events planned for it, until N frames ran or the scripts called
//      Engine.Application.Quit;
//   4. the shutdown flag is set and the world torn down, so no script runs during teardown.
//
// The boot counts as done when a launcher script's "Start" has returned. It fails, ending the
// run at once with exit code 1 and the cause, when an error or exception line is logged while
// the launcher starts, or when a scene fails to load before then. After the boot, errors are
// the game's: the closing summary counts uncaught script errors (exception lines and failed
// timer callbacks) and error lines, and --strict makes any of them fail the run. SIGINT and
// SIGTERM quit through the application's quit path and exit 130 / 143 after the summary.
//
// Native messages wait, in order, until the launcher's first frame (which creates the Lua
// host) is over, so that none creates the host before the install check. Events that nothing
// can hear yet are reported as warnings. Lua `print` writes to `out`; the engine log goes to
// stderr.
#include "Run.h"

#include "Args.h"

#include <csignal>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <deque>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "Framework/AppEvent/AppEvent.h"
#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "Framework/Platform/NativeBridge.h"
#include "Framework/Platform/NativeMessage.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "Framework/Utils/NativeConfigManager.h"
#include "Framework/Utils/TextUtil.h"
#include "Framework/Utils/TimerManager.h"
#include "Modules/Launcher/GamePackage.h"
#include "Modules/Launcher/Launcher.h"
#include "ScriptHost/XLuaManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "lua/Lua.h"

namespace fs = std::filesystem;

namespace tessary::cli {

namespace {

std::ostream* g_printOut = nullptr;

// The scripts' print, as Lua's own (tostring of each value, tabs between, a line feed), into
// the player's output, flushed per line so that it interleaves with the log as it happens.
int LuaPrint(lua_State* L)
{
    int n = lua_gettop(L);
    std::string line;
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i)
    {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (!s)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1)
            line += '\t';
        line.append(s, len);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    line += '\n';
    std::ostream& out = g_printOut ? *g_printOut : std::cout;
    out << line << std::flush;
    return 0;
}

const char* kUsage =
    "usage: tessary run PACKAGE [options]\n"
    "\n"
    "  --data DIR         persistent-data folder (default: one per package, in\n"
    "                     $XDG_DATA_HOME/tessary/<package name>-<hash of its absolute path>)\n"
    "  --frames N         stop after N frames (default: run until the scripts quit)\n"
    "  --dt SECONDS       unscaled frame time (default 1/60); with --realtime, the frame pace\n"
    "  --time-scale X     the game's time scale at start, 0 to 100 (default 1); a frame\n"
    "                     advances game time by 1/3 s at most\n"
    "  --realtime         measure frame times with the wall clock\n"
    "  --events FILE      inject application events, one per line: FRAME EVENT [ARGUMENT]\n"
    "                     (before that frame runs; frames count from 1):\n"
    "                       focus true|false, deeplink URL, lowmemory, quit, message TEXT\n"
    "  --platform NAME    Android (default), IPhonePlayer or LinuxPlayer: the platform the\n"
    "                     game runs as, which picks the native bridge\n"
    "  --strict           fail the run (exit 1) when any script error or error line was\n"
    "                     logged, also after the boot\n"
    "  -h, --help         this text\n"
    "\n"
    "Options take their value as --opt VALUE or --opt=VALUE. The last stderr line sums the\n"
    "run up: frames, how it ended, uncaught script errors and error lines.\n"
    "\n"
    "exit codes: 0 ran to the end, 1 the package or its boot failed (or --strict saw\n"
    "errors), 2 bad arguments, 130 / 143 ended by SIGINT / SIGTERM\n";


struct PlannedEvent
{
    enum class Kind { Focus, DeepLink, LowMemory, Quit, Message };
    Kind kind;
    std::string argument;
    bool focused = false;
};

struct Options
{
    fs::path package;
    std::optional<fs::path> data;
    long frames = 0; // 0: no limit
    float dt = 1.0f / 60.0f;
    float timeScale = 1.0f;
    bool realtime = false;
    std::optional<fs::path> events;
    std::string platform = "Android";
    bool strict = false;
};

double Number(const std::string& option, const std::string& text)
{
    size_t used = 0;
    double v = 0;
    try
    {
        v = std::stod(text, &used);
    }
    catch (const std::exception&)
    {
        used = 0;
    }
    if (used != text.size() || text.empty())
        throw UsageError(option + " wants a number, not '" + text + "'");
    return v;
}

const std::vector<OptionSpec> kRunOptions = {
    {"data", true}, {"frames", true}, {"dt", true}, {"time-scale", true}, {"realtime", false},
    {"events", true}, {"platform", true}, {"strict", false}, {"help", false, 'h'}};

Options Parse(const Args& a)
{
    Options o;
    for (const auto& [name, text] : a.options)
    {
        if (name == "data")
            o.data = text;
        else if (name == "frames")
        {
            double n = Number("--frames", text);
            // Bounded before the cast: converting a huge or non-finite double is undefined.
            if (!(n >= 1 && n <= 1e15) || n != double(long(n)))
                throw UsageError("--frames wants a whole number of at least 1");
            o.frames = long(n);
        }
        else if (name == "dt")
        {
            o.dt = float(Number("--dt", text));
            // Infinity (also a value past float's range) would hang the first frame.
            if (!(o.dt > 0) || !std::isfinite(o.dt))
                throw UsageError("--dt wants a positive number of seconds");
        }
        else if (name == "time-scale")
        {
            o.timeScale = float(Number("--time-scale", text));
            if (!(o.timeScale >= 0 && o.timeScale <= engine::Time::kMaxTimeScale))
                throw UsageError("--time-scale wants a number from 0 to 100");
        }
        else if (name == "realtime")
            o.realtime = true;
        else if (name == "events")
            o.events = text;
        else if (name == "platform")
        {
            o.platform = text;
            if (o.platform != "Android" && o.platform != "IPhonePlayer" &&
                o.platform != "LinuxPlayer")
                throw UsageError("--platform wants Android, IPhonePlayer or LinuxPlayer");
        }
        else if (name == "strict")
            o.strict = true;
    }
    if (a.positional.empty())
        throw UsageError("no package given");
    if (a.positional.size() > 1)
        throw UsageError("one package only (also got '" + a.positional[1] + "')");
    o.package = a.positional[0];
    return o;
}

std::multimap<long, PlannedEvent> ReadEvents(const fs::path& file)
{
    // A folder opens as a stream that reads nothing: refuse it rather than plan no events.
    std::error_code ec;
    std::ifstream in(file);
    if (!in || fs::is_directory(file, ec))
        throw UsageError("cannot read the events file '" + file.string() + "'");
    std::multimap<long, PlannedEvent> plan;
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo)
    {
        auto fail = [&](const std::string& why) {
            throw UsageError(file.string() + ":" + std::to_string(lineNo) + ": " + why);
        };
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string frameText, kind;
        if (!(words >> frameText) || frameText.starts_with("#"))
            continue;
        long frame = 0;
        try
        {
            size_t used = 0;
            frame = std::stol(frameText, &used);
            if (used != frameText.size())
                frame = 0;
        }
        catch (const std::exception&)
        {
            frame = 0;
        }
        if (frame < 1)
            fail("a line starts with the frame number (1 or more)");
        if (!(words >> kind))
            fail("an event name follows the frame number");
        std::string rest;
        std::getline(words >> std::ws, rest);
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
            rest.pop_back();

        PlannedEvent e{};
        if (kind == "focus")
        {
            if (rest != "true" && rest != "false")
                fail("focus wants true or false");
            e.kind = PlannedEvent::Kind::Focus;
            e.focused = rest == "true";
        }
        else if (kind == "deeplink" || kind == "message")
        {
            if (rest.empty())
                fail(kind + " wants its text");
            e.kind = kind == "deeplink" ? PlannedEvent::Kind::DeepLink : PlannedEvent::Kind::Message;
            e.argument = rest;
        }
        else if (kind == "lowmemory" || kind == "quit")
        {
            if (!rest.empty())
                fail(kind + " takes no argument");
            e.kind = kind == "quit" ? PlannedEvent::Kind::Quit : PlannedEvent::Kind::LowMemory;
        }
        else
            fail("unknown event '" + kind + "' (focus, deeplink, lowmemory, quit, message)");
        plan.emplace(frame, e);
    }
    return plan;
}

fs::path DefaultDataFolder(const fs::path& package)
{
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        throw UsageError("no --data folder given and neither XDG_DATA_HOME nor HOME is set");
    // Named after the package and its absolute path, so that two packages in folders of the
    // same name keep apart (FNV-1a: the same name on every run and build).
    fs::path absolute = fs::weakly_canonical(fs::absolute(package));
    std::string name = absolute.filename().string();
    if (name.empty())
        name = "package";
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : absolute.string())
        hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return base / "tessary" / (name + "-" + std::string(hex, 12));
}

volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnSignal(int sig)
{
    g_signal = sig;
}

// SIGINT and SIGTERM end the run between frames; a second one acts at once (SA_RESETHAND).
struct SignalHandlers
{
    struct sigaction oldInt{}, oldTerm{};
    SignalHandlers()
    {
        g_signal = 0;
        struct sigaction sa{};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        sigaction(SIGINT, &sa, &oldInt);
        sigaction(SIGTERM, &sa, &oldTerm);
    }
    ~SignalHandlers()
    {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
    }
};

// What the player keeps of a run while its frames go.
struct RunState
{
    std::optional<std::string> bootError;
    bool launching = false;
    bool booted = false;
    size_t scriptErrors = 0; // exception lines and failed timer callbacks
    size_t errorLines = 0;   // error and assert lines
    size_t timerFailuresAtStart = 0;
    std::deque<std::string> waitingMessages;
    bool warnedEarlyHost = false;
    long frame = 0;
};

void Warn(std::ostream& err, const RunState& run, const std::string& text)
{
    err << "tessary run: warning: frame " << run.frame << ": " << text << "\n";
}

void SendMessageNow(const std::string& message, RunState& run, std::ostream& err)
{
    try
    {
        if (SendNativeMessage(message) == 0)
            Warn(err, run, "native message '" + message + "' dropped: the platform " +
                    engine::Application::platform() + " has no native bridge");
    }
    catch (const std::exception& e)
    {
        // As the engine does for a message handler that throws.
        engine::Debug::LogException(e.what(), "in OnNativeMessage");
    }
}

// Whether a component of type T is alive in the world (the framework's focus listener).
template <class T>
bool AnyAlive()
{
    for (auto* c : engine::Engine::Current().allComponents())
        if (c->IsAlive() && dynamic_cast<T*>(c))
            return true;
    return false;
}

void Deliver(const PlannedEvent& e, RunState& run, std::ostream& err)
{
    switch (e.kind)
    {
    case PlannedEvent::Kind::Focus:
        if (engine::Application::focusChanged().Count() == 0 && !AnyAlive<AppEvent>())
            Warn(err, run, std::string("focus ") + (e.focused ? "true" : "false") +
                    " arrived before anything listens for focus changes");
        engine::Application::RaiseFocus(e.focused);
        break;
    case PlannedEvent::Kind::DeepLink:
        if (engine::Application::deepLinkActivated().Count() == 0)
            Warn(err, run, "deep link '" + e.argument + "' arrived before anything listens for deep links");
        engine::Application::RaiseDeepLink(e.argument);
        break;
    case PlannedEvent::Kind::LowMemory:
        if (engine::Application::lowMemory().Count() == 0)
            Warn(err, run, "low-memory event arrived before anything listens for it");
        engine::Application::RaiseLowMemory();
        break;
    case PlannedEvent::Kind::Quit:
        engine::Application::Quit();
        break;
    case PlannedEvent::Kind::Message:
        if (run.booted)
            SendMessageNow(e.argument, run, err);
        else
            run.waitingMessages.push_back(e.argument);
        break;
    }
}

// Runs the booted world; returns the exit code.
int RunFrames(engine::Engine& world, const Options& o, std::multimap<long, PlannedEvent>& plan,
    RunState& run, std::ostream& err)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long& frame = run.frame;
    while ((o.frames == 0 || frame < o.frames) && !g_signal)
    {
        ++frame;
        auto [first, last] = plan.equal_range(frame);
        for (auto it = first; it != last; ++it)
            Deliver(it->second, run, err);
        if (o.realtime)
            std::this_thread::sleep_until(start + std::chrono::duration<double>(o.dt * double(frame)));
        world.Step(o.dt);
        if (run.bootError)
        {
            err << "tessary run: the boot failed at frame " << frame << ": " << *run.bootError << "\n";
            return 1;
        }
        if (world.quitRequested())
            break;
    }
    const int sig = g_signal;
    if (sig)
        engine::Application::Quit(); // the quit handlers, then the shutdown flag at teardown
    if (!run.waitingMessages.empty())
        Warn(err, run, std::to_string(run.waitingMessages.size()) +
                " native message(s) never delivered: the launcher did not start");
    run.scriptErrors += TimerManager::failedCallbacks - run.timerFailuresAtStart;
    const char* ending = sig == SIGINT ? "interrupted (SIGINT)"
                         : sig == SIGTERM ? "terminated (SIGTERM)"
                         : world.quitRequested() ? "quit"
                                                 : "frame limit reached";
    if (!run.booted && !sig && !world.quitRequested())
    {
        err << "tessary run: no launcher script started within " << frame << " frames\n";
        return 1;
    }
    err << "tessary run: " << frame << " frames, " << ending << "; " << run.scriptErrors
        << " script errors, " << run.errorLines << " error lines\n";
    if (sig)
        return 128 + sig;
    if (o.strict && run.scriptErrors + run.errorLines > 0)
    {
        err << "tessary run: failed (--strict): errors were logged\n";
        return 1;
    }
    return 0;
}

} // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options o;
    std::multimap<long, PlannedEvent> plan;
    fs::path data;
    GamePackage package;
    try
    {
        Args parsed = ParseArgs(args, kRunOptions);
        if (parsed.has("help"))
        {
            out << kUsage;
            return 0;
        }
        o = Parse(parsed);
        if (o.events)
            plan = ReadEvents(*o.events);
        data = fs::absolute(o.data ? *o.data : DefaultDataFolder(o.package));
    }
    catch (const UsageError& e)
    {
        err << "tessary run: " << e.what() << "\n\n" << kUsage;
        return 2;
    }
    try
    {
        package = GamePackage::Open(fs::absolute(o.package));
    }
    catch (const std::exception& e)
    {
        err << "tessary run: " << e.what() << "\n";
        return 1;
    }

    ResetStartupState();
    g_printOut = &out;
    int code = 1;
    try
    {
        engine::EngineConfig config = package.EngineConfigFor(data);
        config.realtimeClock = o.realtime;
        config.platform = o.platform;
        // Declared before the world, whose teardown still logs through the handler below.
        RunState run;
        run.timerFailuresAtStart = TimerManager::failedCallbacks;
        SignalHandlers signals;
        engine::Engine world(config);
        // Torn down before the world: the application is shutting down, so destruction
        // handlers run no scripts, also when a frame threw.
        struct ShutdownFlag
        {
            ~ShutdownFlag() { ApplicationUtil::ApplicationDestroy = true; }
        } shutdownFlag;
        engine::Time::set_timeScale(o.timeScale);
        RegisterStartupComponentTypes();
        TextUtil::currentLanguage = [] {
            return lua::Utf8ToUtf16(NativeConfigManager::Instance()->GetScriptConfigKVString(
                "debug_control", "cur_lang", "ar"));
        };

        // Errors while the launcher starts (install check, Lua host, entry script, launcher
        // script) end the boot; earlier ones (a splash picture that does not load) leave the
        // start-up going, and later ones are the game's. All are counted for the summary.
        engine::Application::logMessageReceived().Add(
            [&](const std::string& message, const std::string&, engine::LogType type) {
                if (type == engine::LogType::Exception)
                    ++run.scriptErrors;
                else if (type == engine::LogType::Error || type == engine::LogType::Assert)
                    ++run.errorLines;
                if (!run.launching || run.booted || run.bootError || type == engine::LogType::Log ||
                    type == engine::LogType::Warning)
                    return;
                run.bootError = message;
            });
        // A scene the boot needs that does not load would leave the splash waiting for ever.
        world.sceneLoadFailed.Add([&](const std::string& name, const std::string& cause) {
            if (!run.booted && !run.bootError)
                run.bootError = "the scene '" + name + "' couldn't be loaded: " + cause;
        });
        // The launcher events outlive this run; their handlers must not outlive these flags.
        struct Unsubscribe
        {
            engine::Event<Launcher&>::Token starting, launched;
            engine::Event<const engine::Object*>::Token created;
            ~Unsubscribe()
            {
                Launcher::starting().Remove(starting);
                Launcher::launched().Remove(launched);
                XLuaManager::created().Remove(created);
            }
        } unsubscribe{Launcher::starting().Add([&](Launcher&) { run.launching = true; }),
            Launcher::launched().Add([&](Launcher&) {
                run.booted = true;
                // The launcher's first frame made the Lua host: the waiting messages go now.
                while (!run.waitingMessages.empty())
                {
                    std::string message = std::move(run.waitingMessages.front());
                    run.waitingMessages.pop_front();
                    SendMessageNow(message, run, err);
                }
            }),
            XLuaManager::created().Add([&](const engine::Object* requester) {
                if (run.launching || run.warnedEarlyHost)
                    return;
                run.warnedEarlyHost = true;
                std::string who = requester ? "'" + requester->name() + "'" : "a component";
                if (auto* lb = dynamic_cast<const LuaBehaviour*>(requester))
                    who = "the LuaBehaviour on '" + lb->gameObject()->name() + "' (scriptFile '" +
                          lb->scriptFile + "')";
                else if (auto* c = dynamic_cast<const engine::Component*>(requester))
                    who = "a component on '" + c->gameObject()->name() + "'";
                Warn(err, run, "the Lua host was created by " + who +
                        " before the launcher's install check ran; scripts of an older build in "
                        "the local cache may run. Keep the launcher alone in its scene.");
            })};

        auto bridgeObject = engine::GameObject::Create("NativeBridge");
        engine::Object::DontDestroyOnLoad(bridgeObject);
        AddNativeBridge(*bridgeObject, o.platform);
        // Native messages go to the Lua host's state.
        NativeBridgeLua::getLuaEnv = [] { return XLuaManager::Instance()->GetLuaEnv(); };

        engine::SceneManager::LoadScene(package.firstScene());
        if (run.bootError)
            err << "tessary run: the boot failed: " << *run.bootError << "\n";
        else
            code = RunFrames(world, o, plan, run, err);
    }
    catch (const std::exception& e)
    {
        err << "tessary run: " << e.what() << "\n";
        code = 1;
    }
    TextUtil::currentLanguage = nullptr;
    NativeBridgeLua::getLuaEnv = nullptr;
    ResetStartupState();
    out << std::flush;
    g_printOut = nullptr;
    return code;
}

void PrintRunUsage(std::ostream& out)
{
    out << kUsage;
}

} // namespace tessary::cli

// Installed into every Lua state of the player, the Lua host's included.
LUA_BINDINGS(PlayerPrint)
{
    lua_pushcfunction(L, tessary::cli::LuaPrint);
    lua_setglobal(L, "print");
}
