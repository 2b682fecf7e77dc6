// The application utility: its listener slots, the shutdown flag, and the folder listings.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Framework/Utils/ApplicationUtil.h"
#include "FilesTestSupport.h"
#include "engine/Application.h"
#include "engine/ClassRegistry.h"
#include "engine/SceneManager.h"

using tessary::ApplicationUtil;
using namespace files_test;

namespace {

using Tree = ApplicationUtil;

// The exact byte count matters, since the tree listing prints it. Callers pass nested paths and
// rely on WriteFile to create the missing folders.
void MakeFile(const fs::path& path, size_t size) { WriteFile(path, std::string(size, 'x')); }

// One log line as a listener received it. The defaulted comparison covers both fields, so
// comparing vectors checks text, type, order and count in one go.
struct Heard
{
    std::string message;
    engine::LogType type;
    bool operator==(const Heard&) const = default;
};

// The listener slots and the flag are static and outlast a test, so they are reset here. The
// destructor body runs before `dir` and `env` are destroyed. The listeners capture locals of the
// test by reference, so they must be gone before the engine's teardown could call them.
class ApplicationUtilTest : public ::testing::Test
{
protected:
    ApplicationUtilTest() { ApplicationUtil::ApplicationDestroy = false; }
    ~ApplicationUtilTest() override
    {
        ApplicationUtil::RemoveApplicationLogCallback();
        ApplicationUtil::SetApplicationLogErrorCallback(nullptr);
        ApplicationUtil::RemoveLowMemoryCallback();
        ApplicationUtil::ApplicationDestroy = false;
    }
    FilesEngine env;
    TempDir dir;
};

} // namespace

TEST_F(ApplicationUtilTest, LogSlotHoldsOneListener)
{
    std::vector<Heard> a, b;
    ApplicationUtil::AddApplicationLogCallback(
        [&](const std::string& m, const std::string&, engine::LogType t) { a.push_back({m, t}); });
    engine::Debug::LogWarning("one");
    // Adding a second listener replaces the first: `a` keeps just "one" and `b` hears just "two".
    ApplicationUtil::AddApplicationLogCallback(
        [&](const std::string& m, const std::string&, engine::LogType t) { b.push_back({m, t}); });
    engine::Debug::LogError("two");
    ApplicationUtil::RemoveApplicationLogCallback();
    engine::Debug::Log("three");
    ApplicationUtil::RemoveApplicationLogCallback(); // nothing left: no effect

    EXPECT_EQ(a, (std::vector<Heard>{{"one", engine::LogType::Warning}}));
    EXPECT_EQ(b, (std::vector<Heard>{{"two", engine::LogType::Error}}));
    // The utility's own subscription must leave the engine's event as well; an empty slot that
    // stayed subscribed would count as 1 here.
    EXPECT_EQ(engine::Application::logMessageReceived().Count(), 0u);
}

TEST_F(ApplicationUtilTest, ErrorFilterPassesErrorsAndExceptionsToTheLastListener)
{
    std::vector<Heard> first, second;
    std::string trace;
    // Replaced before anything is logged, so this listener must hear nothing at all.
    ApplicationUtil::SetApplicationLogErrorCallback(
        [&](const std::string& m, const std::string&, engine::LogType t) { first.push_back({m, t}); });
    ApplicationUtil::SetApplicationLogErrorCallback(
        [&](const std::string& m, const std::string& st, engine::LogType t) {
            second.push_back({m, t});
            // Overwritten by each line that passes, so at the end it holds the trace of the
            // exception, the last of the two.
            trace = st;
        });
    engine::Debug::Log("info");
    engine::Debug::LogWarning("warn");
    // Assert is a type of its own and is filtered out along with plain lines and warnings.
    engine::Debug::Write(engine::LogType::Assert, "assert");
    engine::Debug::LogError("err");
    engine::Debug::LogException("boom", "at frame 1");

    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<Heard>{{"err", engine::LogType::Error},
                          {"boom", engine::LogType::Exception}}));
    EXPECT_EQ(trace, "at frame 1");

    // The error filter and the all-lines slot are independent.
    std::vector<Heard> all;
    ApplicationUtil::AddApplicationLogCallback(
        [&](const std::string& m, const std::string&, engine::LogType t) { all.push_back({m, t}); });
    engine::Debug::LogError("both");
    EXPECT_EQ(all.size(), 1u);
    // The third entry is "both", after "err" and "boom": adding the all-lines listener did not
    // push the error listener out.
    EXPECT_EQ(second.size(), 3u);

    // No listener: the filter goes and nothing replaces it.
    ApplicationUtil::SetApplicationLogErrorCallback(nullptr);
    engine::Debug::LogError("after");
    EXPECT_EQ(second.size(), 3u);
}

