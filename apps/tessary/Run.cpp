// `tessary run PACKAGE`: boots a game package headless and runs its frames.
//
//   1. the package is checked and the engine made from its folders, DIR being the writable
//      persistent-data folder;
//   2. the start-up component types are registered, the platform's native bridge is put on
//      an object of its own, and the first scene of the build is loaded at once;
//   3. frames run at a fixed dt (or as the wall clock goes with --realtime), each preceded by
//      the events planned for it, until N frames ran or the scripts called
//      Engine.Application.Quit;
//   4. the shutdown flag is set and the world torn down, so no script runs during teardown.
//
// The boot counts as done when a launcher script's "Start" has returned. An error or
// exception line logged before that ends the run at once with exit code 1. Lua `print`
// writes to `out`; the engine log goes to stderr.
#include "Run.h"

#include <cctype>
#include <chrono>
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

#include "Framework/Platform/NativeBridge.h"
#include "Framework/Platform/NativeMessage.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "Framework/Utils/NativeConfigManager.h"
#include "Framework/Utils/TextUtil.h"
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
    "  --data DIR         persistent-data folder (default: $XDG_DATA_HOME/tessary/<package>)\n"
    "  --frames N         stop after N frames (default: run until the scripts quit)\n"
    "  --dt SECONDS       unscaled frame time (default 1/60); with --realtime, the frame pace\n"
    "  --time-scale X     the game's time scale at start (default 1)\n"
    "  --realtime         measure frame times with the wall clock\n"
    "  --events FILE      inject application events, one per line: FRAME EVENT [ARGUMENT]\n"
    "                     (before that frame runs; frames count from 1):\n"
    "                       focus true|false, deeplink URL, lowmemory, quit, message TEXT\n"
    "  --platform NAME    Android (default), IPhonePlayer or LinuxPlayer: the platform the\n"
    "                     game runs as, which picks the native bridge\n"
    "\n"
    "exit codes: 0 ran to the end, 1 the package or its boot failed, 2 bad arguments\n";

struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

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

Options Parse(const std::vector<std::string>& args)
{
    Options o;
    bool havePackage = false;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError(a + " wants a value");
            return args[++i];
        };
        if (a == "--data")
            o.data = value();
        else if (a == "--frames")
        {
            double n = Number(a, value());
            // Bounded before the cast: converting a huge or non-finite double is undefined.
            if (!(n >= 1 && n <= 1e15) || n != double(long(n)))
                throw UsageError("--frames wants a whole number of at least 1");
            o.frames = long(n);
        }
        else if (a == "--dt")
        {
            o.dt = float(Number(a, value()));
            // Infinity (also a value past float's range) would hang the first frame.
            if (!(o.dt > 0) || !std::isfinite(o.dt))
                throw UsageError("--dt wants a positive number of seconds");
        }
        else if (a == "--time-scale")
        {
            o.timeScale = float(Number(a, value()));
            if (!(o.timeScale >= 0) || !std::isfinite(o.timeScale))
                throw UsageError("--time-scale wants a number of 0 or more");
        }
        else if (a == "--realtime")
            o.realtime = true;
        else if (a == "--events")
            o.events = value();
        else if (a == "--platform")
        {
            o.platform = value();
            if (o.platform != "Android" && o.platform != "IPhonePlayer" &&
                o.platform != "LinuxPlayer")
                throw UsageError("--platform wants Android, IPhonePlayer or LinuxPlayer");
        }
        else if (a.starts_with("--"))
            throw UsageError("unknown option " + a);
        else if (!havePackage)
        {
            o.package = a;
            havePackage = true;
        }
        else
            throw UsageError("one package only (also got '" + a + "')");
    }
    if (!havePackage)
        throw UsageError("no package given");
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
    fs::path name = fs::weakly_canonical(package).filename();
    if (name.empty())
        name = "package";
    return base / "tessary" / name;
}

