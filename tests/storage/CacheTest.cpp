// The local cache layout, the packaged build configuration and the per-build install check.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <stdexcept>
#include <system_error>

#include "Framework/Extension/CSharpExtention.h"
#include "Framework/Extension/UnityIOExtensionCache.h"
#include "StorageTestSupport.h"
#include "engine/Log.h"

using tessary::CSharpExtention;
using tessary::UnityIOExtensionCache;
using namespace storage_test;

namespace {

class CacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Debug::SetStderrEnabled(false);
        UnityIOExtensionCache::ResetClassState();
        tessary::detail::ResetDesSettings();
    }
    void TearDown() override
    {
        UnityIOExtensionCache::ResetClassState();
        tessary::detail::ResetDesSettings();
        engine::Debug::SetStderrEnabled(true);
    }

    std::string Cache(const std::string& rel) const
    {
        return pkg.persistent() + "/LocalCache/" + rel;
    }

    std::set<std::string> InstallMarkers() const
    {
        std::set<std::string> names;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(Cache("install"), ec))
            names.insert(e.path().filename().string());
        return names;
    }

    // A fresh process start: the class state is rebuilt and the install check runs.
    void Start(const std::string& buildConfig)
    {
        pkg.SetResource("BuildConfig.json", buildConfig);
        UnityIOExtensionCache::ResetClassState();
        UnityIOExtensionCache::CompareAssetVersion();
    }

    PackageEngine pkg;
};

TEST_F(CacheTest, PathsComeFromTheEngineFoldersAndDerivedOnesDoNotFollow)
{
    UnityIOExtensionCache::EnsureClassInit();
    std::string p = pkg.persistent();
    EXPECT_EQ(UnityIOExtensionCache::LocalCacheDir, p + "/LocalCache");
    EXPECT_EQ(UnityIOExtensionCache::PackageAssetBundleDir,
        (pkg.root.path() / "streaming").string() + "/AssetBundle");
    EXPECT_EQ(UnityIOExtensionCache::LocalAssetBundleDir, p + "/LocalCache/AssetBundle");
    EXPECT_EQ(UnityIOExtensionCache::LocalPatchVersionPath, p + "/LocalCache/version.txt");
    EXPECT_EQ(UnityIOExtensionCache::LocalInstallDir, p + "/LocalCache/install");
    EXPECT_EQ(UnityIOExtensionCache::LocalInstallPath, p + "/LocalCache/install/install_{0}.txt");
    EXPECT_EQ(UnityIOExtensionCache::LocalLogDir, p + "/LocalCache/log");
    EXPECT_FALSE(UnityIOExtensionCache::bIsFirstLaunch);

    UnityIOExtensionCache::LocalCacheDir = "/elsewhere";
    UnityIOExtensionCache::EnsureClassInit(); // runs once: the assignment stays
    EXPECT_EQ(UnityIOExtensionCache::LocalCacheDir, "/elsewhere");
    EXPECT_EQ(UnityIOExtensionCache::LocalLogDir, p + "/LocalCache/log");
}

TEST_F(CacheTest, FirstStartWritesTheMarkerOnce)
{
    engine::LogCapture log;
    Start(R"({"svnVersion": 1203})");
    EXPECT_TRUE(UnityIOExtensionCache::bIsFirstLaunch);
    EXPECT_EQ(InstallMarkers(), std::set<std::string>{"install_1203.txt"});
    EXPECT_FALSE(ReadFile(Cache("install/install_1203.txt")).empty());
    EXPECT_EQ(log.count(engine::LogType::Log), 1u);
    EXPECT_TRUE(log.contains("create install cache"));

    // Second start of the same build: nothing changes.
    WriteFile(Cache("AssetBundle/ui/main.data"), "bundle");
    log.clear();
    Start(R"({"svnVersion": 1203})");
    EXPECT_FALSE(UnityIOExtensionCache::bIsFirstLaunch);
    EXPECT_EQ(ReadFile(Cache("AssetBundle/ui/main.data")), "bundle");
    EXPECT_FALSE(log.contains("create install cache"));
}