TEST_F(ApplicationUtilTest, LowMemorySlot)
{
    int a = 0, b = 0;
    ApplicationUtil::AddLowMemoryCallback([&] { ++a; });
    // Three events and two listeners: the first event reaches `a`, the second only its replacement
    // `b`, and the third nobody. Each counter ends at 1.
    engine::Application::RaiseLowMemory();
    ApplicationUtil::AddLowMemoryCallback([&] { ++b; });
    engine::Application::RaiseLowMemory();
    ApplicationUtil::RemoveLowMemoryCallback();
    engine::Application::RaiseLowMemory();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(ApplicationUtilTest, AddRemoveCyclesOfTheLowMemoryListenerKeepMemoryFlat)
{
    // Each removal once left its slot behind until the next low-memory event: about 40
    // bytes a cycle, and every removal walked all the slots before it.
    auto cycles = [](int n) {
        for (int i = 0; i < n; ++i)
        {
            ApplicationUtil::AddLowMemoryCallback([] {});
            ApplicationUtil::RemoveLowMemoryCallback();
        }
    };
    // Warm-up, so that one-time allocations happen before the first reading and do not count as
    // growth.
    cycles(1000);
    // uordblks is the number of bytes malloc has handed out and not got back, so memory that was
    // freed but kept by the allocator does not count.
    const auto before = mallinfo2().uordblks;
    cycles(100000);
    const auto after = mallinfo2().uordblks;
    // At 40 bytes a cycle, 100000 cycles would add about 4 MB. The 64 KB allowed is less than one
    // byte a cycle, which leaves room for unrelated noise only.
    EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) << " bytes";
    // Checks that the slot still works after all those cycles, and that none of the removed
    // listeners blocks the new one.
    int calls = 0;
    ApplicationUtil::AddLowMemoryCallback([&] { ++calls; });
    engine::Application::RaiseLowMemory();
    EXPECT_EQ(calls, 1);
}

TEST_F(ApplicationUtilTest, FirstComponentIsKeptAndLeavesTheFlagAlone)
{
    engine::ClassRegistry::Register({"ApplicationUtil", "",
        [] { return std::make_shared<ApplicationUtil>(); }, nullptr});
    // A scene without objects: loading it replaces the current scene, so whatever survives was
    // kept on purpose.
    WriteFile(env.root.path() / "scenes/empty.json", R"({"objects": []})");

    auto first = engine::GameObject::Create("first")->AddComponent<ApplicationUtil>();
    auto second = engine::GameObject::Create("second")->AddComponent<ApplicationUtil>();
    // Lets both components go through a frame before the scene load. The load itself takes effect
    // by the Step that follows it.
    env.engine->Step();
    engine::SceneManager::LoadScene("empty");
    env.engine->Step();
    EXPECT_TRUE(first->IsAlive()) << "the first one survives scene loads";
    EXPECT_FALSE(second->IsAlive()) << "a later one stays in its scene";
    EXPECT_FALSE(ApplicationUtil::ApplicationDestroy)
        << "the later one was destroyed while the first lives";

    // The handler is called directly, so the engine keeps running. The registered component's own
    // quit leaves the flag down.
    first->OnApplicationQuit();
    EXPECT_FALSE(ApplicationUtil::ApplicationDestroy);
    engine::Object::Destroy(first->gameObjectPtr());
    env.engine->Step();
    EXPECT_FALSE(ApplicationUtil::ApplicationDestroy) << "its own destruction sets nothing";

    // With the first one gone, the next one registers itself: no flag either.
    auto third = engine::GameObject::Create("third")->AddComponent<ApplicationUtil>();
    third->OnApplicationQuit();
    EXPECT_FALSE(ApplicationUtil::ApplicationDestroy);
    // Created while the third is still registered, so it does not take that place. Once the third
    // is destroyed, the fourth is a component that never registered and whose registered one is
    // gone, which is the case where its quit handler raises the flag.
    auto fourth = engine::GameObject::Create("fourth")->AddComponent<ApplicationUtil>();
    engine::Object::Destroy(third->gameObjectPtr());
    env.engine->Step();
    EXPECT_FALSE(ApplicationUtil::ApplicationDestroy);
    fourth->OnApplicationQuit();
    EXPECT_TRUE(ApplicationUtil::ApplicationDestroy)
        << "a further component's quit handler after the registered one died";
}

