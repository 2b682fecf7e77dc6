/*
 * Binds Renderer and TrailRenderer to Lua under the names Engine.Renderer and
 * Engine.TrailRenderer. Separately, building this file's globals registers the TrailRenderer
 * component type, which needs no Lua state. Property blocks arrive from scripts as pointers, and
 * the binding lambdas deal with null before they call the C++ methods.
 */
#include <stdexcept>

#include "lua/Lua.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "render/TrailRenderer.h"

namespace {

// Scene files and AddComponent("TrailRenderer") find the type from the start of the program.
[[maybe_unused]] const bool kTrailRendererTypeRegistered = [] {
    // The call is made for its side effect; the bool exists so that a namespace-scope initialiser
    // can run it.
    engine::TrailRenderer::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(Renderer)
{
    using engine::Renderer;
    lua::Class<Renderer, engine::Component>(L, "Engine.Renderer")
        .Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::set_sharedMaterial)
        .Property("sharedMaterials", [](const Renderer& r) { return r.sharedMaterials(); },
            &Renderer::set_sharedMaterials)
        .Property("material", [](Renderer& r) { return r.material(); }, &Renderer::set_material)
        .Property("materials", [](Renderer& r) { return r.materials(); }, &Renderer::set_materials)
        .Method("HasPropertyBlock", &Renderer::HasPropertyBlock)
        // Fills the given block with this renderer's overrides.
        .Method("GetPropertyBlock",
            [](const Renderer& r, engine::MaterialPropertyBlock* block) {
                // The next call dereferences the pointer, so null has to be stopped here.
                if (!block)
                    throw std::invalid_argument("a property block is needed");
                r.GetPropertyBlock(*block);
            })
        // nil clears the overrides.
        .Method("SetPropertyBlock",
            [](Renderer& r, engine::MaterialPropertyBlock* block) {
                // A null pointer is replaced by a default-built temporary block, so nothing null
                // is dereferenced.
                r.SetPropertyBlock(block ? *block : engine::MaterialPropertyBlock());
            },
            lua::Nullable{1});

    lua::Class<engine::TrailRenderer, Renderer>(L, "Engine.TrailRenderer")
        .Field("widthMultiplier", &engine::TrailRenderer::widthMultiplier);
}
