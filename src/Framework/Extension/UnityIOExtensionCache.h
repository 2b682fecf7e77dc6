#pragma once
// The local content cache beside the installed package, the packaged build configuration
// ("BuildConfig") with its asset-pack tables, and the per-build install check.
//
// Main thread only, with a current engine (folder queries and resource loads need both).
// Nothing is locked.
//
// Class state: the fields below are built from the engine's folders on first use of the class.
// Every operation here that touches a path or the configuration runs that first; other code
// that reads a field directly calls EnsureClassInit() before. The scripts may assign any path;
// operations read the current value, but a path built from another (`LocalLogDir`,
// `LocalInstallPath`) does not follow later changes of its base.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tessary {

struct UnityIOExtensionCache
{
    static std::string LocalCacheDir;         // <persistent>/LocalCache
    static std::string PackageAssetBundleDir; // <streaming>/AssetBundle
    static std::string LocalAssetBundleDir;   // <persistent>/LocalCache/AssetBundle
    static std::string LocalPatchVersionPath; // <persistent>/LocalCache/version.txt
    static std::string LocalInstallDir;       // <persistent>/LocalCache/install
    static std::string LocalInstallPath;      // LocalInstallDir + "/install_{0}.txt"
    static std::string LocalLogDir;           // LocalCacheDir + "/log" (the scripts' own)

    // Set when the install check wrote a new marker; only the scripts clear it.
    static bool bIsFirstLaunch;

    static constexpr std::string_view BaseAssetPack = "baseAssetPack";
    static constexpr std::string_view FastFollow = "fastFollow";
    static constexpr std::string_view InstallTime = "intallTime";
    static constexpr std::string_view InApp = "inApp";

    // Runs the class initialisation once. Throws std::logic_error without a current engine.
    static void EnsureClassInit();
    // Back to the state before first use: the next use re-reads the current engine's folders
    // and the configuration. For hosts that start another engine in the process, and tests.
    static void ResetClassState();

    // The parsed configuration, cached on the first successful read, or nullptr when the
    // resource is missing or not a JSON object (read again next time). Throws for text the JSON
    // reader rejects, and for pack tables of the wrong shape (the object stays cached, the
    // tables keep what was added). The pointer stays valid until ResetClassState.
    static const nlohmann::ordered_json* GetResourceBuildConfigObject();

    // The packaged text resource of that name, or "" when there is none.
    static std::string LoadResourceText(const std::string& fileName);

    // The configuration's "isAAB"; false without a configuration or the key. Throws for a value
    // that is not a boolean and as GetResourceBuildConfigObject.
    static bool UsePADLoadAsset();

    // The install check: when the marker of the current build ("svnVersion", 0 when absent) is
    // missing, deletes the cached bundles and older markers, writes the marker and sets
    // bIsFirstLaunch. Never throws; an unreadable configuration logs one warning and does
    // nothing, other failures end the check where they happen.
    static void CompareAssetVersion();

    // Replaces the patch version file with the decimal text of `version`. Throws file errors.
    static void WriteAssetVersion(int32_t version);

    // The first install-time, then fast-follow pack (in configuration order) one of whose
    // prefixes begins the name; else "baseAssetPack". Reads only the tables that the last
    // configuration read filled.
    static std::string GetAssetPackName(std::string_view assetBundleName);

    // False for a name without a folder part or with an in-app prefix; true otherwise, and for
    // every foldered name when the configuration lists no in-app prefixes.
    static bool isInGoogleAssetPacker(std::string_view assetBundleName);
};

} // namespace tessary
