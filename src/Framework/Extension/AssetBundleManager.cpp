#include "Framework/Extension/AssetBundleManager.h"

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

} // namespace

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
        held = {};
        std::string name = UnityIOExtensionBundles::LuaBundleName(
            is32CPU ? Const::LuaJit32BundlePrefix : Const::LuaJit64BundlePrefix, slot);
        AssetBundlePtr bundle = UnityIOExtensionBundles::LoadAssetBundle(name);
        if (!engine::Alive(bundle))
            throw std::runtime_error("AssetBundleManager: cannot load the script bundle '" +
                                     name + "' for '" + std::string(path) + "'");
        ScriptBundle loaded;
        const std::string_view data = bundle->data();
        for (const engine::BundleEntry& e : bundle->index().entries)
            if (e.kind == engine::AssetKind::Text)
                loaded.scripts.emplace(e.name, data.substr(e.offset, e.size));
        loaded.bundle = std::move(bundle);
        held = std::move(loaded);
    }

    // Stored names are matched as given: a lower-cased path finds only lower-case names.
    std::optional<std::string_view> found;
    if (!held.bundle->isUnloaded())
        if (auto it = held.scripts.find(lower); it != held.scripts.end())
            found = it->second;
    lowerScratch = std::move(lower);
    return found;
}

size_t AssetBundleManager::loadedBundleCount() const
{
    size_t n = 0;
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
