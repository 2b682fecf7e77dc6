// Stencil masking for the scripts: Engine.StencilMask (scene type "StencilMask"),
// Engine.StencilMaterialCache with its counts, and the stencil state of Engine.MaskableGraphic.
#include "lua/Lua.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "ui/StencilMask.h"
#include "ui/UITypes.h"

// Runs engine::RegisterUITypes first and then binds the mask component and the material cache for
// Lua. The component's properties and methods go straight to the C++ members; the cache is bound
// through static functions, so a script calls them on the class and needs no object.
LUA_BINDINGS(StencilMask)
{
    using namespace engine;
    engine::RegisterUITypes();
    lua::Class<StencilMask, Component>(L, "Engine.StencilMask")
        .Property("showMaskGraphic", &StencilMask::showMaskGraphic, &StencilMask::set_showMaskGraphic)
        .Property("graphic", &StencilMask::graphic)
        .Method("MaskEnabled", &StencilMask::MaskEnabled)
        .Method("GetModifiedMaterial", &StencilMask::GetModifiedMaterial)
        .Method("IsRaycastLocationValid", &StencilMask::IsRaycastLocationValid, lua::Nullable{2})
        .Property("maskMaterial", &StencilMask::maskMaterial);

    // With the defaults, a script may leave out the last two arguments of Add, which are then 255
    // each.
    lua::Class<StencilMaterialCache>(L, "Engine.StencilMaterialCache")
        .Static("Add", &StencilMaterialCache::Add, lua::Defaults(255, 255))
        .Static("Remove", &StencilMaterialCache::Remove, lua::Nullable{1})
        .Static("ClearAll", &StencilMaterialCache::ClearAll)
        .Static("Count", &StencilMaterialCache::Count, lua::Nullable{1})
        .StaticProperty("size", &StencilMaterialCache::Size);
}
