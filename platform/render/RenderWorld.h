#pragma once
// The render layer's state in the current engine: shader registry and global values, the
// command log and the ledger, the pixel switch, the enabled cameras, the texture pool, the
// command-buffer pool and the volumes. One per engine (Engine::LayerState), made on first
// use; the render phase of the frame loop runs the cameras (Camera.cpp).
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "render/Drawing.h"
#include "render/RenderLog.h"

namespace engine {

class Camera;
class CommandBuffer;
class MeshRenderer;
class Object;
class RenderTexture;
class Shader;
class Volume;
struct TextureRef;
enum class FilterMode;
enum class RenderTextureFormat;

// On a texture or material: the command buffer round that keeps it alive, and where in that
// buffer's list (CommandBuffer::keep). A copy of the object is kept by nobody.
struct KeptMark
{
    uint64_t stamp = 0;
    uint32_t index = 0;
    KeptMark() = default;
    KeptMark(const KeptMark&) {}
    KeptMark& operator=(const KeptMark&) { return *this; }
};

class RenderWorld
{
public:
    RenderWorld();
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // The current engine's (throws std::logic_error without an engine).
    static RenderWorld& Current();
    // Null when no engine exists.
    static RenderWorld* TryCurrent();

    // Pixels: off by default (commands are only recorded). On, commands run on the CPU.
    bool executePixels = false;

    // The log: commands and immediate material sets since the end of the previous render
    // phase (`current`), and those of the last frame (`lastFrame`).
    bool logEnabled = true;
    void SetLogCapacity(size_t records); // records beyond it are dropped (counted)
    size_t logCapacity() const { return m_logCapacity; }
    std::span<const RenderCommandRecord> lastFrame() const
    {
        const Log& last = m_logs[m_cur ^ 1];
        return {last.records.get(), last.size};
    }
    std::span<const RenderCommandRecord> current() const
    {
        const RenderCommandRecord* first = m_logs[m_cur].records.get();
        return {first, size_t(m_next - first)};
    }
    size_t droppedRecords() const { return m_droppedLast; }
    void Record(const RenderCommandRecord& r)
    {
        if (RenderCommandRecord* slot = slotForRecord())
            *slot = r;
    }
    // The same, built in place field by field (no zeroing of the whole record first).
    void Record(RenderCommandKind kind, int buffer, int64_t camera, TargetRef source, TargetRef dest,
        int64_t material, int pass, int property, Vector4 value)
    {
        Record(kind, buffer, camera, source, dest, material, pass, property, value, 0, 0, 0);
    }
    void Record(RenderCommandKind kind, int buffer, int64_t camera, TargetRef source, TargetRef dest,
        int64_t material, int pass, int property, Vector4 value, int64_t renderer, uint32_t mask,
        uint32_t mask2)
    {
        if (RenderCommandRecord* r = slotForRecord())
        {
            r->kind = kind;
            r->buffer = buffer;
            r->camera = camera;
            r->source = source;
            r->dest = dest;
            r->material = material;
            r->pass = pass;
            r->property = property;
            r->value = value;
            r->renderer = renderer;
            r->mask = mask;
            r->mask2 = mask2;
        }
    }
    // The next record of the log, default-valued, to be filled in place; null when the log
    // is off or full (counted as dropped).
    RenderCommandRecord* NextRecord()
    {
        static constexpr RenderCommandRecord kBlank{};
        RenderCommandRecord* r = slotForRecord();
        if (r)
            *r = kBlank;
        return r;
    }
    // Ends a frame's log: current becomes the last frame's (called by the render phase).
    void EndFrameLog();

    // The ledger.
    RenderLedger Ledger() const;
    void Diagnose(RenderDiagnosticKind kind, std::string text);
    const std::vector<RenderDiagnostic>& diagnostics() const { return m_diagnostics; }
    void ClearDiagnostics() { m_diagnostics.clear(); }
    // Alive counts; objects keep a weak pointer, so one outliving its engine changes nothing.
    struct Counts
    {
        int materials = 0;
        int ownTextures = 0;
        int buffersHeld = 0;
    };
    const std::shared_ptr<Counts> counts = std::make_shared<Counts>();

