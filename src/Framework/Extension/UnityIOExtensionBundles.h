#pragma once
// Bundle loading for the scripts and the framework: local copy before package copy, the
// bundle data behind the file's 4-byte head, the table of the bundles the engine holds (a
// throttled mirror of the engine's list, used when a load yields nothing), asynchronous
// loads with one pending item per bundle name, and the script-bundle name rule.
//
// Main thread only; routines are run by the caller (StartCoroutine on a component of its
// own) and do nothing until then. Callbacks are required: null ones throw
// std::invalid_argument when the routine is made.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bundle/AssetBundle.h"
#include "engine/Coroutine.h"

namespace tessary {

using AssetBundlePtr = std::shared_ptr<engine::AssetBundle>;
using AssetBundleCallback = std::function<void(AssetBundlePtr)>;

// One pending asynchronous bundle load. Owned by the pending table while it is pending and
// by its routine until that ends; always held by shared_ptr.
class AssetBundleAsyncItem : public std::enable_shared_from_this<AssetBundleAsyncItem>
{
public:
    AssetBundleAsyncItem(std::string assetBundleName, AssetBundleCallback callback);

    std::string assetBundleName;
    AssetBundleCallback callback;

    // Loads the bundle (local copy first, data at the head's offset) and calls back once,
    // with the bundle, the table's bundle of that name when the load yields none, or null
    // when cancelled.
    engine::Routine Load();
    // The callback's argument becomes null; a bundle that already arrived, or arrives
    // later, is unloaded with its objects.
    void Cancel();

    bool isCancelled() const { return isCancel; }
    // The callback ran, or the routine died before it could.
    bool isFinished() const { return finished; }

private:
    friend struct UnityIOExtensionBundles;
    struct FinishGuard;
    static engine::Routine LoadSteps(std::shared_ptr<AssetBundleAsyncItem> self);
    // LoadAssetBundleAsync's routine.
    static engine::Routine LoadNamed(std::string name, AssetBundleCallback callback);
    bool start(); // false (logged) when no request could be made
    void finish();

    std::shared_ptr<engine::AssetBundleCreateRequest> assetBundleCreateRequest;
    bool isCancel = false;
    // isCancel as seen by the request's completion handler, which may outlive the item.
    std::shared_ptr<bool> cancelFlag = std::make_shared<bool>(false);
    bool finished = false;
};

struct UnityIOExtensionBundles
{
    // The loaded-bundle table: filled only by ReloadAssetBundles; dead entries go when a
    // lookup finds them.
    static std::unordered_map<std::string, AssetBundlePtr> assetBundleDic;
    // Pending asynchronous loads, at most one per name, in the order they started.
    static std::vector<std::pair<std::string, std::shared_ptr<AssetBundleAsyncItem>>>
        assetBundleAsyncDic;
    // Milliseconds since the epoch of the last rescan; 0 at start and after Clear.
    static double lastRefreshCacheTimeStamp;
    // Least number of seconds between two rescans.
    static int32_t ReloadAssetBundlesInterval;
    // The rescan's clock (ms since the epoch); CSharpExtention::GetLocalTime unless a test
    // replaces it.
    static std::function<double()> nowMillis;

    // Loads the bundle; when the engine yields none, the table's bundle of that name. The
    // caller owns the result (it is not entered in the table).
    static AssetBundlePtr LoadAssetBundle(const std::string& name);
    static std::string GetAssetLocationPath(const std::string& name);
    // LocalAssetBundleDir/name when that file exists, else PackageAssetBundleDir/name.
    static std::string ResolveBundlePath(const std::string& name);

    static AssetBundlePtr TryGetAssetBundleFromCache(const std::string& name);
    static AssetBundlePtr GetAssetBundleFromCache(const std::string& bundleName, bool autoReload);
    // Mirrors the engine's loaded bundles into the table when more than
    // ReloadAssetBundlesInterval seconds passed since the last rescan.
    static void ReloadAssetBundles();
    // Empties both tables (unloading nothing), cancels every pending load, and makes the
    // next lookup rescan at once.
    static void Clear();
    // Clear, and the interval and clock back to their defaults: the state of first use.
    // For hosts that start another engine in the process, and tests.
    static void ResetClassState();

    // A routine that loads the bundle and calls back with it, or null when the load fails
    // or is cancelled. A second load of a name that is pending calls back with null once
    // the first has finished, and leaves the first alone.
    static engine::Routine LoadAssetBundleAsync(std::string name, AssetBundleCallback callback);
    static void CancelAssetBundleLoadAsync(const std::string& name);

    // A routine that loads the asset of that name and type from the bundle and calls back
    // with it (null when missing). Throws std::invalid_argument for a null bundle.
    static engine::Routine LoadAssetAsync(
        AssetBundlePtr bundle, std::string path, engine::AssetType type,
        std::function<void(std::shared_ptr<engine::Object>)> callback);
    // The scene-object form: calls back with the template, or null when the asset is missing
    // or not a scene object; the routine ends one frame after the callback.
    static engine::Routine LoadAssetAsync(
        AssetBundlePtr bundle, std::string path,
        std::function<void(std::shared_ptr<engine::SceneObjectTemplate>)> callback);

    // The script bundle that holds `path`: prefix + "_core.data", or prefix + "_" + digit +
    // ".data" where the digit is the UTF-16 code unit 8 places after the first "modules" of
    // the lower-cased path, modulo 10. Throws std::out_of_range when "modules" (not at the
    // start) has fewer than two characters behind it.
    static std::string GetLuaBundleName(std::string_view prefix, std::string_view path);
    // The same choice without building the name: the digit (0-9), or kLuaCoreBundle for
    // prefix + "_core.data". Throws as GetLuaBundleName.
    static constexpr int kLuaCoreBundle = 10;
    static int LuaBundleSlot(std::string_view path);
    static std::string LuaBundleName(std::string_view prefix, int slot);
    // The loader's one pass over a script path: LowerCasePath(path) into `lower` (its room
    // reused) and LuaBundleSlot(path), computed from the same lower-cased text.
    static int LowerCaseLuaPath(std::string_view path, std::string& lower);
};

// The framework's lower-casing of script and asset paths: UTF-8 in, each code point mapped
// by its simple lower-case mapping (so UTF-16 lengths stay), ill-formed bytes as U+FFFD.
// The packer names assets with it and the loader looks them up with it.
std::u16string LowerCaseUtf16(std::string_view utf8);
std::string LowerCasePath(std::string_view utf8);

} // namespace tessary
