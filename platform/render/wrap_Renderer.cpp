#include "lua/Lua.h"
#include "render/Material.h"
#include "render/Renderer.h"

LUA_BINDINGS(Renderer)
{
    using engine::Renderer;
    lua::Class<Renderer, engine::Component>(L, "Engine.Renderer")
        .Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::set_sharedMaterial)
        .Property("sharedMaterials", [](const Renderer& r) { return r.sharedMaterials(); },
            &Renderer::set_sharedMaterials)
        .Property("material", [](Renderer& r) { return r.material(); }, &Renderer::set_material)
        .Property("materials", [](Renderer& r) { return r.materials(); }, &Renderer::set_materials);
}