TEST_F(CacheTest, NewBuildWipesBundlesAndOldMarkersButKeepsVersionAndLogs)
{
    Start(R"({"svnVersion": 1203})");
    WriteFile(Cache("AssetBundle/ui/main.data"), "bundle");
    WriteFile(Cache("install/install_1100.txt"), "older");
    WriteFile(Cache("version.txt"), "77");
    WriteFile(Cache("log/today.txt"), "script log");

    Start(R"({"svnVersion": 1204})");
    EXPECT_TRUE(UnityIOExtensionCache::bIsFirstLaunch);
    EXPECT_FALSE(fs::exists(Cache("AssetBundle")));
    EXPECT_EQ(InstallMarkers(), std::set<std::string>{"install_1204.txt"});
    EXPECT_EQ(ReadFile(Cache("version.txt")), "77");
    EXPECT_EQ(ReadFile(Cache("log/today.txt")), "script log");
}

TEST_F(CacheTest, MissingOrNonObjectConfigurationMeansBuildZero)
{
    for (const char* text : {"", "  \n", "[1203]", "1203", "\"svnVersion\""})
    {
        fs::remove_all(Cache(""));
        Start(text);
        EXPECT_EQ(UnityIOExtensionCache::GetResourceBuildConfigObject(), nullptr) << text;
        EXPECT_EQ(InstallMarkers(), std::set<std::string>{"install_0.txt"}) << text;
        EXPECT_FALSE(UnityIOExtensionCache::UsePADLoadAsset());
    }
}

TEST_F(CacheTest, UnreadableConfigurationSkipsTheCheckWithOneWarningThatHidesValues)
{
    struct Case
    {
        const char* config;
        const char* reason;
    };
    for (const Case& c : {
             // The JSON reader's own message would quote these values.
             Case{"{\"desKey\": \"S3cr3tK!\x01\", \"svnVersion\": 1204}", "not valid JSON"},
             Case{R"({"desKey": S3cr3tK!, "svnVersion": 1204})", "not valid JSON"},
             Case{R"({"desKey": "S3cr3tK!", "svnVersion": "S3cr3tK!"})", "svnVersion"},
             Case{R"({"svnVersion": 1204.5})", "svnVersion"},
             Case{R"({"svnVersion": 4294967296})", "svnVersion"},
             Case{R"({"svnVersion": 1204, "assetPack": {"intallTime": ["S3cr3tK!"]}})",
                 "intallTime"},
             Case{R"({"svnVersion": 1204, "assetPack": {"fastFollow": {"p": "S3cr3tK!"}}})",
                 "pack \"p\""},
         })
    {
        fs::remove_all(Cache(""));
        WriteFile(Cache("AssetBundle/a.data"), "bundle");
        engine::LogCapture log;
        Start(c.config);
        EXPECT_FALSE(UnityIOExtensionCache::bIsFirstLaunch) << c.config;
        EXPECT_TRUE(InstallMarkers().empty()) << c.config;
        EXPECT_TRUE(fs::exists(Cache("AssetBundle/a.data"))) << c.config;
        ASSERT_EQ(log.count(engine::LogType::Warning), 1u) << c.config;
        std::string warning = log.lines().back().message;
        EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;
        EXPECT_EQ(warning.find("S3cr3tK"), std::string::npos) << warning;
    }
}

TEST_F(CacheTest, MalformedJsonRaisesToTheCallerAndIsReadAgain)
{
    pkg.SetResource("BuildConfig.json", "{\"svnVersion\": ");
    EXPECT_THROW(UnityIOExtensionCache::GetResourceBuildConfigObject(), std::runtime_error);
    EXPECT_THROW(UnityIOExtensionCache::UsePADLoadAsset(), std::runtime_error);
    pkg.SetResource("BuildConfig.json", R"({"svnVersion": 5, "isAAB": true})");
    ASSERT_NE(UnityIOExtensionCache::GetResourceBuildConfigObject(), nullptr);
    EXPECT_TRUE(UnityIOExtensionCache::UsePADLoadAsset());
}

