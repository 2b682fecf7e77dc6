// Native.UIMeshRenderer for the scripts (also the scene component type "UIMeshRenderer").
// `_animatableProperties` takes a list of {name = ..., type = 0..4} records.
#include <stdexcept>

#include "Rendering/UIMeshRenderer.h"
#include "lua/Lua.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "ui/CanvasRenderer.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"

namespace {

using tessary::UIMeshRenderer;
using Prop = UIMeshRenderer::AnimatableProperty;

// Registration is a side effect of initialising this constant. Nothing reads its value, which is
// why it is marked maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
    UIMeshRenderer::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(UIMeshRenderer)
{
    // Scripts get no setter for name, type or id, so changing a record means making a new one and
    // assigning the list again.
    lua::Class<Prop>(L, "Native.UIMeshRenderer.AnimatableProperty")
        .Factory([](std::string name, int type) {
            // Checked before the cast because an enum based on int would accept any number: 4
            // passes as Texture, while -1 and 5 throw instead of becoming a Type without a name.
            if (type < 0 || type > 4)
                throw std::invalid_argument("property type " + std::to_string(type) + " is not 0 to 4");
            return Prop::Make(std::move(name), Prop::Type(type));
        })
        .ReadOnlyField("name", &Prop::name)
        .Property("type", [](const Prop& p) { return int(p.type); })
        .ReadOnlyField("id", &Prop::id);

    // The getters for `_animatableProperties` and `childImage` return the vector by value, so
    // editing a list that was read leaves the component unchanged; assign a whole list to change
    // the properties. `meshRenderer` locks a weak pointer and yields an empty one once the
    // renderer is gone. Listener tokens cross into Lua as doubles, which hold integers exactly up
    // to 2^53.
    lua::Class<UIMeshRenderer, engine::Component>(L, "Native.UIMeshRenderer")
        .Property("_animatableProperties", [](const UIMeshRenderer& r) { return r._animatableProperties; },
            [](UIMeshRenderer& r, std::vector<Prop> props) { r._animatableProperties = std::move(props); })
        .Property("meshRenderer", [](const UIMeshRenderer& r) { return r.meshRenderer.lock(); })
        .Field("Material", &UIMeshRenderer::Material)
        .Field("mesh", &UIMeshRenderer::mesh)
        .Field("mask", &UIMeshRenderer::mask)
        .Field("showMaskGraphic", &UIMeshRenderer::showMaskGraphic)
        .Field("maskable", &UIMeshRenderer::maskable)
        .Field("maskableForClip", &UIMeshRenderer::maskableForClip)
        .Field("preserveAspect", &UIMeshRenderer::preserveAspect)
        .Property("rectTransform", [](const UIMeshRenderer& r) { return r.rectTransform(); })
        .Property("childImage", [](const UIMeshRenderer& r) { return r.childImage(); })
        .Property("cachedWidth", &UIMeshRenderer::cachedWidth)
        .Property("cachedHeight", &UIMeshRenderer::cachedHeight)
        .Property("rebuilds", &UIMeshRenderer::rebuilds)
        .Property("culled", [](const UIMeshRenderer& r) {
            // Looked up on each read, since the component's own canvas renderer pointer is
            // private. Without a game object or canvas renderer the answer is false.
            auto* go = r.gameObject();
            auto cr = go ? go->GetComponent<engine::CanvasRenderer>() : nullptr;
            return cr && cr->cull;
        })
        // onCullStateChanged:Add(function(culled) ... end) -> token; :Remove(token).
        .Method("AddCullStateListener",
            [](UIMeshRenderer& r, std::function<void(bool)> f) { return double(r.onCullStateChanged().Add(std::move(f))); })
        .Method("RemoveCullStateListener",
            [](UIMeshRenderer& r, double token) { return r.onCullStateChanged().Remove(uint64_t(token)); })
        .Method("RecalculateClipping", &UIMeshRenderer::RecalculateClipping)
        .Method("Cull", &UIMeshRenderer::Cull)
        .Method("SetClipRect", &UIMeshRenderer::SetClipRect)
        .Method("SetClipSoftness", &UIMeshRenderer::SetClipSoftness);
}
