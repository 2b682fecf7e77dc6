// The render phase of the frame loop, after LateUpdate and the frame hooks, before the
// end-of-frame routines. Per enabled camera (lower depth first, ties in enable order):
//   the colour target is made or resized (the scaled pixel size) and cleared (unless the
//   camera clears nothing); every feature of its renderer adds its passes; the passes are
//   sorted stably by injection point; each is configured with the camera target's
//   descriptor and executed; then each pass's clean-up runs (temporaries it still holds are
//   reported); then the camera's post-render hooks; the camera frame's temporaries go back
//   to the pool; the image goes to the target texture, or for a screen camera to the screen
//   image (through the image effects on the camera's object when there are any, see
//   Graphics.h). Then unused pool textures age out and the frame's log is closed.
#include <exception>

#include "engine/Log.h"
#include "render/Camera.h"
#include "render/Graphics.h"
#include "render/RenderPass.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"

namespace engine {

namespace {

template <class F>
void Guarded(const char* where, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        Debug::LogException(e.what(), std::string("in ") + where);
    }
    catch (...)
    {
        Debug::LogException("unknown exception", std::string("in ") + where);
    }
}

// Insertion sorts: stable, and they allocate nothing.
template <class T, class Less>
void StableSort(std::vector<T>& v, Less less)
{
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j)
            std::swap(v[j], v[j - 1]);
}

using HeldList = std::vector<RenderContext::Held>;

} // namespace

void RenderWorld::RunRenderPhase()
{
    ++renderFrame;
    renderOrder.assign(cameras.begin(), cameras.end());
    StableSort(renderOrder, [](Camera* a, Camera* b) { return a->depth < b->depth; });
    if (!contextStorage)
        contextStorage = std::make_shared<HeldList>();
    for (Camera* cam : renderOrder)
        if (cam->IsAlive() && cam->isActiveAndEnabled())
            cam->RenderFrame(*this, static_cast<HeldList*>(contextStorage.get()));
    PoolSweep();
    EndFrameLog();
}

void Camera::RenderFrame(RenderWorld& world, std::vector<RenderContext::Held>* storage)
{
    const int w = scaledPixelWidth(), h = scaledPixelHeight();
    if (!m_colorTexture || m_colorTexture->width() != w || m_colorTexture->height() != h)
    {
        m_colorTexture = std::make_shared<RenderTexture>(w, h);
        m_colorTexture->uncount();
        m_colorTexture->set_name(name() + " colour target");
    }
    RenderContext context(world, this, storage);
    context.cameraTexture = m_colorTexture;
    if (!m_frameBuffer)
        m_frameBuffer = std::make_shared<CommandBuffer>("Camera");
    CommandBuffer& cmd = *m_frameBuffer;
    cmd.Clear();
    if (clearFlags == CameraClearFlags::SolidColor)
    {
        cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget());
        cmd.ClearRenderTarget(true, true, backgroundColor);
        context.ExecuteCommandBuffer(cmd);
        cmd.Clear();
    }

    RenderingData data;
    data.cameraData.camera = this;
    data.cameraData.cameraTargetDescriptor = {w, h, RenderTextureFormat::DefaultHDR, 0, 1};
    data.cameraData.scaledWidth = w;
    data.cameraData.scaledHeight = h;
    data.cameraData.postProcessEnabled = postProcessing;
    data.cameraData.isSceneViewCamera = sceneView;
    Cull(world.culled);
    data.cullResults = &world.culled;

    if (renderer)
    {
        ScriptableRenderer& r = renderer->renderer();
        r.Begin(m_colorTexture);
        for (auto& f : renderer->features())
            if (Alive(f) && f->isActive)
                Guarded("a renderer feature's AddRenderPasses", [&] { f->AddRenderPasses(r, data); });
        auto& queue = r.queue();
        StableSort(queue, [](const std::shared_ptr<RenderPass>& a, const std::shared_ptr<RenderPass>& b) {
            return a->renderPassEvent < b->renderPassEvent;
        });
        for (auto& p : queue)
        {
            context.set_currentPass(p.get());
            p->set_cameraData(&data.cameraData);
            Guarded("a render pass's Configure", [&] {
                p->Configure(cmd, data.cameraData.cameraTargetDescriptor);
                context.ExecuteCommandBuffer(cmd);
            });
            cmd.Clear();
            // Draws of the pass land on its colour target, cleared first when it asks.
            if (p->clearsColor())
            {
                cmd.SetRenderTarget(p->colorTarget());
                cmd.ClearRenderTarget(true, true, p->clearColor());
                context.ExecuteCommandBuffer(cmd);
                cmd.Clear();
            }
            context.BindTarget(p->colorTarget());
            Guarded("a render pass's Execute", [&] { p->Execute(context, data); });
        }
        for (auto& p : queue)
        {
            context.set_currentPass(p.get());
            Guarded("a render pass's OnCameraCleanup", [&] {
                p->OnCameraCleanup(cmd);
                context.ExecuteCommandBuffer(cmd);
            });
            cmd.Clear();
            p->set_cameraData(nullptr);
            if (int left = p->keepsTemporariesToFrameEnd ? 0 : context.HeldBy(p.get()))
                world.Diagnose(RenderDiagnosticKind::PassTemporaryLeft,
                    std::to_string(left) + " temporaries of a pass still held after its clean-up");
        }
        context.set_currentPass(nullptr);
        queue.clear();
    }
    onPostRender.RaiseGuarded([](std::exception_ptr e) {
        Guarded("a camera's post-render hook", [&] { std::rethrow_exception(e); });
    }, *this);
    context.ReleaseAll();
    world.culled.visibleRenderers.clear();

    // The image goes to the target texture, or to the screen image: through the image
    // effects on the camera's object when it has any, else as a copy.
    std::shared_ptr<RenderTexture> finalDest = m_targetTexture ? m_targetTexture : world.ScreenImage();
    if (Graphics::RunImageHook(*this, *m_colorTexture, *finalDest))
        return;
    const RenderTargetIdentifier dest = m_targetTexture
        ? RenderTargetIdentifier::Texture(m_targetTexture)
        : RenderTargetIdentifier::ScreenImage();
    cmd.Blit(RenderTargetIdentifier::CameraTarget(), dest);
    context.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

} // namespace engine
