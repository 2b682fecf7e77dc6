// Canvases for the scripts: Engine.Canvas, CanvasScaler, CanvasGroup, CanvasRenderer and the
// RenderMode and ScaleMode enums.
#include "lua/Lua.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "ui/Canvas.h"
#include "ui/CanvasRenderer.h"
#include "ui/RectMask2D.h"

// Publishes the canvas components and the rectangular mask to Lua, mostly by handing member
// pointers to the binding templates. Members registered as properties go through C++ accessors,
// while those registered as fields are reached directly, with no setter in between. The lambdas
// adapt what has no matching member, such as mesh counts and checked vertex access. The two enums
// come first, ahead of the classes whose properties use them.
LUA_BINDINGS(Canvas)
{
    using namespace engine;
    lua::Enum<RenderMode>(L, "Engine.RenderMode",
        {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
            {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera}, {"WorldSpace", RenderMode::WorldSpace}});
    lua::Enum<ScaleMode>(L, "Engine.ScaleMode",
        {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
            {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});

    // Settings with a set_ function are bound through it, so a script's write runs the same code
    // as a C++ caller's. isRootCanvas and rootCanvas have a getter alone, which makes them results
    // to read and not settings.
    lua::Class<Canvas, Component>(L, "Engine.Canvas")
        .Property("renderMode", &Canvas::renderMode, &Canvas::set_renderMode)
        .Property("worldCamera", &Canvas::worldCamera, &Canvas::set_worldCamera)
        .Property("planeDistance", &Canvas::planeDistance, &Canvas::set_planeDistance)
        .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::set_sortingOrder)
        .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::set_overrideSorting)
        .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::set_scaleFactor)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
        .Property("isRootCanvas", &Canvas::isRootCanvas)
        .Property("rootCanvas", &Canvas::rootCanvas)
        .Static("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);

    // This scaleFactor is bound to the scaler's own accessors and is a separate property from the
    // one on Canvas, although the script name is the same.
    lua::Class<CanvasScaler, Component>(L, "Engine.CanvasScaler")
        .Property("uiScaleMode", &CanvasScaler::uiScaleMode, &CanvasScaler::set_uiScaleMode)
        .Property("referenceResolution", &CanvasScaler::referenceResolution,
            &CanvasScaler::set_referenceResolution)
        .Property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight,
            &CanvasScaler::set_matchWidthOrHeight)
        .Property("scaleFactor", &CanvasScaler::scaleFactor, &CanvasScaler::set_scaleFactor)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);

    // All four are plain fields, so a write from a script changes the value and calls nothing on
    // the group. A setting that must react to a change would have to be bound as a property with a
    // setter.
    lua::Class<CanvasGroup, Component>(L, "Engine.CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

    // SetTexture is the one method here whose argument is marked nullable. The mesh is offered for
    // reading only: the counts are sizes narrowed to int, and the lambda for indices returns its
    // vector by value, so a script that edits the list leaves the renderer's mesh alone.
    lua::Class<CanvasRenderer, Component>(L, "Engine.CanvasRenderer")
        .Method("GetColor", &CanvasRenderer::GetColor)
        .Method("SetColor", &CanvasRenderer::SetColor)
        .Method("GetAlpha", &CanvasRenderer::GetAlpha)
        .Method("SetAlpha", &CanvasRenderer::SetAlpha)
        .Method("GetMaterial", &CanvasRenderer::GetMaterial)
        .Method("SetMaterial", &CanvasRenderer::SetMaterial)
        .Method("GetTexture", &CanvasRenderer::GetTexture)
        .Method("SetTexture", &CanvasRenderer::SetTexture, lua::Nullable{1})
        .Method("Clear", &CanvasRenderer::Clear)
        .Field("cull", &CanvasRenderer::cull)
        .Method("EnableRectClipping", &CanvasRenderer::EnableRectClipping)
        .Method("DisableRectClipping", &CanvasRenderer::DisableRectClipping)
        .Property("hasRectClipping", &CanvasRenderer::hasRectClipping)
        .Property("clipRect", &CanvasRenderer::clipRect)
        .Field("clippingSoftness", &CanvasRenderer::clippingSoftness)
        .Property("vertexCount", [](const CanvasRenderer& r) { return int(r.mesh().vertices.size()); })
        .Property("indexCount", [](const CanvasRenderer& r) { return int(r.mesh().indices.size()); })
        .Property("indices", [](const CanvasRenderer& r) { return r.mesh().indices; })
        .Method("GetVertex",
            [](const CanvasRenderer& r, int i) {
                // Indices count from 0, unlike Lua's own lists: a mesh of 4 vertices takes 0 to 3.
                // The check must come before the subscript, which tests nothing itself, and a
                // negative i would turn into a huge size_t.
                if (i < 0 || i >= int(r.mesh().vertices.size()))
                    throw std::out_of_range("no vertex " + std::to_string(i));
                // The lambda returns by value, so the script gets a copy, and changing it does not
                // alter the mesh.
                return r.mesh().vertices[size_t(i)];
            })
        .Property("meshUpdates", &CanvasRenderer::meshUpdates);

    // Only the number of clippables is exposed, not the list itself.
    lua::Class<RectMask2D, Component>(L, "Engine.RectMask2D")
        .Field("softness", &RectMask2D::softness)
        .Property("canvasRect", &RectMask2D::canvasRect)
        .Property("clippableCount", [](const RectMask2D& m) { return int(m.clippables().size()); });
}
