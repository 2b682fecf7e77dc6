// The player as scripts/demo.sh runs it: `tessary run` on the packed demo, as a process, with
// its stdout lines checked in order; then its events, arguments and failures.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BootPackage.h"

using namespace boottest;

namespace {

// Runs the built player as a child process and judges it from outside, by exit code, stdout and
// stderr. Most of the work goes through Play, which builds a shell command, sends both streams to
// files in the test's temporary folder and returns their contents; InOrder then looks for expected
// stdout lines. The tests expect 0 for a good run, 1 for a package or boot that fails and 2 for
// unusable arguments. Runs that share a data folder affect one another, since the first leaves an
// install marker there.
const fs::path kPlayer = fs::path(TESSARY_BINARY_DIR) / "apps/tessary/tessary";
// Both paths lie in the build tree, so the player has to be built and the demo packed before these
// tests run.
const fs::path kDemo = fs::path(TESSARY_BINARY_DIR) / "examples/demo/package";

struct Result
{
    // Stays -1 when the shell did not exit normally, a value that none of the expected codes
    // matches.
    int code = -1;
    std::vector<std::string> out; // stdout lines
    std::string err;
};

// Makes one shell word of any string. Inside single quotes only the quote itself is special, so
// each one closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `tessary run ARGS` (or, with `command` other than "run", `tessary COMMAND ARGS`), with
// `env` ("NAME=value ...") in front; a run that hangs is ended after 60 s.
Result Play(const TempDir& dir, const std::vector<std::string>& args, const std::string& env = "",
    const std::string& command = "run")
{
    // `env` and `command` go into the shell line unquoted, so callers quote the values inside
    // `env` themselves. A run ended by the time limit does not report 0, 1 or 2, so it can't be
    // taken for a finished one.
    std::string cmd = env + " timeout -s KILL 60 " + Quote(kPlayer.string()) + " " + command;
    for (const auto& a : args)
        cmd += " " + Quote(a);
    // Every call with the same folder overwrites these two files. The Result holds copies of their
    // contents, so an earlier one stays valid.
    fs::path out = dir.path() / "stdout.txt", err = dir.path() / "stderr.txt";
    // With empty input the player can't sit waiting for the terminal of whoever runs the tests.
    cmd += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
    int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(ReadFile(out));
    for (std::string line; std::getline(lines, line);)
        r.out.push_back(line);
    r.err = ReadFile(err);
    return r;
}

// Whether `want` appear in `lines` in this order (other lines may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
    const std::vector<std::string>& want)
{
    // Index of the next line to find. Each output line can satisfy one entry at most, so an entry
    // listed twice needs two lines. With A, B wanted and B, A, B printed, the first B is passed
    // over, then A and the second B match.
    size_t next = 0;
    for (const auto& line : lines)
        if (next < want.size() && line == want[next])
            ++next;
    if (next == want.size())
        return ::testing::AssertionSuccess();
    std::string all;
    for (const auto& l : lines)
        all += "\n  " + l;
    // `next` is below want.size() here, so want[next] exists and is the first entry that was not
    // found.
    return ::testing::AssertionFailure() << "missing, in order: '" << want[next] << "'; stdout:" << all;
}

// What the demo's scripts print, compared as whole lines. Other tests pick entries by index (0 the
// entry script, 1 the launcher's start, 2 the first timer call, last the quit), so the order
// matters to them too.
const std::vector<std::string> kDemoLines = {
    "Main.lua: the scripts are running",
    "DemoLauncher: Start",
    "DemoLauncher: timer fired (1 of 3)",
    "DemoLauncher: all done, quitting",
};