TEST_F(CacheTest, ConfigurationIsCachedInDocumentOrder)
{
    pkg.SetResource("BuildConfig.json",
        R"({"zeta": 1, "svnVersion": 9, "alpha": {"b": 1, "a": 2}})");
    const auto* config = UnityIOExtensionCache::GetResourceBuildConfigObject();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->dump(), R"({"zeta":1,"svnVersion":9,"alpha":{"b":1,"a":2}})");
    pkg.SetResource("BuildConfig.json", R"({"svnVersion": 10})");
    EXPECT_EQ(UnityIOExtensionCache::GetResourceBuildConfigObject(), config); // kept
}

TEST_F(CacheTest, IsAABReadsAsBoolean)
{
    struct Case
    {
        const char* config;
        bool expected;
    };
    for (const Case& c : {Case{R"({"isAAB": true})", true}, Case{R"({"isAAB": false})", false},
             Case{R"({"svnVersion": 1})", false}})
    {
        UnityIOExtensionCache::ResetClassState();
        pkg.SetResource("BuildConfig.json", c.config);
        EXPECT_EQ(UnityIOExtensionCache::UsePADLoadAsset(), c.expected) << c.config;
    }
    UnityIOExtensionCache::ResetClassState();
    pkg.SetResource("BuildConfig.json", R"({"isAAB": "yes"})");
    EXPECT_THROW(UnityIOExtensionCache::UsePADLoadAsset(), std::runtime_error);
}

TEST_F(CacheTest, PackClassificationFollowsDocumentOrderInstallTimeFirst)
{
    engine::LogCapture log;
    Start(R"({"svnVersion": 1, "assetPack": {
        "intallTime": {"zeta": ["ui/", "fx/"], "alpha": ["ui/main", "map/x"]},
        "fastFollow": {"follow": ["ui/", "snd/"], "all": [""]},
        "installTime": {"misspelt": ["map/"]},
        "inApp": ["ui/", "cfg/"]}})");
    struct Case
    {
        const char* bundle;
        const char* pack;
    };
    for (const Case& c : {
             Case{"ui/main.data", "zeta"}, // first pack in document order, not sorted order
             Case{"fx/a.data", "zeta"},
             Case{"map/x1.data", "alpha"},
             Case{"snd/a.data", "follow"},
             Case{"map/a.data", "all"}, // the empty prefix matches everything
             Case{"main.data", "all"},
         })
        EXPECT_EQ(UnityIOExtensionCache::GetAssetPackName(c.bundle), c.pack) << c.bundle;
    EXPECT_TRUE(log.contains("=assetPackObject  {\"intallTime\":{\"zeta\""));

    for (auto [bundle, inGoogle] : {std::pair{"main.data", false}, {"ui/a.data", false},
             {"cfg/x.data", false}, {"fx/a.data", true}})
        EXPECT_EQ(UnityIOExtensionCache::isInGoogleAssetPacker(bundle), inGoogle) << bundle;
}

TEST_F(CacheTest, PackDefaultsWithoutLists)
{
    Start(R"({"svnVersion": 1, "assetPack": {"inApp": "ui/",
        "installTime": {"misspelt": ["map/"]}}})");
    EXPECT_EQ(UnityIOExtensionCache::GetAssetPackName("map/a.data"), "baseAssetPack");
    // "inApp" that is not an array counts as no list: every foldered name is in a pack.
    EXPECT_TRUE(UnityIOExtensionCache::isInGoogleAssetPacker("ui/a.data"));
    EXPECT_FALSE(UnityIOExtensionCache::isInGoogleAssetPacker("main.data"));
}

