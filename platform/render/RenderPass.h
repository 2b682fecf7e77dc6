#pragma once
// Renderer features and render passes, and what a camera frame hands them.
//
// A camera's renderer asset lists features in order. Each camera frame (Camera render phase):
//   1. every feature's AddRenderPasses step (it may enqueue passes on the renderer);
//   2. the queue is sorted stably by injection point (ties keep their enqueue order);
//   3. per pass in that order: Configure with the camera target's descriptor (its command
//      buffer runs in the camera context at once), then Execute;
//   4. per pass, OnCameraCleanup (its buffer runs at once; temporaries the pass got and still
//      holds are reported); then the camera's post-render hooks.
// Ownership: the asset owns its features, a feature its passes. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "render/CommandBuffer.h"
#include "render/Drawing.h"

namespace engine {

class Camera;
class RenderWorld;

// Injection points on the pipeline's scale of pass events.
namespace RenderPassEvent {
constexpr int BeforeRendering = 0;
constexpr int BeforeRenderingOpaques = 250;
constexpr int AfterRenderingOpaques = 300;
constexpr int BeforeRenderingTransparents = 450;
constexpr int BeforeRenderingPostProcessing = 550;
constexpr int AfterRenderingPostProcessing = 600;
constexpr int AfterRendering = 1000;
} // namespace RenderPassEvent

struct CameraData
{
    Camera* camera = nullptr;
    RenderTextureDescriptor cameraTargetDescriptor;
    int scaledWidth = 0, scaledHeight = 0;
    bool postProcessEnabled = false;
    bool isSceneViewCamera = false;
};

struct RenderingData
{
    CameraData cameraData;
    // The camera's culling results of this frame (empty outside camera frames).
    const CullingResults* cullResults = nullptr;
};

// Where a camera frame's buffers run: temporaries they get are held here until the frame
// ends. Also made for one immediate execution (CommandBuffer::ExecuteNow).
class RenderContext
{
public:
    struct Held
    {
        int id;
        TextureRef ref;
        const void* owner;
    };
    // `storage` (optional) keeps the held list's capacity across frames.
    RenderContext(RenderWorld& world, Camera* camera, std::vector<Held>* storage = nullptr);
    ~RenderContext(); // returns the temporaries still held
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    void ExecuteCommandBuffer(CommandBuffer& buffer);
    // Draws the culled objects onto the current target (see Drawing.h); logs the settings,
    // the state block and each pass drawn.
    void DrawRenderers(const CullingResults& cull, const DrawingSettings& drawing,
        const FilteringSettings& filtering, const RenderStateBlock& state);
    void DrawRenderers(const CullingResults& cull, const DrawingSettings& drawing,
        const FilteringSettings& filtering)
    {
        DrawRenderers(cull, drawing, filtering, RenderStateBlock());
    }
    // The target later draws land on, until a command sets another (a pass's colour target,
    // bound by the camera frame before the pass executes).
    void BindTarget(const RenderTargetIdentifier& target);
    const CommandBuffer::Target& currentTarget() const { return m_activeTarget; }
    Camera* camera() const { return m_camera; }
    RenderWorld& world() const { return m_world; }

    // The texture a target names here, or null (a missing temporary, a stale reference).
    RenderTexture* Resolve(const RenderTargetIdentifier& target) const;
    RenderTexture* Resolve(const CommandBuffer::Target& target) const;
    // Temporaries held, with the pass that got them (null outside passes).
    const std::vector<Held>& held() const { return *m_held; }
    int HeldBy(const void* owner) const;
    void set_currentPass(const void* pass) { m_pass = pass; }
    void ReleaseAll();

    // The camera's colour texture (null outside a camera frame).
    std::shared_ptr<RenderTexture> cameraTexture;

private:
    void run(const CommandBuffer& buffer, const CommandBuffer::Command& c);
    RenderTexture* heldTemporary(int id) const;
    RenderTexture* findHeld(int id) const;
    RenderTexture* resolve(const CommandBuffer::Target& target) const;
    // `owner`: the buffer's kept owner of the target's texture, when it has one.
    void setActive(const CommandBuffer::Target& target, const std::shared_ptr<Object>* owner)
    {
        // Field by field: a whole-struct copy of a target just built goes through the stack.
        m_activeTarget.kind = target.kind;
        m_activeTarget.tag = target.tag;
        m_activeTarget.texture = target.texture;
        if (target.texture != m_activeKept.get())
            keepActive(target.texture, owner);
    }
    void keepActive(RenderTexture* texture, const std::shared_ptr<Object>* owner);
    void runPixels(const CommandBuffer::Command& c, RenderTexture* dst);
    RenderWorld& m_world;
    Camera* m_camera;
    int64_t m_cameraId = 0;
    const void* m_pass = nullptr;
    std::vector<Held> m_ownHeld;
    std::vector<Held>* m_held;
    CommandBuffer::Target m_activeTarget;
    // Where in the held list a temporary was last found, by its id's low bits (a slot holding
    // another id's place is checked and searched past). One slot per id, so blits going back and
    // forth between temporaries take no unpredictable branch.
    static constexpr uint32_t kHeldSlots = 16;
    mutable uint32_t m_heldSlot[kHeldSlots] = {};
    std::shared_ptr<Object> m_activeKept; // the active target's texture, kept alive
};

class RenderPass
{
public:
    virtual ~RenderPass() = default;