    // Shaders and globals (Shader.cpp).
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    bool shaderResourceRead = false;
    struct GlobalValue
    {
        int id = 0;
        Vector4 v;
        std::shared_ptr<Object> texture;
    };
    std::vector<GlobalValue> globals;
    GlobalValue& Global(int id);
    const GlobalValue* FindGlobal(int id) const;

    // Cameras enabled and active, in the order they were enabled.
    std::vector<Camera*> cameras;
    // Mesh renderers enabled and active, in the order they were enabled.
    std::vector<MeshRenderer*> meshRenderers;
    // Volumes enabled and active.
    std::vector<Volume*> volumes;

    // The pool of temporaries (RenderTexture.cpp): free textures are re-used by descriptor
    // and freed after kPoolFrames render frames unused.
    static constexpr int kPoolFrames = 60;
    struct PoolEntry
    {
        std::shared_ptr<RenderTexture> texture;
        bool inUse = false;
        int64_t lastUsed = 0;
    };
    std::vector<PoolEntry> pool;
    TextureRef PoolGet(int width, int height, int depth, RenderTextureFormat format, FilterMode filter);
    bool PoolRelease(const TextureRef& ref);
    void PoolSweep();
    int heldTemporaries = 0; // by id, in every render context alive

    // Pooled command buffers not lent out (CommandBuffer.cpp).
    std::vector<std::shared_ptr<CommandBuffer>> freeBuffers;

    // The screen image: what screen cameras rendered last (made on first use).
    std::shared_ptr<RenderTexture> ScreenImage();
    std::shared_ptr<RenderTexture> screenImage;

    // Storage re-used frame after frame, so that steady frames allocate nothing.
    std::vector<Color> scratchPixels;
    std::vector<Camera*> renderOrder;
    CullingResults culled; // the camera frame's culling results (RenderPhase.cpp)
    struct DrawItem
    {
        MeshRenderer* renderer;
        int sortingLayer, sortingOrder, queue, index;
        float depth;
        float minX, maxX, minY, maxY; // world bounds, read once

    };
    std::vector<DrawItem> drawItems; // DrawRenderers' sorting
    std::vector<uint32_t> drawOrder;
    std::shared_ptr<void> contextStorage; // the camera frames' held temporaries (RenderPhase.cpp)

    int64_t renderFrame = 0; // render phases run so far

    // The render phase of the frame loop (RenderPhase.cpp): every enabled camera renders,
    // then the frame's log is closed.
    void RunRenderPhase();

private:
    bool m_hooked = false;
    // The two logs (this frame's and the last), swapped at the end of a frame. Records are
    // written straight into slots made once, so a frame's records are not first staged
    // and copied, and nothing is constructed twice.
    struct Log
    {
        std::unique_ptr<RenderCommandRecord[]> records;
        size_t capacity = 0;
        size_t size = 0; // the last frame's; this frame's runs to m_next
    };
    Log m_logs[2];
    int m_cur = 0;
    RenderCommandRecord* m_next = nullptr; // this frame's next slot
    RenderCommandRecord* m_end = nullptr;  // its storage's end, or the capacity's
    // A slot for the next record (its fields as left by earlier frames), or null.
    RenderCommandRecord* slotForRecord()
    {
        if (!logEnabled)
            return nullptr;
        if (m_next < m_end)
            return m_next++;
        return growLog();
    }
    RenderCommandRecord* growLog();
    void reserveCurrent(size_t records);
    void setLogEnd();
    size_t m_logCapacity = 1 << 16;
    size_t m_dropped = 0, m_droppedLast = 0;
    std::vector<RenderDiagnostic> m_diagnostics;
};

} // namespace engine
