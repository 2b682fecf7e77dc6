/*
 * Converts points between world, viewport and screen space, picks renderers by layer, and reads
 * camera settings from scenes. The screen conversions build on the viewport ones, which take the
 * view's extent from the orthographic size or the field of view, and its shape from the target
 * texture or, without one, the screen. OnEnable and OnDisable keep the current RenderWorld's
 * camera list, which allCameras returns and main searches.
 */
#include "render/Camera.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "engine/SceneSettings.h"
#include "engine/Screen.h"
#include "render/Mesh.h"
#include "render/RenderTexture.h"
#include "render/RenderWorld.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

using Json = nlohmann::ordered_json;

} // namespace

Camera::Camera() = default;

Camera::~Camera() = default;

// A copy shares the target texture and the renderer asset, and renders with its own target.
Camera::Camera(const Camera& o)
    : Component(o), orthographic(o.orthographic), orthographicSize(o.orthographicSize),
      fieldOfView(o.fieldOfView), nearClipPlane(o.nearClipPlane), farClipPlane(o.farClipPlane),
      depth(o.depth), renderScale(o.renderScale), postProcessing(o.postProcessing),
      sceneView(o.sceneView), clearFlags(o.clearFlags), backgroundColor(o.backgroundColor), cullingMask(o.cullingMask),
      renderer(o.renderer), m_targetTexture(o.m_targetTexture)
{
}

std::shared_ptr<Component> Camera::Clone() const
{
    return std::shared_ptr<Camera>(new Camera(*this));
}

int Camera::pixelWidth() const
{
    return m_targetTexture ? m_targetTexture->width() : Screen::width();
}

int Camera::pixelHeight() const
{
    return m_targetTexture ? m_targetTexture->height() : Screen::height();
}

// Rounds to the nearest pixel but never below 1, so a tiny scale can't produce an empty size: 1919
// at 0.5 gives 960, and 100 at 0.001 gives 1.
int Camera::scaledPixelWidth() const
{
    return std::max(1, int(std::lround(float(pixelWidth()) * renderScale)));
}

int Camera::scaledPixelHeight() const
{
    return std::max(1, int(std::lround(float(pixelHeight()) * renderScale)));
}

// Uses the unscaled size, so renderScale doesn't change the view's shape; a height of 0 gives 1
// instead of a division by zero.
float Camera::aspect() const
{
    int h = pixelHeight();
    return h > 0 ? float(pixelWidth()) / float(h) : 1.0f;
}

// Undoes the camera's position and rotation but not its scale, then divides by the half extents at
// the point's depth. With a 90 degree field of view and depth 10, halfH is 10, so local y = 5
// lands at 0.75. The depth is returned as z because the way back needs it; for a perspective
// camera it must not be 0, which would make the divisor 0.
Vector3 Camera::WorldToViewportPoint(Vector3 world) const
{
    Transform* t = transform();
    Vector3 local = t ? t->rotation().inverse() * (world - t->position()) : world;
    float d = local.z;
    float halfH = orthographic ? orthographicSize : d * std::tan(fieldOfView * 0.5f * kDegToRad);
    float halfW = halfH * aspect();
    return {(local.x / halfW + 1.0f) * 0.5f, (local.y / halfH + 1.0f) * 0.5f, d};
}

// Reverses WorldToViewportPoint, with vp.z as the depth: y = 0.75 at depth 10 and 90 degrees gives
// local y = 5 again. At depth 0 a perspective camera returns its own position for any x and y.
Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const
{
    float halfH = orthographic ? orthographicSize : vp.z * std::tan(fieldOfView * 0.5f * kDegToRad);
    float halfW = halfH * aspect();
    Vector3 local{(vp.x * 2.0f - 1.0f) * halfW, (vp.y * 2.0f - 1.0f) * halfH, vp.z};
    Transform* t = transform();
    return t ? t->position() + t->rotation() * local : local;
}

