// Script face of Native.AssetBundleManager, the script-bytes source of the Lua host (a
// component singleton). The three asset hooks are Lua functions that the scripts assign to
// its fields; the hooks' asset type travels as an Engine.AssetType number.
#include "Framework/Extension/AssetBundleManager.h"
#include "Framework/Singleton/wrap_MonoSingleton.h"
#include "bundle/wrap_AssetBundle.h"

LUA_BINDINGS(AssetBundleManager)
{
    using tessary::AssetBundleManager;
    tessary::BindMonoSingleton<AssetBundleManager>(L, "Native.AssetBundleManager")
        .Field("editorMode", &AssetBundleManager::editorMode)
        .Field("is32CPU", &AssetBundleManager::is32CPU)
        .Field("loadAssetCallback", &AssetBundleManager::loadAssetCallback)
        .Field("unloadAssetCallback", &AssetBundleManager::unloadAssetCallback)
        .Field("unloadAssetByPathCallback", &AssetBundleManager::unloadAssetByPathCallback)
        .Method("LoadLuaScriptBytes", &AssetBundleManager::LoadLuaScriptBytes)
        .Method("LoadAsset",
            [](AssetBundleManager& self, const std::string& assetPath, lua::Ref assetType,
                std::shared_ptr<engine::Object> refObject) {
                return self.LoadAsset(
                    assetPath, lua::AssetTypeArg(assetType), std::move(refObject));
            })
        .Method("UnloadAsset", &AssetBundleManager::UnloadAsset)
        .Method("UnloadAssetByPath", &AssetBundleManager::UnloadAssetByPath);
}