    int renderPassEvent = RenderPassEvent::AfterRenderingOpaques;
    // True for a pass that leaves its temporaries to the end of the camera frame on purpose
    // (they go back with the frame's; no diagnostic).
    bool keepsTemporariesToFrameEnd = false;

    // Hooks; the base does nothing.
    virtual void Configure(CommandBuffer& cmd, const RenderTextureDescriptor& descriptor) {}
    virtual void Execute(RenderContext& context, RenderingData& data) = 0;
    virtual void OnCameraCleanup(CommandBuffer& cmd) {}

    // The pass's colour target (the camera target unless configured) and its clear.
    void ConfigureTarget(const RenderTargetIdentifier& target) { m_colorTarget = target; }
    void ConfigureTarget(const std::shared_ptr<RTHandle>& handle)
    {
        m_colorTarget = handle ? handle->nameID() : RenderTargetIdentifier::CameraTarget();
    }
    void ConfigureClear(bool clearColor, Color color)
    {
        m_clear = clearColor;
        m_clearColor = color;
    }
    const RenderTargetIdentifier& colorTarget() const { return m_colorTarget; }
    bool clearsColor() const { return m_clear; }
    Color clearColor() const { return m_clearColor; }

    // The camera being rendered, set by its frame before Configure (null outside frames).
    const CameraData* cameraData() const { return m_cameraData; }
    void set_cameraData(const CameraData* data) { m_cameraData = data; }

private:
    const CameraData* m_cameraData = nullptr;
    RenderTargetIdentifier m_colorTarget = RenderTargetIdentifier::CameraTarget();
    bool m_clear = false;
    Color m_clearColor{0, 0, 0, 0};
};

// What a feature's AddRenderPasses step sees of the camera's renderer.
class ScriptableRenderer
{
public:
    // The queue keeps the pass alive until the camera frame ends.
    void EnqueuePass(std::shared_ptr<RenderPass> pass);
    RenderTargetIdentifier cameraColorTarget() const { return RenderTargetIdentifier::CameraTarget(); }
    const std::shared_ptr<RTHandle>& cameraColorTargetHandle() const { return m_colorHandle; }

    // Used by the camera's frame.
    void Begin(std::shared_ptr<RenderTexture> colorTexture);
    std::vector<std::shared_ptr<RenderPass>>& queue() { return m_queue; }

private:
    std::vector<std::shared_ptr<RenderPass>> m_queue;
    std::shared_ptr<RTHandle> m_colorHandle;
    std::shared_ptr<RenderTexture> m_colorTexture;
};

// A pipeline extension with authored settings. Destroying it (Object::Destroy) runs Dispose.
class RendererFeature : public Object
{
public:
    // The create step: makes the passes and materials. Re-running it frees the earlier ones.
    virtual void Create() = 0;
    virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& data) = 0;
    // Frees what Create made.
    virtual void Dispose() {}
    void OnObjectDestroyed() override { Dispose(); }

    bool isActive = true;
};

// The features of a renderer, in order (authored in a camera's scene settings or built by
// scripts). Adding a feature runs its create step.
class RendererAsset
{
public:
    void AddFeature(std::shared_ptr<RendererFeature> feature);
    const std::vector<std::shared_ptr<RendererFeature>>& features() const { return m_features; }
    ScriptableRenderer& renderer() { return m_renderer; }

    // Builds an asset from {"features": [{"type": "<registered feature>", ...settings}]}.
    static std::shared_ptr<RendererAsset> FromSettings(const nlohmann::ordered_json& settings);

private:
    std::vector<std::shared_ptr<RendererFeature>> m_features;
    ScriptableRenderer m_renderer;
};

// Feature types scenes may name; settings are applied before the create step.
struct RendererFeatureType
{
    std::string name;
    std::function<std::shared_ptr<RendererFeature>()> create;
    std::function<void(RendererFeature&, const nlohmann::ordered_json&)> applySettings;
};

class RendererFeatureRegistry
{
public:
    static void Register(RendererFeatureType type);
    static const RendererFeatureType* Find(const std::string& name);
};

} // namespace engine