TEST_F(ApplicationUtilTest, TreeOfTheCacheExample)
{
    fs::path cache = dir.path() / "Cache";
    MakeFile(cache / "AssetBundle/a.data", 2048);
    MakeFile(cache / "version.txt", 5);
    // With the default arguments there is no depth limit and files carry their size: 2048 / 1024
    // gives "2.0 KB", while 5 stays in bytes. Folders show no size.
    EXPECT_EQ(Tree::ScanDirectoryAsTree(cache.string()),
        "Cache\n"
        "└──\n"
        "    ├── AssetBundle\n"
        "    │   └── a.data  [2.0 KB]\n"
        "    └── version.txt  [5 B]\n");
    // The second argument is the depth, with 0 for no limit, and the third turns the sizes off.
    // The branches stay the same.
    EXPECT_EQ(Tree::ScanDirectoryAsTree(cache.string(), 0, false),
        "Cache\n"
        "└──\n"
        "    ├── AssetBundle\n"
        "    │   └── a.data\n"
        "    └── version.txt\n");
}

TEST_F(ApplicationUtilTest, TreeDepthAndConnectors)
{
    // r/{a/{x/{deep.txt}, y.txt}, b/{z.txt}, f.txt}
    fs::path r = dir.path() / "r";
    MakeFile(r / "a/x/deep.txt", 1);
    MakeFile(r / "a/y.txt", 1);
    MakeFile(r / "b/z.txt", 1);
    MakeFile(r / "f.txt", 1);
    const std::string level1 = "r\n└──\n"
                               "    ├── a\n"
                               "    ├── b\n"
                               "    └── f.txt\n";
    const std::string level2 = "r\n└──\n"
                               "    ├── a\n"
                               "    │   ├── x\n"
                               "    │   └── y.txt\n"
                               "    ├── b\n"
                               "    │   └── z.txt\n"
                               "    └── f.txt\n";
    const std::string all = "r\n└──\n"
                            "    ├── a\n"
                            "    │   ├── x\n"
                            "    │   │   └── deep.txt\n"
                            "    │   └── y.txt\n"
                            "    ├── b\n"
                            "    │   └── z.txt\n"
                            "    └── f.txt\n";
    struct Case
    {
        int maxDepth;
        // A reference is enough, as the three expected texts outlive the loop.
        const std::string& text;
    };
    // Depth counts levels below the root: "a" is level 1, "x" level 2 and "deep.txt" level 3, so 3
    // already shows the same tree as 0. A negative depth acts like 1, not like no limit.
    for (auto c : {Case{1, level1}, Case{-3, level1}, Case{2, level2}, Case{3, all}, Case{0, all}})
        EXPECT_EQ(Tree::ScanDirectoryAsTree(r.string(), c.maxDepth, false), c.text) << c.maxDepth;

    // The last folder's own entries continue under blanks, not under "│".
    fs::path s = dir.path() / "s";
    MakeFile(s / "only/inner/leaf", 1);
    EXPECT_EQ(Tree::ScanDirectoryAsTree(s.string(), 0, false),
        "s\n└──\n"
        "    └── only\n"
        "        └── inner\n"
        "            └── leaf\n");
}

TEST_F(ApplicationUtilTest, TreeLeavesHiddenEntriesOutOfTheCount)
{
    fs::path h = dir.path() / "h";
    MakeFile(h / ".hidden", 3);
    MakeFile(h / "b.txt", 5);
    MakeFile(h / ".git/config", 1);
    // Hiding a folder hides its contents too, so nothing of .git shows. The one visible entry
    // takes the closing connector.
    EXPECT_EQ(Tree::ScanDirectoryAsTree(h.string()), "h\n└──\n    └── b.txt  [5 B]\n");
    EXPECT_EQ(Tree::ScanDirectoryAsTree(h.string(), 0, true, true),
        "h\n└──\n"
        "    ├── .git\n"
        "    │   └── config  [1 B]\n"
        "    ├── .hidden  [3 B]\n"
        "    └── b.txt  [5 B]\n");
}

