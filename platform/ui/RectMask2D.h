#pragma once
// Rectangular clipping: a RectMask2D clips the clippables registered with it to its
// rectangle, intersected with every enclosing active mask.
//
// Clippables (IClippable) find the nearest active mask above their object and register
// with it (RecalculateClipping); a mask enabled or disabled tells the clippables below it
// to look again. Once per frame, after willRenderCanvases and before the graphics rebuild
// (UIWorld::Update), each enabled mask hands each of its clippables the clip rectangle in
// its root canvas's space and whether it has an area: SetClipRect, then Cull, then
// SetClipSoftness. Scenes author it as type "RectMask2D" with "softness" {x, y}.
// Main thread only; a clippable removes itself before it dies.
#include <vector>

#include "engine/Math.h"
#include "ui/UIBehaviour.h"

namespace engine {

class IClippable
{
public:
    virtual ~IClippable() = default;
    virtual GameObject* clippableObject() const = 0;
    virtual void RecalculateClipping() = 0;
    virtual LayoutRect* clippableRect() const = 0;
    virtual void Cull(Rect clipRect, bool validRect) = 0;
    virtual void SetClipRect(Rect clipRect, bool validRect) = 0;
    virtual void SetClipSoftness(Vector2 softness) = 0;
};

class RectMask2D : public UIBehaviour
{
public:
    RectMask2D() = default;

    Vector2 softness;

    void AddClippable(IClippable* c);
    void RemoveClippable(IClippable* c);
    const std::vector<IClippable*>& clippables() const { return m_clippables; }

    // The mask's rectangle in its root canvas's space (its own object's space off canvases).
    Rect canvasRect() const;
    // canvasRect intersected with every enclosing active mask; false when it has no area.
    bool ClipRect(Rect& out) const;
    // Hands the clippables their rectangle (UIWorld calls it once per frame).
    void PerformClipping();

    // The nearest active and enabled mask on the object or above it, else null.
    static RectMask2D* GetRectMaskFor(const GameObject* go);
    // Tells every clippable on the object and below it to find its mask again.
    static void Notify2DMaskStateChanged(GameObject* go);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<RectMask2D>(new RectMask2D(*this));
    }

protected:
    RectMask2D(const RectMask2D& o) : UIBehaviour(o), softness(o.softness) {}

private:
    std::vector<IClippable*> m_clippables;
};

} // namespace engine
