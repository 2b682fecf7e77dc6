#pragma once
// Stencil masking: StencilMask writes its graphic's shape into the stencil buffer so that
// maskable graphics below it draw only inside; StencilMaterialCache hands out the stencil
// variants of materials that both sides render with, counted per request; MaskUtilities
// finds the mask depth of a graphic.
//
// Stencil depth: the number of enabled stencil masks on the ancestors of a graphic, up to
// and including the nearest canvas that is a root or overrides sorting. The top mask (depth
// 0) writes reference 1 (always, replace); a mask at depth d >= 1 writes bit 2^d over the
// bits below it (comparison equal against 2^d - 1). Scenes author "StencilMask" with
// "showMaskGraphic". Main thread only.
#include <memory>
#include <vector>

#include "render/Drawing.h" // CompareFunction, StencilOp
#include "ui/Graphic.h"

namespace engine {

class Canvas;
class Transform;

enum ColorWriteMask : int
{
    ColorWriteAlpha = 1,
    ColorWriteBlue = 2,
    ColorWriteGreen = 4,
    ColorWriteRed = 8,
    ColorWriteAll = 15,
};

// Shared stencil variants of materials, per engine. Add returns the variant of `baseMat`
// with those stencil values (made on the first request, a copy of the base with the integer
// properties "_Stencil", "_StencilOp", "_StencilComp", "_StencilReadMask",
// "_StencilWriteMask" and "_ColorMask"), counting one more request; Remove counts one
// request less and destroys the variant at zero. A null base, or reference 0 with all
// colour channels written, needs no variant: Add returns the base and counts nothing.
class StencilMaterialCache
{
public:
    static std::shared_ptr<Material> Add(const std::shared_ptr<Material>& baseMat, int stencilID,
        StencilOp operation, CompareFunction compareFunction, int colorWriteMask, int readMask = 255,
        int writeMask = 255);
    static void Remove(const std::shared_ptr<Material>& customMat);
    static void ClearAll();

    // Requests held on a variant (0 for a material the cache did not make).
    static int Count(const std::shared_ptr<Material>& customMat);
    // Variants alive.
    static int Size();

    struct Entry
    {
        std::shared_ptr<Material> baseMat, customMat;
        int count = 0;
        int stencilId = 0;
        StencilOp operation = StencilOp::Keep;
        CompareFunction compareFunction = CompareFunction::Always;
        int readMask = 0, writeMask = 0, colorMask = 0;
    };
    struct State
    {
        std::vector<Entry> entries;
    };
};

class MaskUtilities
{
public:
    // The nearest enabled canvas above the transform (itself included) that is a root canvas
    // or overrides sorting; null outside canvases.
    static Canvas* FindRootSortOverrideCanvas(const Transform* start);
    // Enabled stencil masks on the ancestors of `transform` (not itself), up to and
    // including `stopAfter`.
    static int GetStencilDepth(const Transform* transform, const Transform* stopAfter);
    // Marks the stencil depth of the maskable graphics at and below `root` for recomputation.
    static void NotifyStencilStateChanged(GameObject& root);
};

// The mask: its object's graphic (the shape) writes the stencil; `showMaskGraphic` off
// writes no colour. As a raycast filter it passes hits inside its rectangle only.
class StencilMask : public UIBehaviour, public IMaterialModifier, public IRaycastFilter
{
public:
    bool showMaskGraphic() const { return m_showMaskGraphic; }
    void set_showMaskGraphic(bool on);
    // The graphic on the same object, or null.
    Graphic* graphic() const;
    bool MaskEnabled() const { return isActiveAndEnabled() && graphic(); }

    std::shared_ptr<Material> GetModifiedMaterial(const std::shared_ptr<Material>& base) override;
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;
    const std::shared_ptr<Material>& maskMaterial() const { return m_maskMaterial; }

    void RequiredComponents(std::vector<RequiredComponent>& out) const override;
    void OnEnable() override;
    void OnDisable() override;
    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<StencilMask>(new StencilMask(*this));
    }
    StencilMask() = default;

    static void RegisterType();

protected:
    StencilMask(const StencilMask& o) : UIBehaviour(o), m_showMaskGraphic(o.m_showMaskGraphic) {}

private:
    void changed();
    bool m_showMaskGraphic = true;
    std::shared_ptr<Material> m_maskMaterial;
};

} // namespace engine
