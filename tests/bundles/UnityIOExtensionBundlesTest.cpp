// Bundle loading for the scripts: folder precedence, the loaded-bundle table and its rescan
// interval, asynchronous loads with cancel and clear, asset routines, the bundle-name rule.
#include <climits>

#include "engine/Time.h"

#include "BundleEnv.h"

using namespace engine;
using namespace tessary;
using bundletest::Asset;
using bundletest::BundleEnv;
using B = UnityIOExtensionBundles;

namespace {

std::string TextIn(const AssetBundlePtr& bundle, const std::string& name)
{
    auto t = bundle ? bundle->LoadAsset<TextAsset>(name) : nullptr;
    return t ? std::string(t->bytes()) : "<none>";
}

// With an item given, the entry must also hold that very load, which tells two loads of one name
// apart. Without it, any entry of the name counts.
bool Pending(const std::string& name, const AssetBundleAsyncItem* item = nullptr)
{
    for (auto& [n, i] : B::assetBundleAsyncDic)
        if (n == name && (!item || i.get() == item))
            return true;
    return false;
}

// Asks the engine itself rather than the table in B, so it also sees bundles that B never
// recorded.
bool InEngine(const std::string& name)
{
    for (auto& b : AssetBundle::GetAllLoadedAssetBundles())
        if (b->name() == name)
            return true;
    return false;
}

} // namespace

