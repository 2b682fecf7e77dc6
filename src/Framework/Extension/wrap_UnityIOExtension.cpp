// Script face of Native.UnityIOExtension (the cache layout and build configuration, bundle
// loading, the script-bundle name rule and the file helpers, all static) and of
// Native.AssetBundleAsyncItem.
//
// The path fields run the class initialisation before they are read or assigned, so a script
// that assigns a path first keeps its value. The build configuration comes back as a fresh
// Lua table (JSON null as a missing key). Routines are started by the caller:
// `component:StartCoroutine(Native.UnityIOExtension.LoadFileText(path, fn))`.
#include "Framework/Extension/UnityIOExtension.h"

#include <nlohmann/json.hpp>

#include "bundle/wrap_AssetBundle.h"
#include "lua/Lua.h"

namespace {

using tessary::AssetBundleAsyncItem;
using tessary::AssetBundlePtr;
using tessary::UnityIOExtension;
using tessary::UnityIOExtensionCache;

void PushJson(lua_State* L, const nlohmann::ordered_json& v)
{
    luaL_checkstack(L, 3, "build configuration nested too deep");
    switch (v.type())
    {
    case nlohmann::json::value_t::object:
        lua_createtable(L, 0, int(v.size()));
        for (const auto& [key, member] : v.items())
        {
            if (member.is_null())
                continue;
            lua_pushlstring(L, key.data(), key.size());
            PushJson(L, member);
            lua_rawset(L, -3);
        }
        break;
    case nlohmann::json::value_t::array:
    {
        lua_createtable(L, int(v.size()), 0);
        int i = 0;
        for (const auto& e : v)
        {
            PushJson(L, e);
            lua_rawseti(L, -2, ++i);
        }
        break;
    }
    case nlohmann::json::value_t::string:
    {
        const auto& s = v.get_ref<const std::string&>();
        lua_pushlstring(L, s.data(), s.size());
        break;
    }
    case nlohmann::json::value_t::boolean:
        lua_pushboolean(L, v.get<bool>());
        break;
    case nlohmann::json::value_t::number_integer:
        lua_pushnumber(L, lua_Number(v.get<int64_t>()));
        break;
    case nlohmann::json::value_t::number_unsigned:
        lua_pushnumber(L, lua_Number(v.get<uint64_t>()));
        break;
    case nlohmann::json::value_t::number_float:
        lua_pushnumber(L, v.get<double>());
        break;
    default:
        lua_pushnil(L);
        break;
    }
}

int w_UnityIOExtension_GetResourceBuildConfigObject(lua_State* L)
{
    const nlohmann::ordered_json* config = UnityIOExtension::GetResourceBuildConfigObject();
    if (!config)
        lua_pushnil(L);
    else
        PushJson(L, *config);
    return 1;
}

template <class C>
void PathField(C& c, const char* name, std::string* field)
{
    c.StaticProperty(
        name,
        [field] {
            UnityIOExtensionCache::EnsureClassInit();
            return *field;
        },
        [field](std::string value) {
            UnityIOExtensionCache::EnsureClassInit();
            *field = std::move(value);
        });
}

using AssetCallback = std::function<void(std::shared_ptr<engine::Object>)>;
using TemplateCallback = std::function<void(std::shared_ptr<engine::SceneObjectTemplate>)>;

} // namespace

