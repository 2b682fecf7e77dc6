// Engine.Camera (also the scene component type "Camera"), Engine.RenderTexture and the
// render enums for the scripts.
//
// Ownership: a camera is a scene component owned by its game object; a render texture made
// by a script is owned by the script.
#include "lua/Lua.h"
#include "render/Camera.h"
#include "render/RenderTexture.h"

namespace {

// Scene files and AddComponent("Camera") find the type from the start of the program.
[[maybe_unused]] const bool kCameraTypeRegistered = [] {
    // Runs inside the initializer of a namespace-scope constant, so it happens once, during static
    // initialization. The order of such initializers between source files is not fixed, so
    // whatever RegisterType writes to must not rely on another file's initializer having run
    // first.
    engine::Camera::RegisterType();
    // The value carries no information; a constant just needs something to be initialized with.
    return true;
}();

} // namespace

// Engine.Camera is bound under the same path in wrap_RenderPipeline.cpp as well, which supplies
// renderer and colorTexture, so look in both places before adding or renaming a member.
LUA_BINDINGS(Camera)
{
    using namespace engine;
    // Scripts reach enumerators by these strings, so a new enumerator has to be added to the list
    // by hand, and renaming a string breaks the scripts that use it.
    lua::Enum<FilterMode>(L, "Engine.FilterMode",
        {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear},
            {"Trilinear", FilterMode::Trilinear}});
    lua::Enum<RenderTextureFormat>(L, "Engine.RenderTextureFormat",
        {{"DefaultHDR", RenderTextureFormat::DefaultHDR}, {"Default", RenderTextureFormat::Default},
            {"ARGBHalf", RenderTextureFormat::ARGBHalf}, {"ARGB32", RenderTextureFormat::ARGB32},
            {"RGB111110Float", RenderTextureFormat::RGB111110Float}});
    lua::Enum<CameraClearFlags>(L, "Engine.CameraClearFlags",
        {{"SolidColor", CameraClearFlags::SolidColor}, {"Nothing", CameraClearFlags::Nothing}});

    // The defaults fill the last two arguments: Engine.RenderTexture(256, 128) gives depth 0 and
    // format DefaultHDR. Size, format and depth have no setter here, so a script that needs
    // another size makes another texture; filterMode alone can be assigned.
    lua::Class<RenderTexture, Object>(L, "Engine.RenderTexture")
        .Factory(
            [](int w, int h, int depth, RenderTextureFormat format) {
                return std::make_shared<RenderTexture>(w, h, depth, format);
            },
            lua::Defaults(0, RenderTextureFormat::DefaultHDR))
        .Property("width", &RenderTexture::width)
        .Property("height", &RenderTexture::height)
        .Property("format", &RenderTexture::format)
        .Property("depth", &RenderTexture::depthBufferBits)
        .Property("filterMode", &RenderTexture::filterMode, &RenderTexture::set_filterMode)
        .Method("Release", &RenderTexture::Release)
        .Method("GetPixel", &RenderTexture::GetPixel)
        .Method("SetPixel", &RenderTexture::SetPixel);

    // Field entries expose the data member itself for reading and writing, while a Property with a
    // getter alone is read-only. There is no factory: a script gets a camera through AddComponent,
    // main or allCameras.
    lua::Class<Camera, Component>(L, "Engine.Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("renderScale", &Camera::renderScale)
        .Field("postProcessing", &Camera::postProcessing)
        .Field("sceneView", &Camera::sceneView)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Property("targetTexture", &Camera::targetTexture,
            [](Camera& c, std::shared_ptr<RenderTexture> t) { c.set_targetTexture(std::move(t)); })
        .Property("pixelWidth", &Camera::pixelWidth)
        .Property("pixelHeight", &Camera::pixelHeight)
        .Property("scaledPixelWidth", &Camera::scaledPixelWidth)
        .Property("scaledPixelHeight", &Camera::scaledPixelHeight)
        .Property("pixelRect", &Camera::pixelRect)
        .Property("aspect", &Camera::aspect)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .StaticProperty("allCamerasCount", &Camera::allCamerasCount)
        .StaticProperty("allCameras", [] { return Camera::allCameras(); })
        .StaticProperty("main", &Camera::main);
}
