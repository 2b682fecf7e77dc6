// AssetBundleManager over bundles that `tessary pack scripts` wrote: the loader's candidates,
// bundle reuse, failures, Dispose, editor mode and the asset hooks.
#include <lua.hpp>

#include "BundleEnv.h"
#include "Framework/Extension/AssetBundleManager.h"
#include "Pack.h"

using namespace engine;
using namespace tessary;
using bundletest::BundleEnv;

namespace {

// Runs a chunk and returns its first result as text (or the error).
std::string RunChunk(const std::string& bytes, const std::string& name)
{
    // A state of its own for each chunk keeps globals of one from reaching the next.
    // luaL_loadbuffer takes source text and bytecode alike.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    std::string result;
    // If loading fails the call is skipped. Either failure leaves its message on top of the stack,
    // where a result would be, so index -1 serves both branches.
    if (luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str()) || lua_pcall(L, 0, 1, 0))
        result = std::string("error: ") + lua_tostring(L, -1);
    else
        result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<not text>";
    // The text has been copied into result by now; the pointer lua_tostring gave belongs to the
    // state and dies with it.
    lua_close(L);
    return result;
}

// Adds a small script tree to the bundle environment. Packing is left to each test, so one can
// look up scripts before any bundle exists or change a source between two packs.
class Manager : public BundleEnv
{
protected:
    void SetUp() override
    {
        BundleEnv::SetUp();
        scripts = dir.path() / "LuaScripts";
        // Each text has the exact form return '...', because the first test cuts the expected
        // result out of it by position.
        sources = {{"Main.lua", "return 'main'"},
                   {"Modules/Battle/Unit.lua", "return 'unit'"},
                   {"Modules/Battle/Skill.lua", "return 'skill'"},
                   {"Modules/Common/UI.lua", "return 'ui'"}};
        for (auto& [rel, text] : sources)
            bundletest::WriteFile(scripts / rel, text);
    }
    void Pack() { pack::PackScripts(scripts, packageDir); }

    std::filesystem::path scripts;
    std::vector<std::pair<std::string, std::string>> sources;
};

} // namespace

TEST_F(Manager, ServesPackedScriptsToTheLoadersCandidates)
{
    Pack();
    auto manager = AssetBundleManager::Instance();
    EXPECT_EQ(manager->gameObject()->name(), "AssetBundleManager (Singleton)");
    EXPECT_FALSE(manager->editorMode) << "onInit switches to bundles";
    EXPECT_EQ(manager->is32CPU, sizeof(void*) == 4);
    // Fetching the manager has registered one singleton, itself.
    EXPECT_EQ(SingletonManager::Instance()->singletons().size(), 1u);

    for (auto& [rel, text] : sources)
    {
        // 64-bit: bytecode under the first candidate, nothing under the text candidates.
        auto bytecode = manager->LoadLuaScriptBytes("Assets/LuaJit/64/" + rel + ".bytes");
        ASSERT_TRUE(bytecode) << rel;
        // ESC, "L", "J" is the header of LuaJIT bytecode, so this tells compiled output from
        // source text.
        EXPECT_EQ(bytecode->substr(0, 3), "\x1bLJ") << rel;
        // Skips the 8 characters of "return '" and drops the closing quote: "return 'main'" has 13
        // characters, and 13 - 9 leaves the 4 of "main".
        EXPECT_EQ(RunChunk(*bytecode, rel), text.substr(8, text.size() - 9)) << rel;
        EXPECT_FALSE(manager->LoadLuaScriptBytes("Assets/LuaScripts/" + rel + ".bytes")) << rel;
        EXPECT_FALSE(manager->LoadLuaScriptBytes("Assets/LuaScripts/" + rel)) << rel;
    }
    // Lookups lower-case the path.
    EXPECT_TRUE(manager->LoadLuaScriptBytes("ASSETS/LUAJIT/64/MODULES/BATTLE/UNIT.LUA.BYTES"));
    // Unit and Skill share lj64_8 (Main is in lj64_core, UI in lj64_9): each bundle is
    // loaded once.
    EXPECT_EQ(manager->loadedBundleCount(), 3u);
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 3u);

    // 32-bit: no bytecode, the text under the script path + ".bytes".
    manager->is32CPU = true;
    // Setting the flag is enough to change the answers of the same instance: the paths that gave
    // nothing above now give the source, compared byte for byte without running it.
    for (auto& [rel, text] : sources)
    {
        EXPECT_FALSE(manager->LoadLuaScriptBytes("Assets/LuaJit/32/" + rel + ".bytes")) << rel;
        EXPECT_EQ(manager->LoadLuaScriptBytes("Assets/LuaScripts/" + rel + ".bytes"), text) << rel;
    }
}

