// The engine's bundles and the assets they hold, for the scripts: Engine.AssetBundle, its
// load requests, Engine.TextAsset, Texture2D, SceneObjectTemplate and Engine.AssetType.
// Bundles and assets are engine objects shared with the engine: a script's proxy does not keep
// a bundle loaded, and calls on an unloaded bundle's destroyed assets raise.
#include "bundle/wrap_AssetBundle.h"

#include <stdexcept>

#include "bundle/AssetBundle.h"
#include "engine/GameObject.h"

namespace lua {

using engine::AssetType;

// Turns the type argument of a script's load call into an AssetType. A missing or nil argument
// means Any; numbers, strings and classes are tried in turn, and whatever matches nothing falls
// out of the switch to the throw at the end.
AssetType CheckAssetType(lua_State* L, int idx)
{
    switch (lua_type(L, idx))
    {
    case LUA_TNONE:
    case LUA_TNIL:
        return AssetType::Any;
    case LUA_TNUMBER:
    {
        lua_Number n = lua_tonumber(L, idx);
        // Compared before the cast, so 1.5, NaN or 4 is refused and not truncated into a valid
        // type. The numbers follow the enum's declaration order, making 2 Texture2D; reordering or
        // adding enumerators means revisiting this line.
        if (n == 0 || n == 1 || n == 2 || n == 3)
            return static_cast<AssetType>(int(n));
        break;
    }
    case LUA_TSTRING:
    {
        std::string_view name = lua_tostring(L, idx);
        if (auto t = engine::AssetTypeFromName(name))
            return *t;
        // Names that AssetTypeFromName does not know: the enum's own spellings and the template
        // class name.
        if (name == "Any")
            return AssetType::Any;
        if (name == "SceneObject" || name == "SceneObjectTemplate")
            return AssetType::SceneObject;
        break;
    }
    default:
        // Lets a script pass a class in place of its name. A value for which ClassAt gives null
        // ends in the throw.
        if (const ClassInfo* c = ClassAt(L, idx))
        {
            if (auto t = engine::AssetTypeFromName(c->name))
                return *t;
            if (c->name == "SceneObjectTemplate")
                return AssetType::SceneObject;
        }
        break;
    }
    // The text is quoted only for real strings, because lua_tostring would convert a number on the
    // stack in place.
    throw std::invalid_argument(std::string("not an asset type: ") + detail::TypeNameAt(L, idx) +
                                (lua_type(L, idx) == LUA_TSTRING
                                        ? std::string(" '") + lua_tostring(L, idx) + "'"
                                        : std::string()));
}

AssetType AssetTypeArg(const Ref& value)
{
    // A reference without a state or holding nil counts as no type given. Otherwise the value is
    // pushed, so that it has a stack index for CheckAssetType to read.
    lua_State* L = value.state();
    if (!L || value.isNil())
        return AssetType::Any;
    detail::TopGuard guard(L);
    value.push(L);
    return CheckAssetType(L, lua_gettop(L));
}

} // namespace lua

LUA_BINDINGS(AssetBundle)
{
    using namespace engine;

    // Scripts see the enumerator spelling SceneObject here, while AssetTypeFromName calls the same
    // type GameObject; CheckAssetType takes both.
    lua::Enum<AssetType>(L, "Engine.AssetType",
        {{"Any", AssetType::Any}, {"TextAsset", AssetType::TextAsset},
            {"Texture2D", AssetType::Texture2D}, {"SceneObject", AssetType::SceneObject}});

    lua::Class<AssetBundleCreateRequest, AsyncOperation>(L, "Engine.AssetBundleCreateRequest")
        .Property("assetBundle", &AssetBundleCreateRequest::assetBundle);
    lua::Class<AssetBundleRequest, AsyncOperation>(L, "Engine.AssetBundleRequest")
        .Property("asset", &AssetBundleRequest::asset);

    // A function pointer does not carry C++ default arguments, so the defaults for crc and offset
    // are repeated here and have to be kept in step with the declarations in AssetBundle.h.
    lua::Class<AssetBundle, Object>(L, "Engine.AssetBundle")
        .Static("LoadFromFile", &AssetBundle::LoadFromFile, lua::Defaults(uint32_t(0), uint64_t(0)))
        .Static("LoadFromFileAsync", &AssetBundle::LoadFromFileAsync,
            lua::Defaults(uint32_t(0), uint64_t(0)))
        .Static("LoadFromMemory",
            [](std::string data, std::optional<uint32_t> crc) {
                // Scripts cannot choose the origin shown in error lines, and leaving out crc gives
                // 0, which skips the comparison with an expected checksum.
                return AssetBundle::LoadFromMemory(std::move(data), "memory", crc.value_or(0));
            })
        .Static("GetAllLoadedAssetBundles", &AssetBundle::GetAllLoadedAssetBundles)
        .Static("UnloadAllAssetBundles", &AssetBundle::UnloadAllAssetBundles)
        .Method("Contains", &AssetBundle::Contains)
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Method("LoadAsset",
            [](AssetBundle& b, std::string name, lua::Ref type) {
                return b.LoadAsset(name, lua::AssetTypeArg(type));
            })
        .Method("LoadAssetAsync",
            [](AssetBundle& b, std::string name, lua::Ref type) {
                // The type is resolved during the call, so an invalid one raises at once and no
                // request is created.
                return b.LoadAssetAsync(std::move(name), lua::AssetTypeArg(type));
            })
        .Method("Unload", &AssetBundle::Unload);

    // Both properties return a fresh copy of the same bytes, so reading a large asset repeatedly
    // copies it each time.
    lua::Class<TextAsset, Object>(L, "Engine.TextAsset")
        .Property("bytes", [](const TextAsset& a) { return std::string(a.bytes()); })
        .Property("text", &TextAsset::text);

    lua::Class<Texture2D, Object>(L, "Engine.Texture2D")
        .Property("width", &Texture2D::width)
        .Property("height", &Texture2D::height);

    lua::Class<SceneObjectTemplate, Object>(L, "Engine.SceneObjectTemplate")
        .Method("Instantiate", &SceneObjectTemplate::Instantiate);
}
