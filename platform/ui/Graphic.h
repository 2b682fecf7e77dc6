#pragma once
// Graphics: UI components that fill a mesh for their canvas renderer.
//
// A change of colour, size or content marks the vertices dirty, a change of material the
// material; dirty graphics rebuild once after LateUpdate (UIWorld): OnPopulateMesh fills a
// VertexBuilder, mesh modifiers on the object edit it, and the canvas renderer gets the
// mesh; the material for rendering passes GetModifiedMaterial and then the material
// modifiers on the object. CrossFadeColor moves the canvas renderer's tint (not `color`)
// frame by frame. A graphic takes pointer hits while `raycastTarget` is on, see Raycast.
// Requires a LayoutRect and a CanvasRenderer. Main thread only.
#include <memory>

#include "engine/Math.h"
#include "ui/UIBehaviour.h"
#include "ui/VertexBuilder.h"

namespace engine {

class Camera;
class Canvas;
class CanvasRenderer;
class Material;
struct Ray;

// Components that edit a graphic's mesh before it reaches the canvas renderer.
class IMeshModifier
{
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexBuilder& vb) = 0;
};

// Components that replace the material a graphic renders with.
class IMaterialModifier
{
public:
    virtual ~IMaterialModifier() = default;
    virtual std::shared_ptr<Material> GetModifiedMaterial(const std::shared_ptr<Material>& base) = 0;
};

// Components that refuse pointer hits on their object and everything below it.
class IRaycastFilter
{
public:
    virtual ~IRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) = 0;
};

class Graphic : public UIBehaviour
{
public:
    Color color() const { return m_color; }
    virtual void set_color(Color c);
    bool raycastTarget = true;

    // The material set, else the default UI material (null when no shader "UI/Default").
    std::shared_ptr<Material> material() const;
    void set_material(std::shared_ptr<Material> m);
    static std::shared_ptr<Material> defaultGraphicMaterial();
    // The material after GetModifiedMaterial and the object's material modifiers.
    std::shared_ptr<Material> materialForRendering();
    virtual std::shared_ptr<Material> GetModifiedMaterial(const std::shared_ptr<Material>& base)
    {
        return base;
    }

    virtual void SetAllDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    bool verticesDirty() const { return m_verticesDirty; }
    bool materialDirty() const { return m_materialDirty; }
    // Rebuilds now when dirty (the frame hook calls it).
    virtual void Rebuild();
    int rebuildCount() const { return m_rebuilds; }

    CanvasRenderer* canvasRenderer() const;
    // The nearest enabled canvas above (itself included); null outside canvases.
    Canvas* canvas() const;

    // Moves the canvas renderer's tint to `target` over `duration` seconds (unscaled time
    // when ignoreTimeScale), alpha included only with useAlpha; 0 or less sets it at once.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // Advances the cross-fade by one frame; false once it has finished.
    bool StepFade(float scaledDt, float unscaledDt);

    // Whether a hit there counts: the object and its ancestors pass every raycast filter and
    // canvas group (the rectangle test is RectHolds).
    virtual bool Raycast(Vector2 screenPoint, Camera* eventCamera);
    // Whether the ray (RectUtility::ScreenPointToRay) meets the rectangle, using cached world
    // data (see Transform::changeEpoch).
    // `canvasEpoch` is UIWorld::canvasEpoch (read once by callers that test many graphics).
    bool RectHolds(const Ray& ray, uint64_t canvasEpoch);
    bool RectHolds(const Ray& ray);
    // canvas(), cached the same way.
    Canvas* hitCanvas(uint64_t canvasEpoch);
    // The world rectangle of a graphic without rotation (false for a rotated one).
    bool worldRect(float& x0, float& y0, float& x1, float& y1, float& z);

    void RequiredComponents(std::vector<RequiredComponent>& out) const override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetVerticesDirty(); }

protected:
    Graphic() = default;
    Graphic(const Graphic& o);
    // Fills the mesh; the base fills the rectangle with one quad in `color`.
    virtual void OnPopulateMesh(VertexBuilder& vb);

    Color m_color{1, 1, 1, 1};
    std::shared_ptr<Material> m_material;

private:
    friend class UIWorld;
    bool m_verticesDirty = true;
    bool m_materialDirty = true;
    bool m_queued = false;
    int m_rebuilds = 0;

    struct Fade
    {
        Color from, to;
        float duration = 0, elapsed = 0;
        bool unscaled = false, rgb = true, alpha = true, active = false;
    } m_fade;
    int m_fadeFrame = 0;

    // Cached world-to-local mapping of the rectangle's plane.
    struct HitCache
    {
        uint64_t epoch = 0, canvasEpoch = 0;
        Canvas* canvas = nullptr;
        bool flat = false;     // no rotation: local = (p - t) * invScale
        float tx = 0, ty = 0, tz = 0, isx = 0, isy = 0;
        Rect rect;
    } m_hit;
    void refreshHitCache();
};

// A graphic that masks can clip (the hooks the mask components use).
//
// Stencil state: inside stencil masks (StencilMask) a maskable graphic renders with a
// stencil variant of its material from StencilMaterialCache (reference and read mask
// 2^depth - 1, write mask 0, keep, comparison equal), depth being the number of enabled
// masks above it up to the nearest root or sort-override canvas. The depth is cached until
// a mask above changes or the graphic is enabled again; the variant held is released when
// it is replaced and when the graphic is disabled.
class MaskableGraphic : public Graphic
{
public:
    bool maskable = true;
    // Set by mask components; a culled graphic draws nothing.
    void SetClipRect(Rect r, bool validRect);
    bool isClipped() const { return m_clipped; }

    std::shared_ptr<Material> GetModifiedMaterial(const std::shared_ptr<Material>& base) override;
    // Marks the stencil depth for recomputation and the material dirty.
    void RecalculateMasking();
    bool shouldRecalculateStencil() const { return m_ShouldRecalculateStencil; }
    int stencilValue() const { return m_StencilValue; }
    // Whether a stencil mask on its own object uses it as the mask's shape.
    bool isMaskingGraphic() const { return m_IsMaskingGraphic; }
    void set_isMaskingGraphic(bool on);
    const std::shared_ptr<Material>& maskMaterial() const { return m_MaskMaterial; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    MaskableGraphic() = default;
    MaskableGraphic(const MaskableGraphic& o) : Graphic(o), maskable(o.maskable) {}
    // The cached depth, recomputed first when flagged.
    int stencilDepth();
    // Replaces the held variant by `next` (released through the cache).
    void holdMaskMaterial(std::shared_ptr<Material> next);

    bool m_ShouldRecalculateStencil = true;
    int m_StencilValue = 0;
    bool m_IsMaskingGraphic = false;
    std::shared_ptr<Material> m_MaskMaterial;

private:
    bool m_clipped = false;
};

} // namespace engine
