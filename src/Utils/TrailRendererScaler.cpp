/*
 * Walks the object tree depth first, giving one width to every trail renderer it reaches.
 */
#include "Utils/TrailRendererScaler.h"

#include "render/TrailRenderer.h"

namespace tessary {

namespace {

void Scale(const engine::GameObject& go, float width)
{
    for (auto& trail : go.GetComponents<engine::TrailRenderer>())
        trail->widthMultiplier = width;
    // An inactive child ends the walk there, so its whole subtree keeps its widths.
    for (auto* child : go.transform()->children())
        if (auto* cgo = child->gameObject(); cgo && cgo->activeInHierarchy())
            Scale(*cgo, width);
}

} // namespace

void TrailRendererScaler::DoModify()
{
    if (auto* go = gameObject())
        Scale(*go, transform()->lossyScale().x);
}

} // namespace tessary