TEST_F(Manager, AMissingBundleThrowsAndIsTriedAgain)
{
    auto manager = AssetBundleManager::Instance();
    // Nothing is packed yet, so the bundle file itself is absent. That throws, whereas an asset
    // missing from a bundle that exists gives an empty result.
    EXPECT_THROW(manager->LoadLuaScriptBytes("Assets/LuaJit/64/Main.lua.bytes"), std::runtime_error);
    // The failure leaves no entry behind, which is why the same lookup succeeds once Pack has run.
    EXPECT_EQ(manager->loadedBundleCount(), 0u);
    Pack();
    EXPECT_TRUE(manager->LoadLuaScriptBytes("Assets/LuaJit/64/Main.lua.bytes"));
    // The path ends right after "modules", so no character follows to choose a bundle by.
    // std::out_of_range is not a std::runtime_error, so the two failures stay distinct.
    EXPECT_THROW(manager->LoadLuaScriptBytes("x/modules"), std::out_of_range);
}

TEST_F(Manager, ALocalCopyOfAScriptBundleWins)
{
    Pack();
    std::filesystem::create_directories(localDir);
    // The source changes after the first pack, so the package folder holds "main" and the local
    // one "patched"; the chunk's result tells which folder was read.
    bundletest::WriteFile(scripts / "Main.lua", "return 'patched'");
    pack::PackScripts(scripts, localDir, {false, true});
    auto bytes = AssetBundleManager::Instance()->LoadLuaScriptBytes("Assets/LuaJit/64/Main.lua.bytes");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(RunChunk(*bytes, "Main"), "patched");
}