TEST(PlayerTest, DemoBootsPrintsInOrderAndQuits)
{
    TempDir dir;
    for (int run = 1; run <= 2; ++run) // the second start finds its install marker
    {
        Result r = Play(dir, {kDemo.string(), "--data", (dir.path() / "data").string(), "--strict"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(InOrder(r.out, kDemoLines)) << "run " << run;
        // InOrder allows further lines after the last match; this makes the quit line the final
        // output.
        EXPECT_EQ(r.out.back(), kDemoLines.back());
        EXPECT_EQ(r.err.find("[Exception]"), std::string::npos) << r.err;
        // Compares two truths: the message has to be there on the first run and absent on the
        // second.
        EXPECT_EQ(r.err.find("create install cache") != std::string::npos, run == 1) << r.err;
        EXPECT_NE(r.err.find("frames, quit; 0 script errors, 0 error lines"), std::string::npos) << r.err;
    }
}

TEST(PlayerTest, InjectedEventsReachTheApplicationEventScript)
{
    TempDir dir;
    // One event per line: the frame number, the event's name and, for some events, an argument.
    // The line starting with # is a comment.
    WriteFile(dir.path() / "events.txt",
        "# frame event argument\n"
        "3 focus true\n" // before the launcher started: nothing listens yet
        "40 focus false\n"
        "41 deeplink demo://open?item=7\n"
        "42 lowmemory\n"
        "60 quit\n");
    Result r = Play(dir, {kDemo.string(), "--data", (dir.path() / "data").string(), "--events",
                             (dir.path() / "events.txt").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(InOrder(r.out, {"DemoLauncher: Start", "AppEvent.lua: focus false",
                                   "AppEvent.lua: deep link demo://open?item=7"}));
    // InOrder can't show that a line is absent, so the focus change sent too early is counted
    // instead.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "AppEvent.lua: focus true"), 0);
    // Quit at frame 60: the third timer call (about frame 97) never comes.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), kDemoLines.back()), 0);
    EXPECT_NE(r.err.find("OnDeepLinkActivated demo://open?item=7"), std::string::npos);
    EXPECT_NE(r.err.find("60 frames, quit"), std::string::npos) << r.err;
}

TEST(PlayerTest, FrameLimitTimeScaleAndDataFolder)
{
    TempDir dir;
    // At time scale 0 the splash's 0.1 s never pass: the launcher does not start.
    Result r = Play(dir, {kDemo.string(), "--data", dir / "data", "--frames", "30",
                             "--time-scale", "0"});
    EXPECT_EQ(r.code, 1);
    // Not even the entry script's line is there: Main.lua does not run until the start-up has
    // passed the splash.
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("no launcher script started within 30 frames"), std::string::npos) << r.err;

    // Twice the game time per frame: the first timer call comes, the quit does not.
    r = Play(dir, {kDemo.string(), "--data", dir / "data", "--frames", "40",
                      "--dt", "0.02", "--time-scale", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    // 40 frames of 0.02 s at scale 2 make 1.6 s of game time, in place of the 0.8 s that the
    // frames alone would give.
    EXPECT_TRUE(InOrder(r.out, {kDemoLines[0], kDemoLines[1], kDemoLines[2]}));
    EXPECT_NE(r.err.find("40 frames, frame limit reached"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / "data/LocalCache/install/install_1.txt"));
}

// One failing call: `name` labels it in test output, `code` is the exact exit code, and `message`
// is a part of stderr, so the wording around it may change.
struct BadCall
{
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* message;
};

TEST(PlayerTest, BadArgumentsAndBrokenPackages)
{
    TempDir dir;
    WriteFile(dir.path() / "bad-events.txt", "5 jump high\n");
    WriteFile(dir.path() / "empty/Scenes/build.json", R"({"scenes": []})");
    // With this folder beside the scene list, the run gets as far as complaining about the empty
    // list and is not turned away as "not a game package".
    fs::create_directories(dir.path() / "empty/StreamingAssets");
    const std::string demo = kDemo.string();
    const std::string data = (dir.path() / "data").string();
    const std::vector<BadCall> calls = {
        {"no package", {}, 2, "no package given"},
        {"unknown option", {demo, "--fast"}, 2, "unknown option --fast"},
        {"bad frames", {demo, "--frames", "0"}, 2, "--frames wants"},
        {"bad dt", {demo, "--dt", "x"}, 2, "--dt wants a number"},
        {"bad event", {demo, "--events", (dir.path() / "bad-events.txt").string()}, 2,
            "bad-events.txt:1: unknown event 'jump'"},
        {"missing package", {dir / "nowhere", "--data", data}, 1, "not a game package"},
        {"no scenes", {(dir.path() / "empty").string(), "--data", data}, 1, "at least one scene"},
    };
    // The checks in the loop are EXPECT, so one failing case does not hide those after it.
    for (const auto& c : calls)
    {
        Result r = Play(dir, c.args);
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST(PlayerTest, NonFiniteTimesAndAFolderOfEventsAreRefused)
{
    TempDir dir;
    // On Linux a folder can be opened for reading, and the error comes only with the read itself;
    // without a check there it could pass for an empty events file.
    fs::create_directories(dir.path() / "events-folder");
    const std::string demo = kDemo.string();
    const std::string data = (dir.path() / "data").string();
    // Each would run (or hang in the first frame) instead of failing at once.
    const std::vector<BadCall> calls = {
        {"infinite dt", {demo, "--data", data, "--frames", "5", "--dt", "inf"}, 2, "--dt wants"},
        {"dt past float", {demo, "--data", data, "--frames", "5", "--dt", "1e39"}, 2,
            "--dt wants"},
        {"infinite scale", {demo, "--data", data, "--frames", "5", "--time-scale", "inf"}, 2,
            "--time-scale wants"},
        {"huge scale", {demo, "--data", data, "--frames", "5", "--time-scale", "1e30"}, 2,
            "--time-scale wants"},
        {"events folder", {demo, "--data", data, "--frames", "5", "--events",
            (dir.path() / "events-folder").string()}, 2, "cannot read the events file"},
    };
    for (const auto& c : calls)
    {
        Result r = Play(dir, c.args);
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST(PlayerTest, AHugeFrameTimeRunsOneCappedFrame)
{
    // 1e30 s once hung the first frame in its fixed steps.
    TempDir dir;
    // The exit code is left unchecked here, since a single frame need not be enough to start the
    // launcher, and a run without a launcher ends with 1.
    Result r = Play(dir, {kDemo.string(), "--data", dir / "data", "--frames", "1", "--dt", "1e30"});
    EXPECT_NE(r.err.find("1 frames"), std::string::npos) << r.err;
    r = Play(dir, {kDemo.string(), "--data", dir / "data", "--frames", "3", "--dt", "1e30"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Three such frames take the start-up past the splash and into the launcher's Start.
    EXPECT_TRUE(InOrder(r.out, {kDemoLines[0], kDemoLines[1]}));
}

TEST(PlayerTest, EventLinesMayEndInBlanks)
{
    TempDir dir;
    // The endings differ on purpose: a space and a tab, two spaces, one space. Blanks left on the
    // link would break the whole-line match below, and "quit" with a blank has to be recognised as
    // the same event.
    WriteFile(dir.path() / "events.txt",
        "40 focus false \t\n"
        "41 deeplink demo://open?item=7  \n"
        "60 quit \n");
    Result r = Play(dir, {kDemo.string(), "--data", (dir.path() / "data").string(), "--events",
                             (dir.path() / "events.txt").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(InOrder(r.out, {"DemoLauncher: Start", "AppEvent.lua: focus false",
                                   "AppEvent.lua: deep link demo://open?item=7"}));
}

TEST(PlayerTest, AFailingBootEndsTheRunWithItsError)
{
    TempDir dir;
    PackageFiles files = DefaultFiles();
    // Prints before it fails, so the test can tell that the script was reached and that its output
    // survives a failed boot.
    files.scripts["Main.lua"] = "print('entry')\nerror('entry script broke')";
    fs::path package = MakePackage(dir.path(), files);
    Result r = Play(dir, {package.string(), "--data", (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 1);
    // front() on an empty vector is undefined, so the test stops here if nothing was printed.
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.front(), "entry");
    EXPECT_NE(r.err.find("tessary run: the boot failed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("entry script broke"), std::string::npos) << r.err;
}

} // namespace

namespace {

// A damaged splash picture in the local cache is logged, and the start-up goes on.
TEST(PlayerTest, ADamagedSplashBundleDoesNotStopTheBoot)
{
    TempDir dir;
    // This is where the splash looks for its picture, and it does so before the install check
    // clears the cache; the unreadable file is therefore really opened.
    WriteFile(dir.path() / "data/LocalCache/AssetBundle/splash/loading.data", "not a bundle");
    Result r = Play(dir, {kDemo.string(), "--data", (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(InOrder(r.out, kDemoLines));
    EXPECT_NE(r.err.find("[Error]"), std::string::npos) << r.err;
}

} // namespace

namespace {

// The launcher script of the tests below: prints its start, quits after `quitAfter` frames.
const char* kPrintingLauncher = R"(
    local Launcher = {}
    function Launcher:Start() print("launcher: Start") end
    return Launcher
)";

// Each line carries the prefix "main: ", which sets it apart from what the stale build's script
// prints. The player's messages arrive in the global function OnGetNativeMessage.
const char* kMessageMain = R"(
    print("main: fresh build")
    NativeConfigManager = {}
    function NativeConfigManager:GetScriptConfigKV(name, key, default) return default end
    function OnGetNativeMessage(text) print("main: message " .. text) end
)";

// A message while the splash runs must wait for the install check, which deletes the scripts
// an older build left in the local cache: else they run, and their bundle stays loaded.
TEST(PlayerTest, MessagesDuringTheSplashWaitForTheLauncher)
{
    TempDir dir;
    PackageFiles files = DefaultFiles();
    files.scripts["Main.lua"] = kMessageMain;
    files.scripts["Boot/Launcher.lua"] = kPrintingLauncher;
    fs::path package = MakePackage(dir.path(), files);
    // An older build's scripts in the local cache (no install marker for build 7).
    WriteFile(dir.path() / "stale/Main.lua",
        "print('main: STALE build')\nfunction OnGetNativeMessage(t) print('stale: ' .. t) end");
    // The old build gets a launcher as well, so its scripts form a complete set that could run in
    // place of the package's.
    WriteFile(dir.path() / "stale/Boot/Launcher.lua", kPrintingLauncher);
    tessary::pack::PackScripts(dir.path() / "stale", dir.path() / "data/LocalCache/AssetBundle");
    // The splash lasts 0.1 s, about six frames of 1/60 s: the messages at frames 1 and 2 fall
    // inside it, and the one at frame 30 comes after the launcher has started.
    WriteFile(dir.path() / "events.txt", "1 message first\n2 message second\n30 message late\n");

    Result r = Play(dir, {package.string(), "--data", (dir.path() / "data").string(), "--frames",
                             "40", "--events", (dir.path() / "events.txt").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    // The stale Main.lua prints STALE as soon as it runs, so a single such line shows that the old
    // scripts were loaded, even if no message reached them.
    for (const auto& line : r.out)
        EXPECT_EQ(line.find("STALE"), std::string::npos) << line;
    // The early messages are held back, not lost: both come after the launcher's Start and in the
    // order they were sent.
    EXPECT_TRUE(InOrder(r.out, {"main: fresh build", "launcher: Start", "main: message first",
                                   "main: message second", "main: message late"}));
}

// A script-bound component beside the launcher reaches the host before the install check:
// the engine order stays, with one warning naming it.
TEST(PlayerTest, AHostMadeBeforeTheInstallCheckIsWarnedOnce)
{
    TempDir dir;
    PackageFiles files = DefaultFiles();
    files.scripts["Extra.lua"] = "return {}";
    fs::path package = MakePackage(dir.path(), files);
    // Replaces the scene from MakePackage. Both helpers stand before the launcher in the list, so
    // the first of them creates the host and the second finds it already there.
    WriteFile(package / "Scenes/LauncherScene.json",
        R"({"objects": [{"id": 1, "name": "Helper", "components": [{"type": "LuaBehaviour", "settings": {"scriptFile": "Extra.lua"}}]},
                        {"id": 2, "name": "Helper2", "components": [{"type": "LuaBehaviour", "settings": {"scriptFile": "Extra.lua"}}]},
                        {"id": 3, "name": "Launcher", "components": [{"type": "Launcher", "settings": {"scriptFile": "Boot/Launcher.lua"}}]}]})");
    Result r = Play(dir, {package.string(), "--data", (dir.path() / "data").string(), "--frames", "20"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string warning = "the Lua host was created by the LuaBehaviour on 'Helper' (scriptFile 'Extra.lua') before";
    EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
    // Searches on from just behind the first hit. Looking for the shorter text catches a second
    // warning whichever object it names, Helper2 included.
    EXPECT_EQ(r.err.find("the Lua host was created", r.err.find(warning) + 1), std::string::npos) << r.err;
}

TEST(PlayerTest, ALauncherSceneThatDoesNotLoadEndsTheRunAtOnce)
{
    struct Case
    {
        const char* name;
        const char* scene; // null: no file
        const char* cause;
    };
    // The first cause is checked in full. The other two stop after the colon, so the parser's own
    // wording is not pinned down.
    const Case cases[] = {
        {"missing", nullptr, "the scene 'LauncherScene' couldn't be loaded: there is no scene of that name"},
        {"malformed", "{\"objects\": [", "the scene 'LauncherScene' couldn't be loaded: "},
        {"not a scene", "{\"objects\": 5}", "the scene 'LauncherScene' couldn't be loaded: "},
    };
    for (const auto& c : cases)
    {
        // A new folder per case, so neither the scene file nor an install marker carries over to
        // the next one.
        TempDir dir;
        fs::path package = MakePackage(dir.path(), DefaultFiles());
        // MakePackage has already written a working launcher scene; unless it is removed, the
        // "missing" case would simply boot.
        fs::remove(package / "Scenes/LauncherScene.json");
        if (c.scene)
            WriteFile(package / "Scenes/LauncherScene.json", c.scene);
        Result r = Play(dir, {package.string(), "--data", (dir.path() / "data").string()});
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.err;
        // At once: within the frames the start-up's file reads take, not after a wait. (Those
        // reads finish on worker threads, so the exact frame depends on the machine.)
        const std::string failed = "tessary run: the boot failed at frame ";
        const size_t at = r.err.find(failed);
        // The lines below read from `at` onwards; with npos the position would be meaningless, so
        // the test stops here.
        ASSERT_NE(at, std::string::npos) << c.name << ": " << r.err;
        // stol reads the digits after the prefix and stops at the first other character. The limit
        // of 600 frames equals ten seconds at 1/60 s.
        EXPECT_LT(std::stol(r.err.substr(at + failed.size())), 600) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << c.name << ": " << r.err;
    }
}

// One rule for errors after the boot: the summary counts them, --strict fails on any.
TEST(PlayerTest, StrictFailsOnScriptErrorsAfterTheBoot)
{
    struct Case
    {
        const char* name;
        const char* launcher;
        int strictCode;
        const char* summary;
    };
    // The summary for the Update error leaves out the number, because Update fails once per frame
    // and the total depends on the frame in which the launcher started. The timers are set to 0.05
    // s, three frames of 1/60 s, and so fire within the 20 frames. A callback that raises an error
    // is not called again, hence exactly 1. Engine.Debug.LogError counts as an error line and not
    // as a script error.
    const Case cases[] = {
        {"clean", "local L = {} function L:Start() print('ok') end return L", 0,
            "20 frames, frame limit reached; 0 script errors, 0 error lines"},
        {"Update error",
            "local L = {} function L:Start() end function L:Update() error('update broke') end return L", 1,
            "script errors, 0 error lines"},
        {"timer error",
            "local L = {} function L:Start() Native.TimerManager.Instance:AddTimer(0.05, "
            "function() error('timer broke') end) end return L", 1,
            "20 frames, frame limit reached; 1 script errors, 0 error lines"},
        {"error line",
            "local L = {} function L:Start() Native.TimerManager.Instance:AddTimer(0.05, "
            "function() Engine.Debug.LogError('bad') end) end return L", 1,
            "0 script errors, 1 error lines"},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        PackageFiles files = DefaultFiles();
        files.scripts["Boot/Launcher.lua"] = c.launcher;
        fs::path package = MakePackage(dir.path(), files);
        // Also covers the --name=value form of the options; the other tests pass name and value as
        // two arguments.
        const std::vector<std::string> args = {package.string(), "--data=" + (dir.path() / "data").string(), "--frames=20"};
        Result loose = Play(dir, args);
        EXPECT_EQ(loose.code, 0) << c.name << ": " << loose.err;
        EXPECT_NE(loose.err.find(c.summary), std::string::npos) << c.name << ": " << loose.err;
        std::vector<std::string> strict = args;
        strict.push_back("--strict");
        // Runs over the data folder of the loose run, so this is a second start that finds the
        // install marker.
        Result r = Play(dir, strict);
        EXPECT_EQ(r.code, c.strictCode) << c.name << ": " << r.err;
        // The same summary as without --strict: the option changes the exit code, not the
        // counting.
        EXPECT_NE(r.err.find(c.summary), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST(PlayerTest, SigtermEndsTheRunWithTheSummary)
{
    TempDir dir;
    PackageFiles files = DefaultFiles();
    files.scripts["Boot/Launcher.lua"] = kPrintingLauncher;
    fs::path package = MakePackage(dir.path(), files);
    // Play waits until the player has ended and so can't signal it midway; this test starts the
    // process itself and keeps its own output files.
    fs::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
    for (int sig : {SIGTERM, SIGINT})
    {
        // Otherwise the second round would find the first round's "launcher: Start" and send its
        // signal before the new process has booted.
        fs::remove(out);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            // The streams are redirected in the child before execl, and the player inherits them
            // across it.
            std::freopen(out.c_str(), "w", stdout);
            std::freopen(err.c_str(), "w", stderr);
            // No --frames is given, so the run goes on until the signal comes. --realtime keeps it
            // at the pace of the clock, so it is still running then.
            execl(kPlayer.c_str(), "tessary", "run", package.c_str(), "--data",
                (dir.path() / "data").c_str(), "--realtime", "--dt", "0.01", nullptr);
            // Reached only if execl fails. _exit leaves at once, so the forked copy of the test
            // program neither runs exit handlers nor goes on with the tests; 127 is the shell's
            // code for a command not found.
            _exit(127);
        }
        // Wait for the boot, then stop it mid-run.
        for (int i = 0; i < 1000 && ReadFile(out).find("launcher: Start") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop above gives up after 1000 waits of 10 ms, about ten seconds. The signal is sent
        // either way, so a player that never boots does not block waitpid for ever.
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A signal with its default action would end the process without an exit code. A normal
        // exit shows that the player caught it and shut down by itself.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        // The shell's convention for signals: SIGTERM is 15 and gives 143, SIGINT is 2 and gives
        // 130.
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        std::string text = ReadFile(err);
        EXPECT_NE(text.find(sig == SIGTERM ? "frames, terminated (SIGTERM); 0 script errors"
                                           : "frames, interrupted (SIGINT); 0 script errors"),
            std::string::npos) << text;
    }
}

TEST(PlayerTest, EventsNothingHearsAreWarned)
{
    TempDir dir;
    // Frames 1 to 3 fall into the splash, before any script listens; frames 50 and 55 come after
    // the launcher has started.
    WriteFile(dir.path() / "events.txt",
        "1 focus false\n2 deeplink demo://early\n3 lowmemory\n50 message hi\n55 focus true\n60 quit\n");
    const std::string events = (dir.path() / "events.txt").string();
    Result r = Play(dir, {kDemo.string(), "--data", (dir.path() / "data").string(), "--events", events,
                             "--platform", "LinuxPlayer"});
    // Dropped events are warnings and leave the exit code at 0.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("warning: frame 2: deep link 'demo://early' arrived before anything listens"),
        std::string::npos) << r.err;
    EXPECT_NE(r.err.find("warning: frame 3: low-memory event arrived before"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("warning: frame 1: focus false arrived before anything listens"), std::string::npos) << r.err;
    // Once the scripts started AppEvent, focus changes have a listener.
    EXPECT_EQ(r.err.find("warning: frame 55"), std::string::npos) << r.err;
    // By frame 50 the scripts are running, so the reason here is the platform chosen with
    // --platform and not the timing.
    EXPECT_NE(r.err.find("warning: frame 50: native message 'hi' dropped: the platform LinuxPlayer has no native bridge"),
        std::string::npos) << r.err;
}

TEST(PlayerTest, VersionHelpAndTheDataFolderPerPackage)
{
    TempDir dir;
    // The last argument takes the place of "run", so this calls `tessary --version` without
    // further arguments.
    Result r = Play(dir, {}, "", "--version");
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(r.out[0], "tessary " TESSARY_VERSION);
    r = Play(dir, {}, "", "help");
    // InOrder compares whole lines, so the two leading spaces and the column gap are part of what
    // is checked.
    EXPECT_TRUE(InOrder(r.out, {"  run PACKAGE [options]   boot a game package headless"}));
    r = Play(dir, {"run"}, "", "help");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(InOrder(r.out, {"usage: tessary run PACKAGE [options]"}));
    r = Play(dir, {"pack"}, "", "help");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(InOrder(r.out, {"tessary pack scripts DIR -o OUT [--bits 32|64|both]"}));

    // Two packages in folders of the same name get a data folder each.
    fs::path a = MakePackage(dir.path() / "a", DefaultFiles());
    fs::path b = MakePackage(dir.path() / "b", DefaultFiles());
    // The path is quoted here because Play puts `env` into the shell line as it stands.
    const std::string env = "XDG_DATA_HOME=" + Quote((dir.path() / "xdg").string());
    // No --data is given, so the player chooses the folder itself, below XDG_DATA_HOME. The 20
    // frames are enough for the launcher to start; otherwise the code would be 1.
    for (const auto& p : {a, b})
        EXPECT_EQ(Play(dir, {p.string(), "--frames", "20"}, env).code, 0);
    std::vector<std::string> folders;
    for (const auto& e : fs::directory_iterator(dir.path() / "xdg/tessary"))
        folders.push_back(e.path().filename().string());
    ASSERT_EQ(folders.size(), 2u);
    // Both packages are folders called "package", so the part after the dash is what keeps their
    // data apart.
    for (const auto& f : folders)
        EXPECT_TRUE(f.starts_with("package-")) << f;
}

} // namespace

namespace {

// A misspelt setting used to do nothing at all; now it is named.
TEST(PlayerTest, ASceneSettingNoComponentReadsIsWarned)
{
    TempDir dir;
    fs::path package = MakePackage(dir.path(), DefaultFiles());
    // The key differs from scriptFile by one capital letter; names are compared with case, so the
    // launcher gets no script.
    WriteFile(package / "Scenes/LauncherScene.json",
        R"({"objects": [{"id": 1, "name": "Launcher", "components": [{"type": "Launcher", "settings": {"scriptFIle": "Boot/Launcher.lua"}}]}]})");
    Result r = Play(dir, {package.string(), "--data", (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("[Warning] Scene 'LauncherScene': the setting 'scriptFIle' of the component "
                         "'Launcher' on 'Launcher' is not read by that component"),
        std::string::npos) << r.err;
    // Two messages for one mistake: the warning names the unread key, and the launcher's own error
    // tells what it lacks as a result.
    EXPECT_NE(r.err.find("Launcher: no scriptFile is set"), std::string::npos) << r.err;
}

} // namespace