TEST_F(ApplicationUtilTest, TreeSizesAndOrder)
{
    fs::path z = dir.path() / "z";
    struct Size
    {
        const char* name;
        // 64 bits are needed, as the largest length, 5368709120, does not fit in 32.
        uint64_t length;
        const char* text;
    };
    // Names chosen so that collation order is the table's order.
    const Size sizes[] = {{"s01", 0, "0 B"}, {"s02", 1023, "1023 B"}, {"s03", 1024, "1.0 KB"},
        {"s04", 1280, "1.3 KB"}, {"s05", 1228, "1.2 KB"}, {"s06", 1048575, "1024.0 KB"},
        {"s07", 1048576, "1.0 MB"}, {"s08", 5368709120ull, "5120.0 MB"},
        {"s09", 1625292, "1.5 MB"}};
    std::string expected = "z\n└──\n";
    for (size_t i = 0; i < std::size(sizes); ++i)
    {
        WriteFile(z / sizes[i].name, "");
        // Sets the length without writing the bytes, so the 5 GB entry does not need 5 GB of data
        // written.
        fs::resize_file(z / sizes[i].name, sizes[i].length);
        expected += std::string(i + 1 == std::size(sizes) ? "    └── " : "    ├── ") +
            sizes[i].name + "  [" + sizes[i].text + "]\n";
    }
    EXPECT_EQ(Tree::ScanDirectoryAsTree(z.string()), expected);

    // Root-locale collation: punctuation, digits, then letters with lower case first.
    fs::path o = dir.path() / "o";
    // Digits compare character by character, so "10" comes before "9", and "É" sorts among the
    // letters as an e, before "z". The files are created out of order, so the listing has to sort
    // them itself.
    for (const char* n : {"z.txt", "B.txt", "b.txt", "É.txt", "a.txt", "10.txt", "9.txt", "_u.txt"})
        MakeFile(o / n, 1);
    EXPECT_EQ(Tree::ScanDirectoryAsTree(o.string(), 0, false),
        "o\n└──\n"
        "    ├── _u.txt\n"
        "    ├── 10.txt\n"
        "    ├── 9.txt\n"
        "    ├── a.txt\n"
        "    ├── b.txt\n"
        "    ├── B.txt\n"
        "    ├── É.txt\n"
        "    └── z.txt\n");
}

TEST_F(ApplicationUtilTest, TreeListsLinksToFoldersWithoutEnteringThem)
{
    fs::path l = dir.path() / "l";
    MakeFile(l / "sub/f", 1);
    // The link points back at the top folder. Following it would lead through l/sub/loop/sub and
    // so on, and the depth of 0 used below sets no limit that would end it.
    fs::create_directory_symlink(l, l / "sub/loop");
    EXPECT_EQ(Tree::ScanDirectoryAsTree(l.string(), 0, false),
        "l\n└──\n"
        "    └── sub\n"
        "        ├── f\n"
        "        └── loop\n");
}

TEST_F(ApplicationUtilTest, TreeErrorsComeBackAsText)
{
    EXPECT_EQ(Tree::ScanDirectoryAsTree(""), "Error: Path is empty");
    fs::path missing = dir.path() / "missing";
    EXPECT_EQ(Tree::ScanDirectoryAsTree(missing.string()),
        "Error: Directory not exists\n" + missing.string());
    // A path that exists but is a plain file gets the same message as a missing one.
    MakeFile(dir.path() / "file", 1);
    EXPECT_EQ(Tree::ScanDirectoryAsTree((dir.path() / "file").string()),
        "Error: Directory not exists\n" + (dir.path() / "file").string());

    // Relative paths resolve against the current folder; "\" counts as "/"; a trailing "/"
    // leaves the name line empty.
    MakeFile(dir.path() / "rel/in/x", 1);
    // The current folder belongs to the whole process. It is put back before the checks and before
    // the temporary folder goes away, so later tests do not start in a deleted folder.
    fs::path saved = fs::current_path();
    fs::current_path(dir.path());
    std::string relative = Tree::ScanDirectoryAsTree("rel\\in", 0, false);
    // The message shows the absolute path after cleaning: "." drops out and "nope/.." cancels,
    // although "nope" does not exist.
    std::string gone = Tree::ScanDirectoryAsTree("rel/./nope/../none");
    std::string trailing = Tree::ScanDirectoryAsTree("rel/in/", 0, false);
    fs::current_path(saved);
    EXPECT_EQ(relative, "in\n└──\n    └── x\n");
    EXPECT_EQ(gone, "Error: Directory not exists\n" + (dir.path() / "rel/none").string());
    EXPECT_EQ(trailing, "\n└──\n    └── x\n");
}

