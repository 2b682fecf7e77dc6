/*
 * Turns a layout rectangle's world corners into normalised screen bounds and writes them, with the
 * edge widths, into a material. Update drives this for currentMaterial, while UpdateMaterial can
 * also be called directly with another material. Both run Awake again while no rectangle is
 * cached, so neither depends on Awake having found one earlier.
 */
#include "Framework/UI/UISoftMask.h"

#include <algorithm>

#include "engine/ClassRegistry.h"
#include "engine/Screen.h"
#include "render/Material.h"
#include "ui/LayoutRect.h"
#include "ui/UITypes.h"

namespace tessary {

using namespace engine;

std::array<Vector3, 4> UISoftMask::worldCorners{};

void UISoftMask::RequiredComponents(std::vector<RequiredComponent>& out) const { Require<LayoutRect>(out); }

void UISoftMask::Awake() { rectTransform = transform() ? transform()->asLayoutRect() : nullptr; }

void UISoftMask::Update()
{
    if (!rectTransform)
        Awake();
    if (Alive(currentMaterial) && rectTransform && rectTransform->hasChanged())
        UpdateMaterial(currentMaterial);
}

// Needs a non-null rectTransform, which UpdateMaterial checks before calling. Every call
// overwrites the shared worldCorners.
Rect UISoftMask::GetSelfMaskRect()
{
    worldCorners = rectTransform->GetWorldCorners();
    const float W = float(Screen::width()), H = float(Screen::height());
    // Bounds start at corner 0 and widen over all four, so a rotated or mirrored rectangle yields
    // its enclosing upright box. On a 1000 x 500 screen, corners spanning (100, 50) to (300, 150)
    // give x 0.1, y 0.1, width 0.2, height 0.2.
    float x0 = worldCorners[0].x, x1 = x0, y0 = worldCorners[0].y, y1 = y0;
    for (auto& p : worldCorners)
    {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    x0 /= W, x1 /= W, y0 /= H, y1 /= H;
    return {x0, y0, x1 - x0, y1 - y0};
}

void UISoftMask::UpdateMaterial(const std::shared_ptr<Material>& mat)
{
    if (!Alive(mat))
        return;
    if (!rectTransform)
        Awake();
    if (!rectTransform)
        return;
    const Rect r = GetSelfMaskRect();
    const float W = float(Screen::width()), H = float(Screen::height());
    mat->SetVector("_Min", {r.x, r.y, 0, 0});
    mat->SetVector("_Max", {r.x + r.width, r.y + r.height, 0, 0});
    mat->SetVector("_SoftEdge", {std::max(softLeft, 0.01f) / W, std::max(softRight, 0.01f) / H,
                                    std::max(softUp, 0.01f) / W, std::max(softDown, 0.01f) / H});
}

void UISoftMask::RegisterType()
{
    ComponentType type;
    type.name = "UISoftMask";
    type.create = [] { return std::make_shared<UISoftMask>(); };
    type.applySettings = [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver&) {
        auto& m = static_cast<UISoftMask&>(c);
        // Settings that are not an object leave the member defaults in place.
        if (!s.is_object())
            return;
        uisettings::Number(s, "softLeft", m.softLeft);
        uisettings::Number(s, "softRight", m.softRight);
        uisettings::Number(s, "softUp", m.softUp);
        uisettings::Number(s, "softDown", m.softDown);
    };
    type.settingKeys = {"softLeft", "softRight", "softUp", "softDown"};
    ClassRegistry::Register(std::move(type));
}

} // namespace tessary
