#pragma once
// The asset type argument of bundle loads, as the scripts give it: an Engine.AssetType value
// or name, a class (Engine.TextAsset, Engine.Texture2D, Engine.SceneObjectTemplate,
// Engine.GameObject, Engine.Object) or its name ("TextAsset", "GameObject"...); nil is Any.
#include "bundle/Assets.h"
#include "lua/Lua.h"

namespace lua {

engine::AssetType CheckAssetType(lua_State* L, int idx);
engine::AssetType AssetTypeArg(const Ref& value);

} // namespace lua