TEST_F(ApplicationUtilTest, TreeShowsUnreadableFoldersAsEmpty)
{
    // Root ignores permission bits, so the locked folder would list its file and the expected text
    // would be wrong.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    fs::path u = dir.path() / "u";
    MakeFile(u / "locked/secret", 1);
    MakeFile(u / "open.txt", 1);
    fs::permissions(u / "locked", fs::perms::none);
    std::string tree = Tree::ScanDirectoryAsTree(u.string(), 0, false);
    // Access is given back before the check, so the temporary folder can be removed even if the
    // comparison fails.
    fs::permissions(u / "locked", fs::perms::owner_all);
    EXPECT_EQ(tree, "u\n└──\n    ├── locked\n    └── open.txt\n");
}

TEST_F(ApplicationUtilTest, SimpleListPutsFoldersFirstIgnoringCase)
{
    fs::path d = dir.path() / "d";
    MakeFile(d / "b", 1);
    MakeFile(d / "A.txt", 1);
    fs::create_directories(d / "a");
    fs::create_directories(d / "C");
    // Folders carry a trailing "@" and come first as a group; each group is then sorted on its
    // own. Ignoring case puts "a" before "C", where plain byte order would put "C" first.
    EXPECT_EQ(ApplicationUtil::GetDirectoryContentsSimple(d.string()),
        (std::vector<std::string>{"a@", "C@", "A.txt", "b"}));

    // Upper-case mapping, not lower: "_" (0x5F) sorts after every letter.
    fs::path e = dir.path() / "e";
    // With upper-case mapping "b" compares as 0x42, below "_". With lower-case mapping it would be
    // 0x62 and "_x" would come before it.
    for (const char* n : {"_x", "b", "A", ".h"})
        MakeFile(e / n, 1);
    fs::create_directories(e / ".hd");
    EXPECT_EQ(ApplicationUtil::GetDirectoryContentsSimple(e.string()),
        (std::vector<std::string>{"A", "b", "_x"}));
    EXPECT_EQ(ApplicationUtil::GetDirectoryContentsSimple(e.string(), true),
        (std::vector<std::string>{".hd@", ".h", "A", "b", "_x"}));

    // An empty path, a missing folder and a path to a plain file all give an empty list, not an
    // exception.
    EXPECT_TRUE(ApplicationUtil::GetDirectoryContentsSimple("").empty());
    EXPECT_TRUE(ApplicationUtil::GetDirectoryContentsSimple((dir.path() / "none").string()).empty());
    EXPECT_TRUE(ApplicationUtil::GetDirectoryContentsSimple((d / "b").string()).empty());
}

TEST_F(ApplicationUtilTest, SimpleListLogsErrors)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    fs::path u = dir.path() / "u";
    MakeFile(u / "x", 1);
    // Write and execute without read: the folder can still be found and entered, but its entries
    // cannot be listed, so the failure comes from the listing itself.
    fs::permissions(u, fs::perms::owner_write | fs::perms::owner_exec);
    engine::LogCapture log;
    auto names = ApplicationUtil::GetDirectoryContentsSimple(u.string());
    // Restored before the ASSERT below, which would leave the test early and let the temporary
    // folder be cleaned up while still unreadable.
    fs::permissions(u, fs::perms::owner_all);
    EXPECT_TRUE(names.empty());
    ASSERT_EQ(log.count(engine::LogType::Error), 1u);
    // rfind from position 0 matches only at the start, so this tests the prefix and leaves the
    // system's own error text open.
    EXPECT_EQ(log.lines()[0].message.rfind("GetDirectoryContentsSimple 错误: ", 0), 0u);
}
