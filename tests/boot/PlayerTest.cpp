// The player as scripts/demo.sh runs it: `tessary run` on the packed demo, as a process, with
// its stdout lines checked in order; then its events, arguments and failures.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BootPackage.h"

using namespace boottest;

namespace {

const fs::path kPlayer = fs::path(TESSARY_BINARY_DIR) / "apps/tessary/tessary";
const fs::path kDemo = fs::path(TESSARY_BINARY_DIR) / "examples/demo/package";

struct Result
{
    int code = -1;
    std::vector<std::string> out; // stdout lines
    std::string err;
};

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Result Play(const TempDir& dir, const std::vector<std::string>& args)
{
    std::string cmd = Quote(kPlayer.string()) + " run";
    for (const auto& a : args)
        cmd += " " + Quote(a);
    fs::path out = dir.path() / "stdout.txt", err = dir.path() / "stderr.txt";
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
    size_t next = 0;
    for (const auto& line : lines)
        if (next < want.size() && line == want[next])
            ++next;
    if (next == want.size())
        return ::testing::AssertionSuccess();
    std::string all;
    for (const auto& l : lines)
        all += "\n  " + l;
    return ::testing::AssertionFailure() << "missing, in order: '" << want[next] << "'; stdout:" << all;
}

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
        Result r = Play(dir, {kDemo.string(), "--data", (dir.path() / "data").string()});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(InOrder(r.out, kDemoLines)) << "run " << run;
        EXPECT_EQ(r.out.back(), kDemoLines.back());
        EXPECT_EQ(r.err.find("[Exception]"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("create install cache") != std::string::npos, run == 1) << r.err;
        EXPECT_NE(r.err.find("frames, quit"), std::string::npos);
    }
}

TEST(PlayerTest, InjectedEventsReachTheApplicationEventScript)
{
    TempDir dir;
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
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("no launcher script started within 30 frames"), std::string::npos) << r.err;

    // Twice the game time per frame: the first timer call comes, the quit does not.
    r = Play(dir, {kDemo.string(), "--data", dir / "data", "--frames", "40",
                      "--dt", "0.02", "--time-scale", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(InOrder(r.out, {kDemoLines[0], kDemoLines[1], kDemoLines[2]}));
    EXPECT_NE(r.err.find("40 frames, frame limit reached"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / "data/LocalCache/install/install_1.txt"));
}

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

TEST(PlayerTest, EventLinesMayEndInBlanks)
{
    TempDir dir;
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
    files.scripts["Main.lua"] = "print('entry')\nerror('entry script broke')";
    fs::path package = MakePackage(dir.path(), files);
    Result r = Play(dir, {package.string(), "--data", (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 1);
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
    WriteFile(dir.path() / "data/LocalCache/AssetBundle/splash/loading.data", "not a bundle");
    Result r = Play(dir, {kDemo.string(), "--data", (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(InOrder(r.out, kDemoLines));
    EXPECT_NE(r.err.find("[Error]"), std::string::npos) << r.err;
}

} // namespace
