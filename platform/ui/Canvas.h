#pragma once
// Canvases, their scaler and groups.
//
// A root canvas (one without an enabled canvas above) places its layout rectangle over the
// screen: its size is the screen size divided by the scale factor, at that world scale, so
// in overlay mode one world unit is one screen pixel. In camera mode (with a camera) the
// rectangle faces the camera at `planeDistance` and covers its view. Screen, scaler and
// mode changes apply at once. Nested canvases take their parent's place unless they
// override the sorting. Main thread only.
#include <memory>

#include "engine/Event.h"
#include "ui/UIBehaviour.h"

namespace engine {

class Camera;

enum class RenderMode
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

class Canvas : public Component
{
public:
    Canvas() = default;

    RenderMode renderMode() const { return m_renderMode; }
    void set_renderMode(RenderMode m);
    const std::shared_ptr<Camera>& worldCamera() const { return m_camera; }
    void set_worldCamera(std::shared_ptr<Camera> c);
    float planeDistance() const { return m_planeDistance; }
    void set_planeDistance(float d);
    int sortingOrder() const { return m_sortingOrder; }
    void set_sortingOrder(int order) { m_sortingOrder = order; }
    bool overrideSorting() const { return m_overrideSorting; }
    void set_overrideSorting(bool on) { m_overrideSorting = on; }
    float referencePixelsPerUnit = 100;
    // An authored camera object; its Camera becomes the world camera when the canvas is enabled.
    std::weak_ptr<GameObject> worldCameraObject;

    // The scaler's factor on a root canvas, else the root's; set_scaleFactor is what a
    // root canvas without an enabled scaler uses (default 1).
    float scaleFactor() const;
    void set_scaleFactor(float f);

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The sorting order that counts for its graphics: its own when root or overriding,
    // else the enclosing canvas's.
    int effectiveSortingOrder() const;
    // The camera hits are tested through: the world camera in camera or world mode, else null.
    Camera* eventCamera() const;

    // Re-places a root canvas's rectangle (screen, scaler or mode changed).
    void UpdateRootRect();

    // Rebuilds every dirty graphic now.
    static void ForceUpdateCanvases();
    static Event<>& willRenderCanvases();

    void RequiredComponents(std::vector<RequiredComponent>& out) const override;
    void OnEnable() override;
    void OnDisable() override;
    std::shared_ptr<Component> Clone() const override { return std::shared_ptr<Canvas>(new Canvas(*this)); }

protected:
    Canvas(const Canvas& o);

private:
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    std::shared_ptr<Camera> m_camera;
    float m_planeDistance = 100;
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
    float m_scaleFactor = 1;
    Event<>::Token m_screenToken = 0;
};

enum class ScaleMode
{
    ConstantPixelSize = 0,
    ScaleWithScreenSize = 1,
};

// Sets its canvas's scale factor: constant, or with the screen size,
// 2 ^ lerp(log2(W / refW), log2(H / refH), matchWidthOrHeight).
class CanvasScaler : public Component
{
public:
    ScaleMode uiScaleMode() const { return m_mode; }
    void set_uiScaleMode(ScaleMode m);
    Vector2 referenceResolution() const { return m_reference; }
    void set_referenceResolution(Vector2 r); // components below 1e-5 count as 1e-5
    float matchWidthOrHeight() const { return m_match; }
    void set_matchWidthOrHeight(float m); // clamped to 0..1
    float scaleFactor() const { return m_constant; }
    void set_scaleFactor(float f); // the constant mode's factor, at least 0.01
    float referencePixelsPerUnit = 100;

    // The factor for a screen of w x h pixels.
    float ScaleFor(float w, float h) const;

    void RequiredComponents(std::vector<RequiredComponent>& out) const override;
    void OnEnable() override;
    void OnDisable() override;
    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<CanvasScaler>(new CanvasScaler(*this));
    }
    CanvasScaler() = default;

protected:
    CanvasScaler(const CanvasScaler&) = default;

private:
    void refresh();
    ScaleMode m_mode = ScaleMode::ConstantPixelSize;
    Vector2 m_reference{800, 600};
    float m_match = 0;
    float m_constant = 1;
};

// Alpha, interactability and hit blocking for everything below it. Groups multiply their
// alpha and AND their flags up the tree until one that ignores its parents.
class CanvasGroup : public Component
{
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Combined values for an object (through its enabled groups).
    static float AlphaFor(const GameObject& go);
    static bool InteractableFor(const GameObject& go);
    static bool BlocksRaycastsFor(const GameObject& go);

    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<CanvasGroup>(new CanvasGroup(*this));
    }
    CanvasGroup() = default;

protected:
    CanvasGroup(const CanvasGroup&) = default;
};

} // namespace engine
