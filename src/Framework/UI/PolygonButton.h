#pragma once
// A raycast filter that narrows its UI element's hit area to the 2D collider on its object:
// the screen point is projected onto the element's rectangle plane through the event camera
// and hits when the collider holds that point's (x, y). Without a collider every point hits;
// a projection that fails misses. The collider and the rectangle are taken at creation (and
// looked up again while none is held, so the order they were added in does not matter).
// Main thread only.
#include <memory>

#include "ui/Graphic.h"

namespace engine {
class Collider2D;
class LayoutRect;
}

namespace tessary {

class PolygonButton : public engine::Component, public engine::IRaycastFilter
{
public:
    PolygonButton() = default;
    bool IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) override;
    void Awake() override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<PolygonButton>(new PolygonButton(*this));
    }

protected:
    PolygonButton(const PolygonButton& o) : Component(o) {}

private:
    std::weak_ptr<engine::Collider2D> m_collider2d;
    std::weak_ptr<engine::Transform> m_rectTransform;
};

// A graphic that takes pointer hits and draws nothing: while `NoDraw` is set its rebuilds
// do nothing (no mesh reaches the canvas renderer). Set `NoDraw` through set_NoDraw, which
// marks the graphic for a rebuild when it turns off.
class NoDrawImage : public engine::MaskableGraphic
{
public:
    NoDrawImage() = default;
    bool NoDraw() const { return m_noDraw; }
    void set_NoDraw(bool on);
    void Rebuild() override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<NoDrawImage>(new NoDrawImage(*this));
    }

protected:
    NoDrawImage(const NoDrawImage& o) = default;

private:
    bool m_noDraw = true;
};

} // namespace tessary
