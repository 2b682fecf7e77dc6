// `tessary pack`: folder bundles, script bundles and the command line.
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>

#include "BundleTestUtil.h"
#include "Pack.h"
#include "bundle/BundleFormat.h"

using namespace tessary::pack;
using bundletest::TempDir;
namespace fs = std::filesystem;

namespace {

// Strips the 4-byte head before parsing. The data handed back lacks the head too, because entry
// offsets count from the start of the data and can then be used on it directly. A file that does
// not parse throws, with its path in the message.
engine::BundleIndex ReadIndex(const fs::path& file, std::string* data = nullptr)
{
    std::string bytes = bundletest::ReadFile(file);
    std::string error;
    auto index = engine::ParseBundleData(std::string_view(bytes).substr(4), error);
    if (!index)
        throw std::runtime_error(file.string() + ": " + error);
    if (data)
        *data = bytes.substr(4);
    return *index;
}

// Runs the command in-process with string streams in place of the console. A non-null out or err
// is overwritten, not appended to, so text from an earlier call cannot satisfy a later check.
int Cli(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr)
{
    std::ostringstream o, e;
    int rc = PackCommand(args, o, e);
    if (out)
        *out = o.str();
    if (err)
        *err = e.str();
    return rc;
}

} // namespace

TEST(PackFolder, NamesAssetsByLowerCasedPathAndKindByExtension)
{
    TempDir dir;
    auto src = dir.path() / "splash";
    std::string png = bundletest::MakePng(3, 2);
    bundletest::WriteFile(src / "Loading.PNG", png);
    bundletest::WriteFile(src / "UI/Button.template.json", R"({"objects":[{"id":1}]})");
    bundletest::WriteFile(src / "Data/Config.json", "{}");
    // This file and the one in .git must be left out, which is why the count below is 3 and not 5.
    bundletest::WriteFile(src / ".DS_Store", "junk");
    bundletest::WriteFile(src / ".git/config", "junk");

    auto written = PackFolder(src, "splash/loading.data", dir.path() / "AssetBundle");
    EXPECT_EQ(written.path, dir.path() / "AssetBundle/splash/loading.data");
    EXPECT_EQ(written.assets, 3u);
    std::string data;
    auto index = ReadIndex(written.path, &data);
    EXPECT_EQ(index.name, "splash/loading.data");
    ASSERT_EQ(index.entries.size(), 3u);
    ASSERT_TRUE(index.Find("loading.png"));
    EXPECT_EQ(index.Find("loading.png")->kind, engine::AssetKind::Texture);
    EXPECT_EQ(data.substr(index.Find("loading.png")->offset, png.size()), png);
    EXPECT_EQ(index.Find("ui/button.template.json")->kind, engine::AssetKind::SceneObject);
    // Only the ending .template.json makes a scene object; any other .json file, such as this one,
    // is plain text.
    EXPECT_EQ(index.Find("data/config.json")->kind, engine::AssetKind::Text);
    // The reported size is that of the whole file, including the head in front of the data.
    EXPECT_EQ(written.bytes, fs::file_size(written.path));
}