void Deliver(const PlannedEvent& e)
{
    switch (e.kind)
    {
    case PlannedEvent::Kind::Focus:
        engine::Application::RaiseFocus(e.focused);
        break;
    case PlannedEvent::Kind::DeepLink:
        engine::Application::RaiseDeepLink(e.argument);
        break;
    case PlannedEvent::Kind::LowMemory:
        engine::Application::RaiseLowMemory();
        break;
    case PlannedEvent::Kind::Quit:
        engine::Application::Quit();
        break;
    case PlannedEvent::Kind::Message:
        SendNativeMessage(e.argument);
        break;
    }
}

// Runs the booted world; returns the exit code.
int RunFrames(engine::Engine& world, const Options& o, std::multimap<long, PlannedEvent>& plan,
    const std::optional<std::string>& bootError, const bool& booted, std::ostream& err)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long frame = 0;
    while (o.frames == 0 || frame < o.frames)
    {
        ++frame;
        auto [first, last] = plan.equal_range(frame);
        for (auto it = first; it != last; ++it)
            Deliver(it->second);
        if (o.realtime)
            std::this_thread::sleep_until(start + std::chrono::duration<double>(o.dt * double(frame)));
        world.Step(o.dt);
        if (bootError)
        {
            err << "tessary run: the boot failed at frame " << frame << ": " << *bootError << "\n";
            return 1;
        }
        if (world.quitRequested())
            break;
    }
    if (!booted && !world.quitRequested())
    {
        err << "tessary run: no launcher script started within " << frame << " frames\n";
        return 1;
    }
    err << "tessary run: " << frame << " frames, "
        << (world.quitRequested() ? "quit" : "frame limit reached") << "\n";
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
        for (const auto& a : args)
            if (a == "--help" || a == "-h")
            {
                out << kUsage;
                return 0;
            }
        o = Parse(args);
        if (o.events)
            plan = ReadEvents(*o.events);
        data = o.data ? *o.data : DefaultDataFolder(o.package);
    }
    catch (const UsageError& e)
    {
        err << "tessary run: " << e.what() << "\n\n" << kUsage;
        return 2;
    }
    try
    {
        package = GamePackage::Open(o.package);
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
        std::optional<std::string> bootError;
        bool booted = false;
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
        // start-up going, and later ones are the game's.
        bool launching = false;
        engine::Application::logMessageReceived().Add(
            [&](const std::string& message, const std::string&, engine::LogType type) {
                if (!launching || booted || bootError || type == engine::LogType::Log ||
                    type == engine::LogType::Warning)
                    return;
                bootError = message;
            });
        // The launcher events outlive this run; their handlers must not outlive these flags.
        struct Unsubscribe
        {
            engine::Event<Launcher&>::Token starting, launched;
            ~Unsubscribe()
            {
                Launcher::starting().Remove(starting);
                Launcher::launched().Remove(launched);
            }
        } unsubscribe{Launcher::starting().Add([&](Launcher&) { launching = true; }),
                      Launcher::launched().Add([&](Launcher&) { booted = true; })};

        auto bridgeObject = engine::GameObject::Create("NativeBridge");
        engine::Object::DontDestroyOnLoad(bridgeObject);
        AddNativeBridge(*bridgeObject, o.platform);
        // Native messages go to the Lua host's state.
        NativeBridgeLua::getLuaEnv = [] { return XLuaManager::Instance()->GetLuaEnv(); };

        engine::SceneManager::LoadScene(package.firstScene());
        if (bootError)
            err << "tessary run: the boot failed: " << *bootError << "\n";
        else
            code = RunFrames(world, o, plan, bootError, booted, err);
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

} // namespace tessary::cli

// Installed into every Lua state of the player, the Lua host's included.
LUA_BINDINGS(PlayerPrint)
{
    lua_pushcfunction(L, tessary::cli::LuaPrint);
    lua_setglobal(L, "print");
}