TEST(GetLuaBundleName, FollowsTheRule)
{
    struct Case
    {
        const char* prefix;
        const char* path;
        const char* bundle;
    };
    // The rule finds the first "modules", skips it and one more unit, and takes the next unit's
    // code modulo 10. In "a/modules/d" that unit is "d", 100, giving 0; in "a/modules/9" it is 57,
    // giving 7. Without "modules", or with it at position 0, the core bundle is chosen.
    const Case cases[] = {
        {"lj64", "Assets/LuaJit/64/modules/battle/x.lua.bytes", "lj64_8.data"},
        {"lj64", "Assets/LuaJit/64/Main.lua.bytes", "lj64_core.data"},
        {"lj32", "Assets/LuaJit/32/Modules/Common/UI.lua.bytes", "lj32_9.data"},
        {"lj64", "Assets/LuaScripts/Modules/Common/UI.lua", "lj64_9.data"},
        // "modules" at the very start is the core bundle, in any case.
        {"lj64", "modules/battle/x.lua", "lj64_core.data"},
        {"lj64", "MODULES/battle/x.lua", "lj64_core.data"},
        {"lj64", "modules", "lj64_core.data"},
        // The picked character is lower-cased first: "B" counts as "b" (98).
        {"lj64", "a/Modules/Battle", "lj64_8.data"},
        {"lj64", "a/modules/d", "lj64_0.data"},
        {"lj64", "a/modules/e", "lj64_1.data"},
        {"lj64", "a/modules/x", "lj64_0.data"},
        {"lj64", "a/modules/0", "lj64_8.data"},
        {"lj64", "a/modules/9", "lj64_7.data"},
        // Whatever stands behind "modules" is skipped, not only "/".
        {"lj64", "a/modulesXb", "lj64_8.data"},
        // Only the first occurrence counts.
        {"lj64", "a/modules/c/modules/b", "lj64_9.data"},
        // UTF-16 code units: "é" is 233 (its first UTF-8 byte would be 195), "É" lowers to
        // "é", and a character outside the BMP gives its high surrogate 0xD83D (55357).
        {"lj64", "a/modules/\xC3\xA9", "lj64_3.data"},
        {"lj64", "a/modules/\xC3\x89", "lj64_3.data"},
        {"lj64", "a/modules/\xF0\x9F\x98\x80", "lj64_7.data"},
        // Positions count code units too: two units before "modules" change nothing.
        {"lj64", "\xF0\x9F\x98\x80modules/b", "lj64_8.data"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(B::GetLuaBundleName(c.prefix, c.path), c.bundle) << c.path;

    // Here the path ends before the picked character. In "a/modules/" the word starts at 2, so the
    // unit at 2 + 7 + 1 = 10 is wanted, but the path has only the positions 0 to 9.
    for (const char* path : {"a/modules", "a/modules/", "Assets/LuaJit/64/Modules/"})
        EXPECT_THROW(B::GetLuaBundleName("lj64", path), std::out_of_range) << path;
}

TEST(GetLuaBundleName, LowerCasesPathsByCodePoint)
{
    EXPECT_EQ(LowerCasePath("Assets/LuaJit/64/Main.lua.bytes"), "assets/luajit/64/main.lua.bytes");
    // Letters outside ASCII are lower-cased as well, so a plain byte-wise conversion would not be
    // enough.
    EXPECT_EQ(LowerCasePath("\xC3\x84\xC3\x96/\xC3\x89.LUA"), "\xC3\xA4\xC3\xB6/\xC3\xA9.lua");
    EXPECT_EQ(LowerCasePath("A\xFF"), "a\xEF\xBF\xBD") << "ill-formed bytes become U+FFFD";
    // The result has three units: "é" takes one in UTF-16, although it is two bytes in UTF-8.
    EXPECT_EQ(LowerCaseUtf16("AB\xC3\x89"), u"ab\u00e9");
}

TEST(GetLuaBundleName, TheLoadersOnePassAgreesWithLowerCasePathAndTheRule)
{
    // Every ASCII byte at every offset within an 8-byte word, then the non-ASCII and
    // throwing cases of the rule.
    std::string ascii;
    for (int c = 1; c < 0x80; ++c)
        ascii.push_back(char(c));
    std::vector<std::string> paths;
    // Rotating the string moves each byte through all eight positions of a word. It also changes
    // the character behind "modules/": its code is shift + 1, so the nine paths choose the digits
    // 1 to 9.
    for (size_t shift = 0; shift < 9; ++shift)
        paths.push_back("x/modules/" + ascii.substr(shift) + ascii.substr(0, shift));
    for (const char* p : {"", "A", "Assets/LuaJit/64/Modules/Battle/Unit.lua.bytes", "ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{",
             "a/modules/\xC3\x89", "\xF0\x9F\x98\x80modules/b", "A\xFF/modules/c"})
        paths.push_back(p);
    // The output string is deliberately reused and starts longer than some of the paths, so old
    // text that is not fully replaced shows up in the comparison.
    std::string lower = "left over from an earlier, longer path";
    for (const std::string& path : paths)
    {
        // The slot carries the choice of bundle from the one pass over the path to LuaBundleName,
        // so the path need not be searched again.
        int slot = B::LowerCaseLuaPath(path, lower);
        EXPECT_EQ(lower, LowerCasePath(path)) << path;
        EXPECT_EQ(B::LuaBundleName("lj64", slot), B::GetLuaBundleName("lj64", path)) << path;
    }
    // The fast pass must refuse the same short paths as the rule, also when an upper-case or
    // non-ASCII letter comes before the missing character.
    for (const char* path : {"a/modules", "a/MODULES/", "a/\xC3\x89/modules/"})
        EXPECT_THROW(B::LowerCaseLuaPath(path, lower), std::out_of_range) << path;
}

using BundleLoading = BundleEnv;

TEST_F(BundleLoading, LocalCopyWinsOverThePackageCopy)
{
    // The two files get different heads, four zero bytes and four 0xff bytes, and both must load:
    // the content of the head has no influence. The zero head needs the counted constructor,
    // because a literal would end at its first NUL.
    bundletest::WriteBundleFile(localDir / "ui/a.data", "ui/a.data",
                                {{"from.txt", AssetKind::Text, "local"}}, std::string(4, '\0'));
    bundletest::WriteBundleFile(packageDir / "ui/a.data", "ui/a.data",
                                {{"from.txt", AssetKind::Text, "package"}}, "\xff\xff\xff\xff");
    EXPECT_EQ(B::ResolveBundlePath("ui/a.data"), (localDir / "ui/a.data").string());

    auto bundle = B::LoadAssetBundle("ui/a.data");
    EXPECT_EQ(TextIn(bundle, "from.txt"), "local");
    EXPECT_TRUE(B::assetBundleDic.empty()) << "loads do not enter the table";
    // The engine must let go of this bundle before the package copy, which has the same name, can
    // be loaded.
    bundle->Unload(true);

    std::filesystem::remove(localDir / "ui/a.data");
    bundle = B::LoadAssetBundle("ui/a.data");
    EXPECT_EQ(TextIn(bundle, "from.txt"), "package");
    // The location path is the bundle name unchanged, without either folder in front.
    EXPECT_EQ(B::GetAssetLocationPath("ui/a.data"), "ui/a.data");
}

TEST_F(BundleLoading, AFailedLoadFallsBackToTheBundleTheEngineHolds)
{
    auto elsewhere = dir.path() / "elsewhere";
    bundletest::WriteBundleFile(elsewhere / "held", "held.data", {{"x", AssetKind::Text, "held"}});
    bundletest::WriteBundleFile(elsewhere / "late", "late.data", {{"x", AssetKind::Text, "late"}});
    // The last argument skips the 4-byte head. The file lies outside the local and the package
    // folder, so a load by name cannot find it and has to fall back to the bundle the engine
    // already holds.
    auto held = AssetBundle::LoadFromFile((elsewhere / "held").string(), 0, 4);
    ASSERT_TRUE(held);

    // The first rescan of the run always happens.
    EXPECT_EQ(B::LoadAssetBundle("held.data"), held);
    EXPECT_EQ(B::lastRefreshCacheTimeStamp, now);

    // Loaded after that rescan: not seen until the interval has passed, strictly.
    auto late = AssetBundle::LoadFromFile((elsewhere / "late").string(), 0, 4);
    // The clock counts milliseconds and the interval seconds. Exactly 3000 after the rescan is not
    // yet more than the interval; the single millisecond added below makes the difference.
    now += 3000;
    EXPECT_EQ(B::LoadAssetBundle("late.data"), nullptr);
    EXPECT_EQ(B::LoadAssetBundle("held.data"), held) << "seen by the earlier rescan";
    now += 1;
    EXPECT_EQ(B::LoadAssetBundle("late.data"), late);

    // A dead entry goes at the next lookup, with or without a rescan.
    held->Unload(false);
    EXPECT_EQ(B::GetAssetBundleFromCache("held.data", false), nullptr);
    // The lookup must erase the dead entry, not just hide it by returning null.
    EXPECT_FALSE(B::assetBundleDic.count("held.data"));
    // Far past the interval, so this lookup does rescan. It still finds nothing, because the
    // engine no longer holds the bundle.
    now += 10'000;
    EXPECT_EQ(B::TryGetAssetBundleFromCache("held.data"), nullptr);
}

TEST_F(BundleLoading, RescanIntervalRule)
{
    struct Case
    {
        int32_t interval;
        double last;
        double now;
        bool rescans;
    };
    // A rescan happens when now - last is greater than interval * 1000. The case 4000.5 gives
    // 3000.5 > 3000, so the clock must not be cut to whole milliseconds. An interval of 3,000,000
    // means 3e9 ms, which 32 bits would turn into -1,294,967,296. A negative interval is exceeded
    // even when no time has passed.
    const Case cases[] = {
        {3, 1000, 4000, false}, // exactly the interval: not more
        {3, 1000, 4000.5, true},
        {3, 1000, 4001, true},
        {0, 5000, 5000, false}, // 0: whenever the clock has advanced
        {0, 5000, 5001, true},
        {-1, 5000, 5000, true},
        // 3,000,000 s: the product in 32 bits would wrap negative and rescan every time.
        {3'000'000, 1000, 1000 + 1e9, false},
        {3'000'000, 1000, 1000 + 3e9 + 1, true},
        {INT32_MAX, 0, 1e12, false},
        {INT32_MIN, 1e12, 1e12, true},
    };
    auto elsewhere = dir.path() / "held";
    bundletest::WriteBundleFile(elsewhere, "held.data", {{"x", AssetKind::Text, "held"}});
    ASSERT_TRUE(AssetBundle::LoadFromFile(elsewhere.string(), 0, 4));
    for (const auto& c : cases)
    {
        // Empties the table, so that the count below tells whether this very case rescanned. It
        // also sets the time stamp to 0 and therefore has to come before the case's own values are
        // set.
        B::Clear();
        B::ReloadAssetBundlesInterval = c.interval;
        B::lastRefreshCacheTimeStamp = c.last;
        now = c.now;
        B::ReloadAssetBundles();
        EXPECT_EQ(B::lastRefreshCacheTimeStamp, c.rescans ? c.now : c.last)
            << c.interval << " " << c.last << " " << c.now;
        EXPECT_EQ(B::assetBundleDic.count("held.data"), c.rescans ? 1u : 0u);
    }
}

TEST_F(BundleLoading, AsyncLoadCallsBackOnALaterFrame)
{
    bundletest::WriteBundleFile(packageDir / "a.data", "a.data", {{"x", AssetKind::Text, "a"}});
    int startFrame = Time::frameCount(), calledFrame = -1, calls = 0;
    AssetBundlePtr got;
    runner->StartCoroutine(B::LoadAssetBundleAsync("a.data", [&](AssetBundlePtr b) {
        got = b;
        calledFrame = Time::frameCount();
        ++calls;
    }));
    EXPECT_TRUE(Pending("a.data"));
    Step(3);
    EXPECT_EQ(calls, 1);
    // The callback must never run inside the call that starts the load; scripts can rely on at
    // least one frame in between.
    EXPECT_GT(calledFrame, startFrame);
    EXPECT_EQ(TextIn(got, "x"), "a");
    EXPECT_FALSE(Pending("a.data"));

    // A load that yields nothing calls back with null.
    runner->StartCoroutine(B::LoadAssetBundleAsync("missing.data", [&](AssetBundlePtr b) {
        got = b;
        ++calls;
    }));
    Step(3);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(Pending("missing.data"));

    // The routine is never started here, so the exception has to come from the call itself and not
    // from its first step.
    EXPECT_THROW(B::LoadAssetBundleAsync("a.data", nullptr), std::invalid_argument);
}

TEST_F(BundleLoading, FolderAndNulNamesFailInBothLoadsAndCallBackOnceWithNull)
{
    // Each once asked for an allocation of 2^63 bytes, and its asynchronous load never
    // called back.
    bundletest::WriteBundleFile(packageDir / "a.data", "a.data", {{"x", AssetKind::Text, "a"}});
    std::filesystem::create_directories(packageDir / "splash");
    std::filesystem::create_directories(localDir / "local-folder");
    const std::string names[] = {"", "splash", "local-folder", std::string("a.data\0x", 8)};
    for (const std::string& name : names)
    {
        SCOPED_TRACE("name '" + name + "'");
        {
            // The capture lives only in this block, so errors logged by the asynchronous load
            // below do not enter the count of exactly one.
            engine::LogCapture log;
            EXPECT_EQ(B::LoadAssetBundle(name), nullptr);
            EXPECT_EQ(log.count(engine::LogType::Error), 1u);
        }
        int calls = 0;
        AssetBundlePtr got = B::LoadAssetBundle("a.data"); // a non-null to overwrite
        ASSERT_TRUE(got);
        // Unloaded but still referenced: the engine no longer holds a.data, while got stays
        // non-null until the callback overwrites it.
        got->Unload(true);
        runner->StartCoroutine(B::LoadAssetBundleAsync(name, [&](AssetBundlePtr b) {
            got = b;
            ++calls;
        }));
        Step(4);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, nullptr);
        EXPECT_FALSE(Pending(name));
    }
}

TEST_F(BundleLoading, ASecondLoadOfAPendingNameGetsNullAfterTheFirst)
{
    bundletest::WriteBundleFile(packageDir / "a.data", "a.data", {{"x", AssetKind::Text, "a"}});
    std::vector<std::string> order;
    AssetBundlePtr first, second;
    bool secondCalled = false;
    runner->StartCoroutine(B::LoadAssetBundleAsync("a.data", [&](AssetBundlePtr b) {
        first = b;
        order.push_back("first");
    }));
    // Kept so that the check below can tell the original load from a replacement under the same
    // name.
    auto pendingItem = B::assetBundleAsyncDic.at(0).second;
    runner->StartCoroutine(B::LoadAssetBundleAsync("a.data", [&](AssetBundlePtr b) {
        second = b;
        secondCalled = true;
        order.push_back("second");
    }));
    ASSERT_EQ(B::assetBundleAsyncDic.size(), 1u);
    EXPECT_EQ(B::assetBundleAsyncDic[0].second, pendingItem) << "the pending load is left alone";
    Step(4);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(first);
    EXPECT_TRUE(secondCalled);
    // The flag is needed because second starts out null: null alone would not show that the
    // callback ran.
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(B::assetBundleAsyncDic.empty());
}

TEST_F(BundleLoading, CancelCallsBackWithNullAndUnloadsWhatArrives)
{
    bundletest::WriteBundleFile(packageDir / "a.data", "a.data", {{"x", AssetKind::Text, "a"}});
    int calls = 0;
    AssetBundlePtr got = nullptr;
    runner->StartCoroutine(B::LoadAssetBundleAsync("a.data", [&](AssetBundlePtr b) {
        got = b;
        ++calls;
    }));
    // Cancelling removes the entry at once, but the engine's load is already under way and still
    // delivers a bundle. Someone has to unload that bundle, or it would keep its name taken.
    B::CancelAssetBundleLoadAsync("a.data");
    EXPECT_FALSE(Pending("a.data"));
    B::CancelAssetBundleLoadAsync("a.data"); // nothing pending: nothing happens
    Step(3);
    // One callback in total, although the load was cancelled twice and its bundle arrived later.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(InEngine("a.data")) << "the bundle that arrived after the cancel is unloaded";

    // An item cancelled after its bundle arrived unloads it, with its objects, at once.
    auto item = std::make_shared<AssetBundleAsyncItem>("a.data", [&](AssetBundlePtr b) {
        got = b;
        ++calls;
    });
    runner->StartCoroutine(item->Load());
    Step(3);
    ASSERT_EQ(calls, 2);
    ASSERT_TRUE(got);
    // Loaded before the cancel to show that the bundle's objects die with it and do not outlive
    // it.
    auto asset = got->LoadAsset("x");
    item->Cancel();
    EXPECT_FALSE(got->IsAlive());
    EXPECT_FALSE(asset->IsAlive());
}

TEST_F(BundleLoading, ANewLoadAfterACancelKeepsItsEntry)
{
    bundletest::WriteBundleFile(packageDir / "a.data", "a.data", {{"x", AssetKind::Text, "a"}});
    std::vector<std::string> calls;
    runner->StartCoroutine(B::LoadAssetBundleAsync("a.data", [&](AssetBundlePtr b) {
        calls.push_back(b ? "old:bundle" : "old:null");
    }));
    B::CancelAssetBundleLoadAsync("a.data");
    // Two loads of one name overlap here, so cleaning up by name alone would let the old routine
    // remove the new entry; the entry must be matched by its item. "new:pending" also shows that
    // the entry is still in the table while the callback runs.
    runner->StartCoroutine(B::LoadAssetBundleAsync("a.data", [&](AssetBundlePtr) {
        // The cancelled load ended first; it must not have removed this load's entry.
        calls.push_back(Pending("a.data") ? "new:pending" : "new:gone");
    }));
    // The cancelled entry is already gone, so the new load is at position 0.
    auto newItem = B::assetBundleAsyncDic.at(0).second;
    Step(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"old:null", "new:pending"}));
    EXPECT_TRUE(B::assetBundleAsyncDic.empty());
    EXPECT_TRUE(newItem->isFinished());
}