TEST(PackFolder, RejectsBadInputAndWritesNothing)
{
    struct Case
    {
        const char* file;
        const char* bytes;
        const char* message;
    };
    const Case cases[] = {
        {"broken.png", "not a png", "broken.png: not a PNG"},
        {"a.template.json", "{\"objects\":[]}", "a.template.json: scene-object template"},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        bundletest::WriteFile(dir.path() / "src" / c.file, c.bytes);
        // ADD_FAILURE records the missing exception without leaving the loop, so the remaining
        // cases still run.
        try
        {
            PackFolder(dir.path() / "src", "x.data", dir.path() / "out");
            ADD_FAILURE() << c.file;
        }
        catch (const PackError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Not even the output folder may appear, so the contents have to be checked before
        // anything is created.
        EXPECT_FALSE(fs::exists(dir.path() / "out")) << c.file;
    }
    TempDir dir;
    bundletest::WriteFile(dir.path() / "src/A.txt", "1");
    // Needs a file system that tells A.txt from a.txt. Both names become "a.txt" in the bundle,
    // and the pack must refuse that rather than drop one of them.
    bundletest::WriteFile(dir.path() / "src/a.txt", "2");
    EXPECT_THROW(PackFolder(dir.path() / "src", "x.data", dir.path() / "out"), PackError)
        << "two files with one lower-cased name";
    EXPECT_THROW(PackFolder(dir.path() / "missing", "x.data", dir.path() / "out"), PackError);
    bundletest::WriteFile(dir.path() / "clean/readme.txt", "1");
    // Packing the same folder under a good name first shows that the refusals below come from the
    // names alone. These are empty, absolute, climb with "..", contain an empty or "." part, or
    // use a backslash.
    EXPECT_NO_THROW(PackFolder(dir.path() / "clean", "ui/x.data", dir.path() / "good"));
    for (const char* name : {"", "/etc/x.data", "../x.data", "ui/../../x.data", "ui//x.data",
                             "ui/", "./x.data", "ui\\x.data"})
        EXPECT_THROW(PackFolder(dir.path() / "clean", name, dir.path() / "out"), PackError) << name;
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

TEST(PackScripts, WritesElevenBundlesPerWordSizeAsTheNameRulePlacesThem)
{
    TempDir dir;
    auto src = dir.path() / "LuaScripts";
    bundletest::WriteFile(src / "Main.lua", "return 1");
    bundletest::WriteFile(src / "Modules/Battle/Unit.lua", "return 2");
    bundletest::WriteFile(src / "Modules/Common/UI.lua", "return 3");
    bundletest::WriteFile(src / "Modules/Common/notes.txt", "not a script");
    auto out = dir.path() / "AssetBundle";
    auto written = PackScripts(src, out);
    // Eleven bundles per word size are the core bundle and the digits 0 to 9, so two word sizes
    // give 22. Bundles that received no script are written as well.
    EXPECT_EQ(written.size(), 22u);
    for (const char* prefix : {"lj32", "lj64"})
    {
        EXPECT_TRUE(fs::exists(out / (std::string(prefix) + "_core.data")));
        for (int d = 0; d < 10; ++d)
            EXPECT_TRUE(fs::exists(out / (prefix + ("_" + std::to_string(d)) + ".data")));
    }
    auto names = [&](const char* bundle) {
        std::vector<std::string> n;
        for (auto& e : ReadIndex(out / bundle).entries)
            n.push_back(e.name);
        return n;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names("lj64_core.data"), V{"assets/luajit/64/main.lua.bytes"});
    // The digit is the code of the first letter behind "modules/" modulo 10: "b" is 98 and gives
    // 8, "c" is 99 and gives 9. Main.lua has no "modules" in its path and goes to the core bundle.
    EXPECT_EQ(names("lj64_8.data"), V{"assets/luajit/64/modules/battle/unit.lua.bytes"});
    EXPECT_EQ(names("lj64_9.data"), V{"assets/luajit/64/modules/common/ui.lua.bytes"});
    // The two word sizes use different asset folders: luascripts here, luajit/64 above. A loader
    // that asked one bundle for the other's names would find nothing.
    EXPECT_EQ(names("lj32_core.data"), V{"assets/luascripts/main.lua.bytes"});
    EXPECT_EQ(names("lj32_8.data"), V{"assets/luascripts/modules/battle/unit.lua.bytes"});
    // An empty bundle still has to parse, since ReadIndex throws on one that does not.
    EXPECT_EQ(names("lj32_0.data"), V{});

    // Same input, same bytes.
    std::string before = bundletest::ReadFile(out / "lj64_8.data");
    PackScripts(src, out);
    EXPECT_EQ(bundletest::ReadFile(out / "lj64_8.data"), before);

    // One word size only.
    auto only64 = dir.path() / "only64";
    // The first flag stands for the 32-bit bundles and the second for the 64-bit ones.
    EXPECT_EQ(PackScripts(src, only64, {false, true}).size(), 11u);
    EXPECT_FALSE(fs::exists(only64 / "lj32_core.data"));
}

TEST(PackScripts, BytecodeCarriesTheModuleNameTheLoaderGives)
{
    // The leading "@" tells Lua that the chunk name is a file name. The extension is dropped in
    // any letter case, while the case of the path itself is kept.
    EXPECT_EQ(ScriptChunkName("Framework/AppEvent/AppEvent.lua"), "@Framework/AppEvent/AppEvent");
    EXPECT_EQ(ScriptChunkName("pl/utils.LUA"), "@pl/utils");
    // Whatever name the loader passes when it loads the bytes, the bytecode keeps its own.
    std::string bytes = CompileLua("return debug.getinfo(1, 'S').source, debug.traceback()",
                                   ScriptChunkName("pl/utils.lua"));
    // Owning the state through unique_ptr closes it even when one of the ASSERT lines below
    // returns early.
    std::unique_ptr<lua_State, void (*)(lua_State*)> L(luaL_newstate(), lua_close);
    luaL_openlibs(L.get());
    ASSERT_EQ(luaL_loadbuffer(L.get(), bytes.data(), bytes.size(), "@pl/utils"), 0);
    ASSERT_EQ(lua_pcall(L.get(), 0, 2, 0), 0) << lua_tostring(L.get(), -1);
    // The chunk returns two values, so the source lies at -2 and the traceback on top at -1. After
    // a failed call only the error message would be there, which is why the call is asserted
    // first.
    EXPECT_STREQ(lua_tostring(L.get(), -2), "@pl/utils");
    // Finding ":1:" behind the name shows that the bytecode has kept its line information.
    EXPECT_NE(std::string(lua_tostring(L.get(), -1)).find("pl/utils:1:"), std::string::npos)
        << lua_tostring(L.get(), -1);
}

TEST(PackScripts, AScriptThatDoesNotCompileFailsThePack)
{
    TempDir dir;
    auto src = dir.path() / "LuaScripts";
    // A script that compiles stands beside the broken one, so the missing output folder below
    // shows that one bad script stops the whole pack.
    bundletest::WriteFile(src / "Good.lua", "return 1");
    bundletest::WriteFile(src / "UI/Bad.lua", "local x = = 1");
    try
    {
        PackScripts(src, dir.path() / "out");
        FAIL() << "packed a script that does not compile";
    }
    catch (const PackError& e)
    {
        std::string what = e.what();
        EXPECT_NE(what.find("UI/Bad.lua"), std::string::npos) << what;
        EXPECT_NE(what.find(":1:"), std::string::npos) << "LuaJIT's line number: " << what;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "out"));

    // A folder without a single script is an error too, not a set of empty bundles.
    TempDir empty;
    EXPECT_THROW(PackScripts(empty.path(), empty.path() / "out"), PackError);
}

TEST(PackCli, AFolderItCannotReadIsAnError)
{
    // Once every file after the folder was dropped and the pack reported success. Root
    // reads every folder: CI runs this test again as an unprivileged user.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    TempDir dir;
    const fs::path src = dir.path() / "src";
    bundletest::WriteFile(src / "a.txt", "a");
    bundletest::WriteFile(src / "locked/b.txt", "b");
    bundletest::WriteFile(src / "z.txt", "z");
    // The locked folder sits between a.txt and z.txt by name, so skipping it, or stopping at it,
    // would still leave files to pack.
    fs::permissions(src / "locked", fs::perms::none);
    std::string out, err;
    const int rc = Cli({"bundle", src.string(), "--name", "x.data", "-o", (dir.path() / "out").string()},
        &out, &err);
    // Restored before the checks, because an ordinary user cannot list or empty a folder that has
    // no permissions.
    fs::permissions(src / "locked", fs::perms::owner_all);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(err.find("cannot read the folder " + (src / "locked").string()), std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(dir.path() / "out/x.data"));
}

TEST(PackCli, ExitCodesAndListing)
{
    TempDir dir;
    bundletest::WriteFile(dir.path() / "src/readme.txt", "hello");
    bundletest::WriteFile(dir.path() / "junk.bin", std::string(40, 'j'));
    std::string out, err;
    EXPECT_EQ(Cli({"bundle", (dir.path() / "src").string(), "--name", "docs.data", "-o",
                   (dir.path() / "ab").string()},
                  &out),
              0);
    EXPECT_NE(out.find("docs.data (1 assets"), std::string::npos) << out;

    EXPECT_EQ(Cli({"list", (dir.path() / "ab/docs.data").string()}, &out), 0);
    EXPECT_NE(out.find("bundle docs.data (1 assets"), std::string::npos) << out;
    // A listing line is kind, size in bytes and name, separated by tabs; "hello" has 5 bytes.
    EXPECT_NE(out.find("text\t5\treadme.txt"), std::string::npos) << out;

    struct Case
    {
        std::vector<std::string> args;
        int rc;
        const char* message;
    };
    // Exit code 2 means that the command line was wrong, 1 that the command was understood but
    // failed. The usage cases name a relative "src" that need not exist, since the options are
    // judged before the folder is opened. Options take their value as the next argument or behind
    // "=".
    const Case cases[] = {
        {{}, 2, "tessary pack bundle"},
        {{"zip"}, 2, "unknown pack mode 'zip'"},
        {{"bundle", "src", "--name", "x.data"}, 2, "--out is required"},
        {{"bundle", "src", "-o", "out"}, 2, "--name is required"},
        {{"bundle", "src", "--name"}, 2, "--name wants a value"},
        {{"scripts", "src", "-o", "out", "--bits", "16"}, 2, "--bits takes 32, 64 or both"},
        {{"scripts", "src", "-o", "out", "--verbose", "1"}, 2, "unknown option --verbose"},
        {{"list", "a", "b"}, 2, "list takes one FILE"},
        {{"list", (dir.path() / "junk.bin").string(), "--offset=0"}, 1, "bad magic"},
        {{"list", dir / "ab/docs.data", "--offset", "x"}, 2, "--offset needs a number"},
        {{"scripts", (dir.path() / "nowhere").string(), "--out=o"}, 1, "not a folder"},
        {{"list", (dir.path() / "src").string()}, 1, "src is a folder, not a file"},
    };
    for (const auto& c : cases)
    {
        // The first case has no arguments at all, so args[0] may be read only after the test for
        // empty.
        EXPECT_EQ(Cli(c.args, nullptr, &err), c.rc) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // Help that was asked for goes to the normal output with code 0, whereas a call without
    // arguments is answered on the error stream with code 2.
    EXPECT_EQ(Cli({"--help"}, &out), 0);
    EXPECT_NE(out.find("tessary pack scripts DIR -o OUT"), std::string::npos);
}