TEST_F(CacheTest, PackShapeErrorKeepsTheObjectAndThePacksBeforeIt)
{
    pkg.SetResource("BuildConfig.json", R"({"svnVersion": 3, "assetPack": {
        "intallTime": {"A": ["ui/"], "B": 5, "C": ["fx/"]}}})");
    EXPECT_THROW(UnityIOExtensionCache::GetResourceBuildConfigObject(), std::runtime_error);
    EXPECT_EQ(UnityIOExtensionCache::GetAssetPackName("ui/a.data"), "A");
    EXPECT_EQ(UnityIOExtensionCache::GetAssetPackName("fx/a.data"), "baseAssetPack");
    ASSERT_NE(UnityIOExtensionCache::GetResourceBuildConfigObject(), nullptr); // cached now
    UnityIOExtensionCache::CompareAssetVersion();
    EXPECT_EQ(InstallMarkers(), std::set<std::string>{"install_3.txt"});
}

TEST_F(CacheTest, InstallCheckSwallowsFileErrors)
{
    WriteFile(Cache("install"), "a file where the folder belongs");
    Start(R"({"svnVersion": 8})");
    EXPECT_FALSE(UnityIOExtensionCache::bIsFirstLaunch);
    EXPECT_EQ(ReadFile(Cache("install")), "a file where the folder belongs");
}

TEST_F(CacheTest, WriteAssetVersionReplacesTheFile)
{
    UnityIOExtensionCache::EnsureClassInit();
    EXPECT_THROW(UnityIOExtensionCache::WriteAssetVersion(1), std::system_error); // no LocalCache
    fs::create_directories(Cache(""));
    WriteFile(Cache("version.txt"), "123456789");
    UnityIOExtensionCache::WriteAssetVersion(-42);
    EXPECT_EQ(ReadFile(Cache("version.txt")), "-42");
}

TEST_F(CacheTest, LoadResourceTextIsEmptyForMissingResources)
{
    pkg.SetResource("Greeting.txt", "hi");
    EXPECT_EQ(UnityIOExtensionCache::LoadResourceText("Greeting"), "hi");
    EXPECT_EQ(UnityIOExtensionCache::LoadResourceText("Nothing"), "");
}

TEST_F(CacheTest, CipherSettingsAreDefaultsTakenOnce)
{
    pkg.SetResource("BuildConfig.json", R"({"desKey": "12345678", "desIV": "12345678"})");
    // Without any explicit read: the first cipher call takes the defaults.
    EXPECT_EQ(CSharpExtention::DesEncryptText("hello"), "sxqYZRqwq+Q=");
    EXPECT_EQ(CSharpExtention::_KEY, "12345678");

    // What the scripts set afterwards stays, also through a later read of the configuration;
    // an empty IV set that way is refused on use, not replaced.
    CSharpExtention::SetDesEncryKV("abcdefgh", "");
    UnityIOExtensionCache::ResetClassState();
    ASSERT_NE(UnityIOExtensionCache::GetResourceBuildConfigObject(), nullptr);
    EXPECT_EQ(CSharpExtention::_KEY, "abcdefgh");
    EXPECT_EQ(CSharpExtention::_IV, "");
    EXPECT_THROW(CSharpExtention::DesEncryptText("hello"), std::invalid_argument);

    // A key assigned before the first use is kept; the IV that nothing set takes its default.
    tessary::detail::ResetDesSettings();
    UnityIOExtensionCache::ResetClassState();
    tessary::detail::AssignDesKey("abcdefgh");
    ASSERT_NE(UnityIOExtensionCache::GetResourceBuildConfigObject(), nullptr);
    EXPECT_EQ(CSharpExtention::_KEY, "abcdefgh");
    EXPECT_EQ(CSharpExtention::_IV, "12345678");

    // A configuration without a key: the cipher names the missing setting.
    tessary::detail::ResetDesSettings();
    UnityIOExtensionCache::ResetClassState();
    pkg.SetResource("BuildConfig.json", R"({"desIV": "12345678"})");
    try
    {
        CSharpExtention::DesEncryptText("hello");
        FAIL() << "enciphered without a key";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_NE(std::string(e.what()).find("\"desKey\""), std::string::npos) << e.what();
    }
}

} // namespace
