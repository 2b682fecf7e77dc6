#pragma once
// The script-bytes source of the Lua host, and three asset hooks that the scripts install
// and call through it.
//
// A component singleton (MonoSingleton): created on the first script lookup, it switches
// to bundle mode in onInit. Every script bundle it loads is kept, and reused for every
// later script of that bundle, until Dispose unloads them (with their objects). Main
// thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Framework/Extension/UnityIOExtensionBundles.h"
#include "Framework/Singleton/MonoSingleton.h"
#include "bundle/Assets.h"

namespace tessary {

class AssetBundleManager : public MonoSingleton<AssetBundleManager>
{
public:
    using LoadAssetHook = std::function<std::shared_ptr<engine::Object>(
        const std::string& assetPath, engine::AssetType assetType,
        std::shared_ptr<engine::Object> refObject)>;
    using UnloadAssetHook = std::function<void(std::shared_ptr<engine::Object> refObject)>;
    using UnloadAssetByPathHook = std::function<void(const std::string& assetPath)>;

    // Read scripts from files (paths as given, relative to the working folder) instead of
    // bundles. True until onInit; the scripts may set it again.
    bool editorMode = true;

private:
    // A script bundle as the loader holds it: indexed once when loaded, each text asset by its
    // stored name to a view into the bundle's data (which `bundle` keeps).
    class ScriptIndex
    {
    public:
        ScriptIndex() = default;
        explicit ScriptIndex(const engine::AssetBundle& bundle);
        const std::string_view* find(std::string_view name) const;

    private:
        struct Slot
        {
            uint64_t hash = 0;
            std::string_view name; // empty: a free slot
            std::string_view bytes;
        };
        std::vector<Slot> slots; // open addressing, a power of two at most half full
    };
    struct ScriptBundle
    {
        AssetBundlePtr bundle;
        ScriptIndex scripts;
    };
    std::string editorBytes; // the last file FindLuaScriptBytes read in editor mode
    // By [is32CPU][UnityIOExtensionBundles::LuaBundleSlot]; owned, unloaded by Dispose.
    std::array<std::array<ScriptBundle, UnityIOExtensionBundles::kLuaCoreBundle + 1>, 2> luaBundles;
    std::string lowerScratch; // the lower-cased path of the lookup under way

public:
    // The process has 4-byte pointers: script bundles are "lj32_*" rather than "lj64_*".
    bool is32CPU = false;
    LoadAssetHook loadAssetCallback;
    UnloadAssetHook unloadAssetCallback;
    UnloadAssetByPathHook unloadAssetByPathCallback;

    // The bytes stored under the script path, or nullopt when its bundle lacks the asset
    // (the host tries its next candidate). Throws std::runtime_error when the path's bundle
    // cannot be loaded from either folder and the engine holds none of that name (nothing is
    // kept, so the next request tries again), and std::out_of_range as GetLuaBundleName.
    // In editor mode: the file's bytes, or nullopt when there is no file; read errors throw.
    std::optional<std::string> LoadLuaScriptBytes(const std::string& path);
    // The same as a view into the loaded bundle's bytes (no copy), valid until the next call
    // or Dispose.
    std::optional<std::string_view> FindLuaScriptBytes(std::string_view path);

    // The hooks: each calls the installed callback; without one LoadAsset gives null and
    // the others do nothing.
    std::shared_ptr<engine::Object> LoadAsset(const std::string& assetPath,
                                              engine::AssetType assetType,
                                              std::shared_ptr<engine::Object> refObject);
    void UnloadAsset(std::shared_ptr<engine::Object> refObject);
    void UnloadAssetByPath(const std::string& assetPath);

    // Unloads every script bundle with its objects (an error in one does not stop the
    // others), forgets them and drops the three callbacks. editorMode and is32CPU stay; the
    // next request loads bundles again.
    void Dispose() override;

    // Script bundles held now (tests, diagnostics).
    size_t loadedBundleCount() const;

protected:
    void onInit() override;
    void onFinalize() override;
};

} // namespace tessary
