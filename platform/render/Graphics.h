#pragma once
// Immediate drawing outside command buffers, and the camera's post-render image hook.
//
// Graphics::Blit draws a texture into another at once: a plain copy, or through a material
// pass (-1: every pass in turn). A null destination is the screen image. Each call is logged
// like a command (buffer 0, the camera whose image hook runs, if any); material values are
// read at the moment of the call (their sets are in the log before it).
//
// IPostRenderImage: enabled components on a camera's object that implement it receive the
// camera's image after its passes and post-render event, in component order: the first gets
// the camera's colour texture as source; each but the last writes into a temporary of the
// camera's size that the next one reads; the last writes the camera's target texture, or the
// screen image for a screen camera. The hook's writes replace the camera's own final copy.
// Main thread only.
#include <memory>

namespace engine {

class Camera;
class Material;
class RenderTexture;

class IPostRenderImage
{
public:
    virtual ~IPostRenderImage() = default;
    virtual void OnRenderImage(RenderTexture& source, RenderTexture& destination) = 0;
};

class Graphics
{
public:
    static void Blit(RenderTexture* source, RenderTexture* dest);
    static void Blit(RenderTexture* source, RenderTexture* dest, const std::shared_ptr<Material>& material,
        int pass = -1);
    // The camera whose image hook is running (null outside it).
    static Camera* imageHookCamera();

    // Runs the image hook of `camera` (Camera::RenderFrame); false when it has no effects.
    static bool RunImageHook(Camera& camera, RenderTexture& source, RenderTexture& dest);
};

} // namespace engine