TEST_F(BundleLoading, ALoadRightAfterACancelGetsTheBundle)
{
    // The cancelled load's bundle must be gone when it arrives, not when its routine next
    // runs: else it holds the name and the new load of the same file is refused.
    bundletest::WriteBundleFile(packageDir / "a.data", "a.data", {{"x", AssetKind::Text, "a"}});
    AssetBundlePtr old = nullptr, fresh = nullptr;
    int calls = 0;
    runner->StartCoroutine(B::LoadAssetBundleAsync("a.data", [&](AssetBundlePtr b) {
        old = b;
        ++calls;
    }));
    B::CancelAssetBundleLoadAsync("a.data");
    runner->StartCoroutine(B::LoadAssetBundleAsync("a.data", [&](AssetBundlePtr b) {
        fresh = b;
        ++calls;
    }));
    Step(4);
    ASSERT_EQ(calls, 2);
    EXPECT_EQ(old, nullptr);
    // Null here would mean that the cancelled load's bundle was still held when the new one
    // arrived.
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->IsAlive());
    EXPECT_EQ(TextIn(fresh, "x"), "a");
    // Cleaning up after the cancelled load must not take the new bundle of the same name with it.
    EXPECT_TRUE(InEngine("a.data"));
}

TEST_F(BundleLoading, ACancelledLoadWhoseRoutineDiedStillUnloadsWhatArrives)
{
    bundletest::WriteBundleFile(packageDir / "a.data", "a.data", {{"x", AssetKind::Text, "a"}});
    // Uses a runner of its own, so that destroying it kills this routine and leaves the fixture's
    // runner alone.
    auto doomed = GameObject::Create("doomed")->AddComponent<bundletest::Runner>();
    doomed->StartCoroutine(B::LoadAssetBundleAsync("a.data", [](AssetBundlePtr) {}));
    // The order matters: the load is cancelled first, and then its routine is destroyed before it
    // can run again. Unloading the arriving bundle therefore cannot be left to the routine.
    B::Clear();
    Object::DestroyImmediate(doomed->gameObjectPtr());
    Step(3);
    EXPECT_FALSE(InEngine("a.data"));
}

