#pragma once
// Feeds a soft-edged mask shader: every frame, once its layout rectangle has changed (the
// transform's changed flag, which nothing here clears) and while `currentMaterial` is set,
// writes the rectangle's screen bounds and the four soft-edge widths into the material:
// "_Min" = (xMin, yMin, 0, 0) and "_Max" = (xMax, yMax, 0, 0), the world corners divided by
// the screen width W and height H; "_SoftEdge" = (max(softLeft, 0.01) / W,
// max(softRight, 0.01) / H, max(softUp, 0.01) / W, max(softDown, 0.01) / H), as the mask
// shaders read it. Requires a LayoutRect. Scenes author "UISoftMask" with "softLeft",
// "softRight", "softUp", "softDown". Main thread only.
#include <array>
#include <memory>

#include "engine/GameObject.h"

namespace engine {
class LayoutRect;
class Material;
}

namespace tessary {

class UISoftMask : public engine::Component
{
public:
    float softLeft = 10;
    float softRight = 10;
    float softUp = 10;
    float softDown = 10;
    std::shared_ptr<engine::Material> currentMaterial;
    // Scratch for the rectangle's corners, shared by every instance.
    static std::array<engine::Vector3, 4> worldCorners;

    void Awake() override;
    void Update() override;
    void UpdateMaterial(const std::shared_ptr<engine::Material>& mat);

    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UISoftMask>(new UISoftMask(*this));
    }
    UISoftMask() = default;
    static void RegisterType();

protected:
    UISoftMask(const UISoftMask& o)
        : Component(o), softLeft(o.softLeft), softRight(o.softRight), softUp(o.softUp), softDown(o.softDown),
          currentMaterial(o.currentMaterial)
    {
    }

private:
    // The rectangle's bounds in normalised screen coordinates: x = xMin, y = yMin,
    // width/height up to xMax/yMax.
    engine::Rect GetSelfMaskRect();
    engine::LayoutRect* rectTransform = nullptr;
};

} // namespace tessary
