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

std::optional<std::string_view> AssetBundleManager::FindLuaScriptBytes(const std::string& path)
{
    if (editorMode)
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return std::nullopt;
        editorBytes = ReadWholeFile(path);
        return std::string_view(editorBytes);
    }

    std::string name = UnityIOExtensionBundles::GetLuaBundleName(
        is32CPU ? Const::LuaJit32BundlePrefix : Const::LuaJit64BundlePrefix, path);
    auto it = luaBundles.find(name);
    if (it == luaBundles.end() || !engine::Alive(it->second))
    {
        AssetBundlePtr bundle = UnityIOExtensionBundles::LoadAssetBundle(name);
        if (!engine::Alive(bundle))
        {
            if (it != luaBundles.end())
                luaBundles.erase(it);
            throw std::runtime_error("AssetBundleManager: cannot load the script bundle '" +
                                     name + "' for '" + path + "'");
        }
        it = luaBundles.insert_or_assign(name, std::move(bundle)).first;
    }

    // The asset stays cached in the bundle, so its view into the bundle's bytes stays valid.
    auto asset = it->second->LoadAsset<engine::TextAsset>(LowerCasePath(path));
    if (!asset)
        return std::nullopt;
    return asset->bytes();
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
    luaBundles.clear();
    for (auto& [name, bundle] : bundles)
    {
        try
        {
            if (bundle)
                bundle->Unload(true);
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