TEST_F(BundleLoading, ClearCancelsEveryPendingLoad)
{
    bundletest::WriteBundleFile(packageDir / "a.data", "a.data", {{"x", AssetKind::Text, "a"}});
    bundletest::WriteBundleFile(packageDir / "b.data", "b.data", {{"x", AssetKind::Text, "b"}});
    std::vector<std::string> calls;
    // The callback runs in a later Step, when the loop variable is gone, so it captures the name
    // by value.
    for (std::string name : {"a.data", "b.data"})
        runner->StartCoroutine(B::LoadAssetBundleAsync(name, [&calls, name](AssetBundlePtr b) {
            calls.push_back(name + (b ? ":bundle" : ":null"));
        }));
    // Gives the time stamp a non-zero value first; otherwise the check that Clear resets it to 0
    // would prove nothing.
    B::ReloadAssetBundles();
    ASSERT_EQ(B::lastRefreshCacheTimeStamp, now);

    B::Clear();
    EXPECT_TRUE(B::assetBundleAsyncDic.empty());
    EXPECT_TRUE(B::assetBundleDic.empty());
    EXPECT_EQ(B::lastRefreshCacheTimeStamp, 0);
    Step(3);
    // Clearing still answers the waiting callers, once each with null and in the order in which
    // the loads began.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.data:null", "b.data:null"}));
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());

    // The next lookup rescans at once.
    B::TryGetAssetBundleFromCache("anything.data");
    // With the stamp back at 0 the interval counts as long over, although the clock has not been
    // moved for it.
    EXPECT_EQ(B::lastRefreshCacheTimeStamp, now);
}

