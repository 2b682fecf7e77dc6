#pragma once
// Asset bundles of the headless engine: files in the format of BundleFormat.h (see
// docs/BUNDLES.md), loaded from a byte offset of a file.
//
// The engine keeps every loaded bundle in its list until the bundle is unloaded (or the
// engine is destroyed); holders of the shared_ptr do not keep it loaded. A bundle name can
// be loaded once at a time: loading a second file that carries a name the engine already
// holds fails. Loads that fail log one error line saying why and yield no bundle; bad
// input never throws and never crashes.
//
// Asynchronous loads complete at the start of the next frame (the main-thread queue of the
// current engine), so a routine waiting on the request resumes on a later frame.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bundle/Assets.h"
#include "bundle/BundleFormat.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace engine {

class AssetBundle;

// The engine's asynchronous bundle load.
class AssetBundleCreateRequest : public AsyncOperation
{
public:
    // Null until done, and null when the load failed.
    std::shared_ptr<AssetBundle> assetBundle() const { return m_bundle; }

private:
    friend class AssetBundle;
    std::shared_ptr<AssetBundle> m_bundle;
};

// The engine's asynchronous asset load.
class AssetBundleRequest : public AsyncOperation
{
public:
    // Null until done, and null when the bundle has no such asset of that type.
    std::shared_ptr<Object> asset() const { return m_asset; }

private:
    friend class AssetBundle;
    std::shared_ptr<Object> m_asset;
};

class AssetBundle : public Object
{
public:
    // Reads the bundle data that starts `offset` bytes into the file. `crc` 0 skips the
    // comparison with an expected checksum; the data's own checksum is always verified.
    // Returns null (with an error line) when the file is missing, damaged or truncated, or
    // when a bundle of the same name is already loaded.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, uint32_t crc = 0,
                                                     uint64_t offset = 0);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path,
                                                                       uint32_t crc = 0,
                                                                       uint64_t offset = 0);
    // The same from bytes in memory (bundle data at offset 0); `origin` names it in errors.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::string data,
                                                       std::string_view origin = "memory",
                                                       uint32_t crc = 0);

    // Every bundle the current engine holds, in load order.
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;
    ~AssetBundle() override;

    // The name stored in the bundle (also Object::name()).
    const std::string& bundleName() const { return m_index.name; }
    bool Contains(std::string_view assetName) const;
    // The table of contents and the data its offsets point into; both stay valid as long as
    // this object does, unloaded or not.
    const BundleIndex& index() const { return m_index; }
    std::string_view data() const { return *m_data; }
    std::vector<std::string> GetAllAssetNames() const;

    // The asset stored under `assetName` when it is of `type`, else null. Names match
    // exactly, or else after ASCII lower-casing (stored names are lower-case by convention).
    // Loading the same asset again returns the same object while it is alive. Null once the
    // bundle is unloaded. A payload that does not decode (a bad PNG, a bad template) gives
    // null and an error line.
    std::shared_ptr<Object> LoadAsset(std::string_view assetName, AssetType type = AssetType::Any);
    template <typename T>
    std::shared_ptr<T> LoadAsset(std::string_view assetName);
    // Completes at the start of the next frame with what LoadAsset gives then.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string assetName,
                                                       AssetType type = AssetType::Any);

    // Removes the bundle from the engine's list and kills it; with `unloadAllLoadedObjects`
    // every asset loaded from it is destroyed too. A second call does nothing.
    void Unload(bool unloadAllLoadedObjects);
    bool isUnloaded() const { return m_unloaded; }

    void OnObjectDestroyed() override;

    // For the engine's per-world list.
    struct Registry;

private:
    AssetBundle(BundleIndex index, SharedBytes data);
    static std::shared_ptr<AssetBundle> Open(std::string data, std::string_view origin,
                                             uint32_t crc);
    const BundleEntry* findEntry(std::string_view assetName) const;
    std::shared_ptr<Object> decode(const BundleEntry& entry);
    void release(bool unloadAllLoadedObjects, bool markDeadNow);

    BundleIndex m_index;
    SharedBytes m_data; // the bundle data, from its first byte
    std::unordered_map<std::string, std::shared_ptr<Object>> m_loaded;
    std::weak_ptr<Registry> m_home; // the engine list it sits in
    bool m_unloaded = false;
};

template <typename T>
std::shared_ptr<T> AssetBundle::LoadAsset(std::string_view assetName)
{
    AssetType type = AssetType::Any;
    if constexpr (std::is_same_v<T, TextAsset>)
        type = AssetType::TextAsset;
    else if constexpr (std::is_same_v<T, Texture2D>)
        type = AssetType::Texture2D;
    else if constexpr (std::is_same_v<T, SceneObjectTemplate>)
        type = AssetType::SceneObject;
    return std::dynamic_pointer_cast<T>(LoadAsset(assetName, type));
}

} // namespace engine