TEST_F(Manager, DisposeUnloadsBundlesAndDropsHooks)
{
    Pack();
    auto manager = AssetBundleManager::Instance();
    ASSERT_TRUE(manager->LoadLuaScriptBytes("Assets/LuaJit/64/Main.lua.bytes"));
    // Only one script has been looked up, so index 0 is its bundle.
    auto bundle = AssetBundle::GetAllLoadedAssetBundles().at(0);
    auto asset = bundle->LoadAsset("assets/luajit/64/main.lua.bytes");
    int calls = 0;
    // The hook captures calls and asset by reference, so it must not be called after this test
    // ends; clearing the singletons below drops it.
    manager->loadAssetCallback = [&](const std::string&, AssetType, std::shared_ptr<Object>) {
        ++calls;
        return asset;
    };
    EXPECT_EQ(manager->LoadAsset("a", AssetType::Any, nullptr), asset);

    // The test's own pointers keep both objects reachable, so what changes below is IsAlive, not
    // whether they can be read.
    SingletonManager::Instance()->ClearSingletons();
    EXPECT_FALSE(bundle->IsAlive());
    EXPECT_FALSE(asset->IsAlive()) << "unloaded with its objects";
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_EQ(manager->loadedBundleCount(), 0u);
    // With the hook gone the same call gives null, and calls staying at 1 confirms that the old
    // hook did not run.
    EXPECT_EQ(manager->LoadAsset("a", AssetType::Any, nullptr), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(manager->editorMode);

    // The same instance loads afresh.
    EXPECT_EQ(AssetBundleManager::Instance(), manager);
    EXPECT_TRUE(manager->LoadLuaScriptBytes("Assets/LuaJit/64/Main.lua.bytes"));
    EXPECT_EQ(manager->loadedBundleCount(), 1u);

    // Destroying the singleton's object disposes it too.
    Object::DestroyImmediate(manager->gameObjectPtr());
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(Manager, ABundleUnloadedBehindItsBackIsLoadedAgain)
{
    Pack();
    auto manager = AssetBundleManager::Instance();
    const std::string main = "Assets/LuaJit/64/Main.lua.bytes";
    ASSERT_TRUE(manager->LoadLuaScriptBytes(main));
    // Holding the pointer keeps the old object's memory in use, so the later comparison of first
    // and second cannot match through a reused address.
    auto first = AssetBundle::GetAllLoadedAssetBundles().at(0);
    // An update lands a new copy; the scripts then unload the old bundle: the lookup serves
    // the new bytes, not the old bundle's.
    bundletest::WriteFile(scripts / "Main.lua", "return 'patched'");
    pack::PackScripts(scripts, localDir, {false, true});
    // The unload goes straight to the bundle and not through the manager, which is left with an
    // entry for a bundle that is no longer alive.
    first->Unload(false);
    auto bytes = manager->FindLuaScriptBytes(main);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(RunChunk(std::string(*bytes), "Main"), "patched");
    auto second = AssetBundle::GetAllLoadedAssetBundles().at(0);
    EXPECT_NE(first, second);
    // The dead entry is replaced, not counted beside the new one.
    EXPECT_EQ(manager->loadedBundleCount(), 1u);

    // The same after Dispose, and for a bundle the engine destroyed.
    bundletest::WriteFile(scripts / "Main.lua", "return 'patched again'");
    pack::PackScripts(scripts, localDir, {false, true});
    // Here the manager drops the bundle itself; in the case after it the engine destroys the
    // bundle object directly. Both must lead to a fresh read of the local folder.
    manager->Dispose();
    EXPECT_EQ(RunChunk(*manager->LoadLuaScriptBytes(main), "Main"), "patched again");
    bundletest::WriteFile(scripts / "Main.lua", "return 'third'");
    pack::PackScripts(scripts, localDir, {false, true});
    Object::DestroyImmediate(AssetBundle::GetAllLoadedAssetBundles().at(0));
    EXPECT_EQ(RunChunk(*manager->LoadLuaScriptBytes(main), "Main"), "third");
    EXPECT_EQ(manager->loadedBundleCount(), 1u);
}

TEST_F(Manager, LookupsLowerCaseThePathAndMatchStoredNamesAsTheyAre)
{
    // "modules/" + 'ä' picks bundle 8 by its UTF-16 unit (U+00E4 = 228), not by a UTF-8 byte.
    using bundletest::Asset;
    // The bundles are written directly and not packed, so they can hold a name with a capital and
    // a texture under a script's name.
    bundletest::WriteBundleFile(packageDir / "lj64_core.data", "lj64_core.data",
        {{"assets/luajit/64/main.lua.bytes", AssetKind::Text, "main"},
            {"Assets/LuaJit/64/Upper.lua.bytes", AssetKind::Text, "upper"},
            {"assets/luajit/64/\xc3\xa4pfel.lua.bytes", AssetKind::Text, "apfel"},
            {"assets/luajit/64/pic.lua.bytes", AssetKind::Texture, bundletest::MakePng(1, 1)}});
    // The bundle numbers fit the character after "modules/" taken modulo 10: 'b' is 98 and gives
    // 8, 'c' is 99 and gives 9, U+00E4 is 228 and gives 8. Its first UTF-8 byte, 195, would give
    // 5.
    bundletest::WriteBundleFile(packageDir / "lj64_8.data", "lj64_8.data",
        {{"assets/luajit/64/modules/\xc3\xa4x.lua.bytes", AssetKind::Text, "ax"},
            {"assets/luajit/64/modules/battle/unit.lua.bytes", AssetKind::Text, "unit"}});
    // An empty bytes means that the lookup finds nothing and returns normally; a throw would fail
    // the test.
    struct Case
    {
        std::string path;
        std::optional<std::string> bytes;
    };
    const std::vector<Case> cases = {
        {"Assets/LuaJit/64/Main.lua.bytes", "main"},
        {"ASSETS/LUAJIT/64/MAIN.LUA.BYTES", "main"},
        {"Assets/LuaJit/64/Upper.lua.bytes", std::nullopt}, // a stored capital never matches
        {"assets/luajit/64/upper.lua.bytes", std::nullopt},
        {"Assets/LuaJit/64/\xc3\x84pfel.lua.bytes", "apfel"}, // 'Ä' lower-cased
        {"Assets/LuaJit/64/pic.lua.bytes", std::nullopt},       // not a text asset
        {"Assets/LuaJit/64/none.lua.bytes", std::nullopt},
        {"Assets/LuaJit/64/Modules/\xc3\x84x.lua.bytes", "ax"},
        {"Assets/LuaJit/64/Modules/Battle/Unit.lua.bytes", "unit"},
    };
    auto manager = AssetBundleManager::Instance();
    for (const Case& c : cases)
        EXPECT_EQ(manager->LoadLuaScriptBytes(c.path), c.bytes) << c.path;
    // Nine lookups, misses included, needed just the two bundles written above.
    EXPECT_EQ(manager->loadedBundleCount(), 2u);
}

TEST_F(Manager, EditorModeReadsFilesAndTouchesNoBundle)
{
    auto manager = AssetBundleManager::Instance();
    // The manager starts in bundle mode, so the test has to switch it. No bundles are packed here,
    // so a lookup that still went to them would throw.
    manager->editorMode = true;
    auto file = (scripts / "Main.lua").string();
    EXPECT_EQ(manager->LoadLuaScriptBytes(file), "return 'main'");
    // A missing file gives an empty result, unlike a missing bundle in the other mode.
    EXPECT_EQ(manager->LoadLuaScriptBytes((scripts / "Nope.lua").string()), std::nullopt);
    EXPECT_EQ(manager->LoadLuaScriptBytes(scripts.string()), std::nullopt) << "a folder is no file";
    EXPECT_EQ(manager->loadedBundleCount(), 0u);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(Manager, AssetHooksCallWhatTheScriptsInstalled)
{
    auto manager = AssetBundleManager::Instance();
    // One object serves as owner, as loaded asset and as the asset to unload, so pointer
    // comparison shows what was passed through.
    auto probe = std::make_shared<TextAsset>("probe", "x");
    EXPECT_EQ(manager->LoadAsset("p", AssetType::Texture2D, probe), nullptr);
    manager->UnloadAsset(probe); // nothing installed: nothing happens
    manager->UnloadAssetByPath("p");

    std::vector<std::string> seen;
    // Returning the owner lets the check below prove that LoadAsset hands back the hook's own
    // result.
    manager->loadAssetCallback = [&](const std::string& path, AssetType type,
                                     std::shared_ptr<Object> owner) -> std::shared_ptr<Object> {
        seen.push_back("load " + path + " " + AssetTypeName(type) + " " + owner->name());
        return owner;
    };
    manager->unloadAssetCallback = [&](std::shared_ptr<Object> o) {
        seen.push_back("unload " + o->name());
    };
    manager->unloadAssetByPathCallback = [&](const std::string& p) {
        seen.push_back("by path " + p);
    };
    EXPECT_EQ(manager->LoadAsset("ui/a.png", AssetType::Texture2D, probe), probe);
    manager->UnloadAsset(probe);
    manager->UnloadAssetByPath("ui/a.png");
    // Comparing the whole list checks the arguments, the order and that each hook ran exactly
    // once.
    EXPECT_EQ(seen, (std::vector<std::string>{"load ui/a.png Texture2D probe", "unload probe",
                                              "by path ui/a.png"}));
}