TEST_F(BundleLoading, ARoutineThatDiesLeavesNoPendingEntry)
{
    bundletest::WriteBundleFile(packageDir / "a.data", "a.data", {{"x", AssetKind::Text, "a"}});
    int calls = 0;
    auto doomed = GameObject::Create("doomed")->AddComponent<bundletest::Runner>();
    doomed->StartCoroutine(B::LoadAssetBundleAsync("a.data", [&](AssetBundlePtr) { ++calls; }));
    ASSERT_TRUE(Pending("a.data"));
    // Nobody cancels this load. Its routine simply disappears, so no callback comes, yet the entry
    // has to be removed all the same.
    Object::DestroyImmediate(doomed->gameObjectPtr());
    Step(3);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(Pending("a.data")) << "a later load of the name must not be refused forever";
}

TEST_F(BundleLoading, AssetRoutines)
{
    bundletest::WriteBundleFile(packageDir / "a.data", "a.data",
                                {{"readme.txt", AssetKind::Text, "hi"},
                                 {"icon.png", AssetKind::Texture, bundletest::MakePng(2, 2)},
                                 {"p.template.json", AssetKind::SceneObject,
                                  R"({"objects":[{"id":1,"name":"P"}]})"}});
    auto bundle = B::LoadAssetBundle("a.data");
    ASSERT_TRUE(bundle);

    std::shared_ptr<Object> text = nullptr;
    bool textCalled = false;
    runner->StartCoroutine(B::LoadAssetAsync(bundle, "readme.txt", AssetType::TextAsset,
                                             [&](std::shared_ptr<Object> o) {
                                                 text = o;
                                                 textCalled = true;
                                             }));
    // The callbacks append in the order in which they run, so templates[0] belongs to the texture
    // and templates[1] to the scene object.
    std::vector<std::shared_ptr<SceneObjectTemplate>> templates;
    auto texture = runner->StartCoroutine(
        B::LoadAssetAsync(bundle, "icon.png",
                          [&](std::shared_ptr<SceneObjectTemplate> t) { templates.push_back(t); }));
    auto scene = runner->StartCoroutine(
        B::LoadAssetAsync(bundle, "p.template.json",
                          [&](std::shared_ptr<SceneObjectTemplate> t) { templates.push_back(t); }));
    // Stops in the very frame of the second callback, because the check that the routine is still
    // running holds only there. The limit of 5 keeps a lost callback from looping forever.
    for (int i = 0; i < 5 && templates.size() < 2; ++i)
        Step();
    ASSERT_TRUE(textCalled);
    EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(text)->bytes(), "hi");
    ASSERT_EQ(templates.size(), 2u);
    // Asking for the wrong kind of asset still calls back, with null, so the caller is not left
    // waiting.
    EXPECT_EQ(templates[0], nullptr) << "a texture is not a scene object";
    ASSERT_TRUE(templates[1]);
    EXPECT_EQ(templates[1]->name(), "p.template.json");
    // The scene-object form ends one frame after its callback.
    EXPECT_TRUE(texture->isRunning());
    Step();
    EXPECT_FALSE(texture->isRunning());
    EXPECT_FALSE(scene->isRunning());

    // Each of the two calls has just one bad argument, first the bundle and then the callback, so
    // each check is tested by itself. As with the bundle load, the call throws before any routine
    // starts.
    EXPECT_THROW(B::LoadAssetAsync(nullptr, "x", AssetType::Any, [](std::shared_ptr<Object>) {}),
                 std::invalid_argument);
    EXPECT_THROW(B::LoadAssetAsync(bundle, "x", AssetType::Any, nullptr), std::invalid_argument);
}