// Scales by the unscaled pixel size, so renderScale has no effect on the result; z stays the
// depth, not a pixel value.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const
{
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * float(pixelWidth()), v.y * float(pixelHeight()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const
{
    return ViewportToWorldPoint(
        {screen.x / float(pixelWidth()), screen.y / float(pixelHeight()), screen.z});
}

// This is the live list, not a copy: enabling or disabling a camera while walking it can
// invalidate the iterators.
const std::vector<Camera*>& Camera::allCameras()
{
    return RenderWorld::Current().cameras;
}

// Selects by layer mask alone, with no test against the view's bounds. With a mask of 8, layer 3
// is kept (8 >> 3 is 1) and layer 2 is dropped (8 >> 2 is 2, lowest bit 0). The range check comes
// first because shifting a 32-bit value by 32 or more is undefined.
void Camera::Cull(CullingResults& out) const
{
    out.visibleRenderers.clear();
    for (MeshRenderer* r : RenderWorld::Current().meshRenderers)
    {
        const int layer = r->layer();
        if (layer >= 0 && layer < 32 && (uint32_t(cullingMask) >> layer & 1u))
            out.visibleRenderers.push_back(r);
    }
}

// If several cameras carry the tag, the one enabled earliest wins; the result is null when none
// does.
Camera* Camera::main()
{
    for (Camera* c : allCameras())
        if (c->gameObject() && c->gameObject()->tag == "MainCamera")
            return c;
    return nullptr;
}

void Camera::OnEnable()
{
    auto& list = RenderWorld::Current().cameras;
    // Keeps one entry per camera.
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void Camera::OnDisable()
{
    // With no current world there is no list to leave, hence the null test.
    if (auto* w = RenderWorld::TryCurrent())
        std::erase(w->cameras, this);
}

void Camera::RegisterType()
{
    ComponentType type;
    type.name = "Camera";
    type.create = [] { return std::make_shared<Camera>(); };
    type.applySettings = [](Component& c, const Json& s, const SceneRefResolver&) {
        auto& cam = static_cast<Camera&>(c);
        if (!s.is_object())
            return;
        ReadSetting(s, "Camera", "orthographic", cam.orthographic);
        ReadSetting(s, "Camera", "orthographicSize", cam.orthographicSize);
        ReadSetting(s, "Camera", "fieldOfView", cam.fieldOfView);
        ReadSetting(s, "Camera", "nearClipPlane", cam.nearClipPlane);
        ReadSetting(s, "Camera", "farClipPlane", cam.farClipPlane);
        ReadSetting(s, "Camera", "depth", cam.depth);
        ReadSetting(s, "Camera", "renderScale", cam.renderScale);
        ReadSetting(s, "Camera", "postProcessing", cam.postProcessing);
        ReadSetting(s, "Camera", "sceneView", cam.sceneView);
        ReadSetting(s, "Camera", "cullingMask", cam.cullingMask);
        if (auto it = s.find("clearFlags"); it != s.end())
        {
            // The JSON value is compared directly, so a number or null matches neither string and
            // is reported like a misspelled name.
            if (*it == "SolidColor")
                cam.clearFlags = CameraClearFlags::SolidColor;
            else if (*it == "Nothing")
                cam.clearFlags = CameraClearFlags::Nothing;
            else
                BadSetting("Camera", "clearFlags", "\"SolidColor\" or \"Nothing\"");
        }
        if (auto it = s.find("backgroundColor"); it != s.end())
        {
            if (!it->is_object())
                BadSetting("Camera", "backgroundColor", "an object {r, g, b, a}");
            // Missing channels come from opaque black, not from the camera's current colour: {"r":
            // 1} gives (1, 0, 0, 1).
            cam.backgroundColor = {it->value("r", 0.0f), it->value("g", 0.0f), it->value("b", 0.0f),
                it->value("a", 1.0f)};
        }
        if (auto it = s.find("renderer"); it != s.end())
            cam.renderer = RendererAsset::FromSettings(*it);
    };
    ClassRegistry::Register(std::move(type));
}

} // namespace engine
