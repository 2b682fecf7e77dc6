#pragma once
// The camera component.
//
// Pixel size: the target texture's when it has one, else the screen's; the scaled size
// multiplies it by `renderScale` (rounded, at least 1). Screen points are in pixels from the
// bottom-left corner, z the distance in front of the camera; the camera looks along its
// transform's +z from its world position. An orthographic camera shows
// `orthographicSize` world units from its centre to the top edge; a perspective one
// `fieldOfView` degrees from the bottom to the top edge.
//
// Enabled, active cameras are listed in the order they were enabled (`allCameras`); the
// render phase of the frame loop renders them (lower `depth` first, ties in that order).
// Scenes author it as type "Camera" with "orthographic", "orthographicSize", "fieldOfView",
// "nearClipPlane", "farClipPlane", "depth", "renderScale", "postProcessing", "sceneView",
// "clearFlags" ("SolidColor", "Nothing"), "cullingMask", "backgroundColor" {r, g, b, a} and "renderer"
// {"features": [{"type": "<registered feature>", ...}]} (see RendererAsset::FromSettings).
// Main thread only.
#include <memory>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "render/Drawing.h"
#include "render/RenderPass.h"

namespace engine {

class CommandBuffer;
class RenderTexture;
class RenderWorld;

enum class CameraClearFlags
{
    SolidColor,
    Nothing,
};

class Camera : public Component
{
public:
    Camera();
    ~Camera() override;

    bool orthographic = false;
    float orthographicSize = 5.0f;
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    float renderScale = 1.0f;
    bool postProcessing = false;
    bool sceneView = false; // the editor's scene-view camera
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    // The layers it sees (bit n: layer n); all by default.
    int cullingMask = -1;

    const std::shared_ptr<RenderTexture>& targetTexture() const { return m_targetTexture; }
    void set_targetTexture(std::shared_ptr<RenderTexture> t) { m_targetTexture = std::move(t); }

    // The renderer asset whose features run each camera frame (none: the camera only clears).
    std::shared_ptr<RendererAsset> renderer;
    // Raised after the passes' clean-up, each camera frame.
    Event<Camera&> onPostRender;
    // The colour target of the last camera frame (null before the first).
    const std::shared_ptr<RenderTexture>& colorTexture() const { return m_colorTexture; }

    int pixelWidth() const;
    int pixelHeight() const;
    int scaledPixelWidth() const;
    int scaledPixelHeight() const;
    Rect pixelRect() const { return {0, 0, float(pixelWidth()), float(pixelHeight())}; }
    float aspect() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;

    // Enabled, active cameras of the current engine, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();
    static int allCamerasCount() { return int(allCameras().size()); }
    // The first of allCameras whose object is tagged "MainCamera" (scenes author the tag, and
    // scripts set GameObject.tag), or null.
    static Camera* main();

    // The enabled, active mesh renderers whose object's layer is in the culling mask, in the
    // order they were enabled (replaces `out`'s list).
    void Cull(CullingResults& out) const;

    void OnEnable() override;
    void OnDisable() override;
    std::shared_ptr<Component> Clone() const override;

    // Registers the scene component type "Camera" (the script face registers it too).
    static void RegisterType();

    // One camera frame of the render phase (RenderPhase.cpp).
    void RenderFrame(RenderWorld& world, std::vector<RenderContext::Held>* storage);

protected:
    Camera(const Camera& o);

private:
    std::shared_ptr<RenderTexture> m_targetTexture;
    std::shared_ptr<RenderTexture> m_colorTexture;
    std::shared_ptr<CommandBuffer> m_frameBuffer;
};

} // namespace engine
