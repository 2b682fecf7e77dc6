/*
 * Turns a script path into bytes, read from a plain file in editor mode and otherwise from a
 * script bundle that is loaded on first need and then kept. The lower-cased path yields a slot,
 * which together with the pointer width picks a cell of luaBundles; the hash index built when that
 * bundle was loaded then finds the name. The views handed out point into the bundle's data or into
 * editorBytes and last no longer than those. Dispose empties the table and drops the asset hooks.
 */
#include "Framework/Extension/AssetBundleManager.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "Config/Const.h"

namespace tessary {

namespace {

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::system_error(errno, std::generic_category(), "cannot read " + path);
    return bytes;
}

// Eight bytes at a time; asset names differ mostly near their end, which every word reaches.
uint64_t HashName(std::string_view name)
{
    constexpr uint64_t kMul = 0x9e3779b97f4a7c15ull;
    // The length seeds the hash because the last word is padded with zero bytes: without it "ab"
    // and "ab" followed by a zero byte would hash alike.
    uint64_t h = name.size() * kMul;
    const char* p = name.data();
    size_t left = name.size();
    for (; left >= 8; p += 8, left -= 8)
    {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    if (left > 0)
    {
        uint64_t w = 0;
        std::memcpy(&w, p, left);
        h = (h ^ w) * kMul;
    }
    // A multiply carries differences only upwards, while the index takes its slot from the low
    // bits, so the high half is folded down before and after the last one.
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ull;
    return h ^ (h >> 32);
}

} // namespace

AssetBundleManager::ScriptIndex::ScriptIndex(const engine::AssetBundle& bundle)
{
    const auto& entries = bundle.index().entries;
    // A power of two lets `& (size - 1)` replace a modulo, and twice the entry count guarantees
    // the free slot that ends each probe. Four entries keep 8 slots; five need 10 and so get 16.
    size_t size = 8;
    while (size < entries.size() * 2)
        size *= 2;
    slots.resize(size);
    const std::string_view data = bundle.data();
    for (const engine::BundleEntry& e : entries)
    {
        if (e.kind != engine::AssetKind::Text)
            continue;
        const uint64_t hash = HashName(e.name);
        size_t i = size_t(hash) & (size - 1);
        while (!slots[i].name.empty())
            i = (i + 1) & (size - 1);
        // Names are unique in a bundle and never empty.
        slots[i] = {hash, e.name, data.substr(e.offset, e.size)};
    }
}

const std::string_view* AssetBundleManager::ScriptIndex::find(std::string_view name) const
{
    // A default-made index has no slots: the mask would wrap round and the first probe would read
    // outside the vector.
    if (slots.empty() || name.empty())
        return nullptr;
    const uint64_t hash = HashName(name);
    const size_t mask = slots.size() - 1;
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask)
    {
        const Slot& slot = slots[i];
        if (slot.name.empty())
            return nullptr;
        if (slot.hash == hash && slot.name == name)
            return &slot.bytes;
    }
}

void AssetBundleManager::onInit()
{
    is32CPU = sizeof(void*) == 4;
    editorMode = false;
}

void AssetBundleManager::onFinalize()
{
    MonoSingleton::onFinalize();
    Dispose();
}

std::optional<std::string> AssetBundleManager::LoadLuaScriptBytes(const std::string& path)
{
    if (auto view = FindLuaScriptBytes(path))
        return std::string(*view);
    return std::nullopt;
}

std::optional<std::string_view> AssetBundleManager::FindLuaScriptBytes(std::string_view path)
{
    if (editorMode)
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return std::nullopt;
        editorBytes = ReadWholeFile(std::string(path));
        return std::string_view(editorBytes);
    }

    // Taken, not borrowed: a lookup nested in this one (a log hook running a script) gets
    // a buffer of its own.
    std::string lower = std::move(lowerScratch);
    const int slot = UnityIOExtensionBundles::LowerCaseLuaPath(path, lower);
    ScriptBundle& held = luaBundles[is32CPU ? 1 : 0][size_t(slot)];
    if (!engine::Alive(held.bundle))
    {
        // Emptied before the load, so when loading throws the cell holds nothing and the next
        // request tries again.
        held = {};
        std::string name = UnityIOExtensionBundles::LuaBundleName(
            is32CPU ? Const::LuaJit32BundlePrefix : Const::LuaJit64BundlePrefix, slot);
        AssetBundlePtr bundle = UnityIOExtensionBundles::LoadAssetBundle(name);
        if (!engine::Alive(bundle))
            throw std::runtime_error("AssetBundleManager: cannot load the script bundle '" +
                                     name + "' for '" + std::string(path) + "'");
        // The index is built while `bundle` still holds the data its views point into. The cell is
        // assigned only when both parts are ready, so a throw while indexing leaves it empty.
        ScriptBundle loaded{nullptr, ScriptIndex(*bundle)};
        loaded.bundle = std::move(bundle);
        held = std::move(loaded);
    }

    // Stored names are matched as given: a lower-cased path finds only lower-case names.
    std::optional<std::string_view> found;
    // A bundle that passed the check above but is marked unloaded gives nullopt here, without a
    // reload and without touching its index.
    if (!held.bundle->isUnloaded())
        if (const std::string_view* bytes = held.scripts.find(lower))
            found = *bytes;
    // Handing the buffer back lets the next lookup reuse its capacity.
    lowerScratch = std::move(lower);
    return found;
}

size_t AssetBundleManager::loadedBundleCount() const
{
    size_t n = 0;
    // Counts held pointers, not live bundles: one the engine has dropped still counts until a
    // lookup replaces it or Dispose runs.
    for (const auto& bySlot : luaBundles)
        for (const ScriptBundle& held : bySlot)
            n += held.bundle != nullptr;
    return n;
}

std::shared_ptr<engine::Object> AssetBundleManager::LoadAsset(
    const std::string& assetPath, engine::AssetType assetType,
    std::shared_ptr<engine::Object> refObject)
{
    if (!loadAssetCallback)
        return nullptr;
    return loadAssetCallback(assetPath, assetType, std::move(refObject));
}

void AssetBundleManager::UnloadAsset(std::shared_ptr<engine::Object> refObject)
{
    if (unloadAssetCallback)
        unloadAssetCallback(std::move(refObject));
}

void AssetBundleManager::UnloadAssetByPath(const std::string& assetPath)
{
    if (unloadAssetByPathCallback)
        unloadAssetByPathCallback(assetPath);
}

void AssetBundleManager::Dispose()
{
    // The table is emptied before the first Unload, so code that runs during an unload finds free
    // cells rather than bundles on their way out.
    auto bundles = std::move(luaBundles);
    luaBundles = {};
    for (auto& bySlot : bundles)
        for (ScriptBundle& held : bySlot)
        {
            try
            {
                if (held.bundle)
                    held.bundle->Unload(true);
            }
            catch (...)
            {
                // One bundle that fails to unload must not keep the others loaded.
            }
        }
    loadAssetCallback = nullptr;
    unloadAssetCallback = nullptr;
    unloadAssetByPathCallback = nullptr;
}

} // namespace tessary