LUA_BINDINGS(UnityIOExtension)
{
    using U = UnityIOExtension;
    using Cache = tessary::UnityIOExtensionCache;

    lua::Class<AssetBundleAsyncItem>(L, "Native.AssetBundleAsyncItem")
        .Constructor<std::string, tessary::AssetBundleCallback>()
        .Field("assetBundleName", &AssetBundleAsyncItem::assetBundleName)
        .Field("callback", &AssetBundleAsyncItem::callback)
        .Method("Load", &AssetBundleAsyncItem::Load)
        .Method("Cancel", &AssetBundleAsyncItem::Cancel);

    lua::Class<U> c(L, "Native.UnityIOExtension");
    c.Constructor<>();

    // Cache layout, build configuration and the install check.
    PathField(c, "LocalCacheDir", &Cache::LocalCacheDir);
    PathField(c, "PackageAssetBundleDir", &Cache::PackageAssetBundleDir);
    PathField(c, "LocalAssetBundleDir", &Cache::LocalAssetBundleDir);
    PathField(c, "LocalPatchVersionPath", &Cache::LocalPatchVersionPath);
    PathField(c, "LocalInstallDir", &Cache::LocalInstallDir);
    PathField(c, "LocalInstallPath", &Cache::LocalInstallPath);
    PathField(c, "LocalLogDir", &Cache::LocalLogDir);
    c.StaticField("bIsFirstLaunch", &Cache::bIsFirstLaunch)
        .Constant("BaseAssetPack", std::string(Cache::BaseAssetPack))
        .Constant("FastFollow", std::string(Cache::FastFollow))
        .Constant("InstallTime", std::string(Cache::InstallTime))
        .Constant("InApp", std::string(Cache::InApp))
        .RawStatic("GetResourceBuildConfigObject", &w_UnityIOExtension_GetResourceBuildConfigObject)
        .Static("LoadResourceText", &U::LoadResourceText)
        .Static("UsePADLoadAsset", &U::UsePADLoadAsset)
        .Static("CompareAssetVersion", &U::CompareAssetVersion)
        .Static("WriteAssetVersion", &U::WriteAssetVersion)
        .Static("GetAssetPackName", &U::GetAssetPackName)
        .Static("isInGoogleAssetPacker", &U::isInGoogleAssetPacker);

    // Bundle loading, the loaded-bundle table and the script-bundle name rule.
    c.StaticField("ReloadAssetBundlesInterval", &U::ReloadAssetBundlesInterval)
        .Static("LoadAssetBundle", &U::LoadAssetBundle)
        .Static("GetAssetLocationPath", &U::GetAssetLocationPath)
        .Static("TryGetAssetBundleFromCache", &U::TryGetAssetBundleFromCache)
        .Static("GetAssetBundleFromCache", &U::GetAssetBundleFromCache)
        .Static("ReloadAssetBundles", &U::ReloadAssetBundles)
        .Static("Clear", &U::Clear)
        .Static("LoadAssetBundleAsync", &U::LoadAssetBundleAsync)
        .Static("CancelAssetBundleLoadAsync", &U::CancelAssetBundleLoadAsync)
        // The scene-object form first: with three arguments the typed form would take the
        // callback for the type.
        .Static("LoadAssetAsync",
            [](AssetBundlePtr bundle, std::string path, TemplateCallback callback) {
                return U::LoadAssetAsync(std::move(bundle), std::move(path), std::move(callback));
            })
        .Static("LoadAssetAsync",
            [](AssetBundlePtr bundle, std::string path, lua::Ref type, AssetCallback callback) {
                return U::LoadAssetAsync(std::move(bundle), std::move(path),
                    lua::AssetTypeArg(type), std::move(callback));
            })
        .Static("GetLuaBundleName", &U::GetLuaBundleName);

    // File helpers.
    // The routines take a nil path as the empty one (their callbacks get nil, or "" for the
    // digest, and the lines routine fails).
    c.Static("GetFileByteCount", &U::GetFileByteCount)
        .Static("GetFileSize", &U::GetFileSize)
        .Static("GetFileMd5", &U::GetFileMd5)
        .Static("GetStringMd5", &U::GetStringMd5)
        .Static("ReadLines", &U::ReadLines)
        .Static("LoadFileText", &U::LoadFileText, lua::Nullable{1})
        .Static("LoadFileBytes", &U::LoadFileBytes, lua::Nullable{1})
        .Static("LoadFileLines", &U::LoadFileLines, lua::Nullable{1})
        .Static("GetFileMd5Async", &U::GetFileMd5Async, lua::Nullable{1});
}
