#pragma once
// Command buffers: named lists of render commands, recorded now and run when executed, in a
// camera's render context (RenderContext) or at once (CommandBuffer::ExecuteNow).
//
// Targets are RenderTargetIdentifier values: the camera colour target of the camera being
// rendered, the engine's built-in camera target, a temporary by property id, a render
// texture (through a stamped TextureRef), the screen image, or none (a pass drawn with no
// source). Temporaries a buffer gets stay held by the context that ran it until the camera
// frame ends (or, executed at once, until that execution ends), then go back to the pool.
//
// Executing logs every command (RenderWorld's log); with pixels on it also runs them on the
// CPU (Pixels.cpp). Ownership: a buffer from the pool (Get) is lent until Release returns
// it; one made with its constructor belongs to its maker. Clearing keeps the capacity, so a
// buffer re-used every frame allocates nothing. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "render/RenderLog.h"
#include "render/RenderTexture.h"

namespace engine {

class Material;
class Object;
class RenderContext;

struct RenderTargetIdentifier
{
    TargetRef::Kind kind = TargetRef::Kind::None;
    int id = 0;         // temporaries: the property id
    TextureRef texture; // textures

    RenderTargetIdentifier() = default;
    // A temporary by property id.
    static RenderTargetIdentifier Temporary(int propertyId);
    static RenderTargetIdentifier Texture(TextureRef ref);
    static RenderTargetIdentifier Texture(std::shared_ptr<RenderTexture> t);
    static RenderTargetIdentifier CameraTarget();
    static RenderTargetIdentifier BuiltinCameraTarget();
    static RenderTargetIdentifier ScreenImage();
    static RenderTargetIdentifier None() { return {}; }

    TargetRef ref() const; // as the log names it
    bool isNone() const { return kind == TargetRef::Kind::None; }
};

// A handle over a target, as passes keep them: its identifier and, when it is a texture,
// the texture. The camera colour target's handle carries the camera's colour texture.
class RTHandle
{
public:
    explicit RTHandle(RenderTargetIdentifier id) : m_id(std::move(id)) {}
    const RenderTargetIdentifier& nameID() const { return m_id; }
    // The texture, or null (not a texture, stale, or destroyed).
    RenderTexture* rt() const { return m_id.texture.get(); }
    std::shared_ptr<RenderTexture> rtPtr() const { return rt() ? m_id.texture.texture : nullptr; }

private:
    RenderTargetIdentifier m_id;
};

class CommandBuffer
{
public:
    // An unnamed buffer's records carry buffer 0, as immediate draws do.
    explicit CommandBuffer(std::string name = {});
    ~CommandBuffer();
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

    // A buffer from the current engine's pool, named `name`; Release returns it (cleared).
    static std::shared_ptr<CommandBuffer> Get(std::string_view name);
    static void Release(const std::shared_ptr<CommandBuffer>& buffer);
    // Runs the buffer at once, outside any camera: its temporaries go back at the end.
    static void ExecuteNow(CommandBuffer& buffer);

    const std::string& name() const { return m_name; }
    void set_name(std::string_view name);
    int nameId() const { return m_nameId; }
    bool pooled() const { return m_pooled; }
    bool held() const { return m_held; }

    void GetTemporaryRT(int id, int width, int height, int depthBufferBits = 0,
        FilterMode filter = FilterMode::Point,
        RenderTextureFormat format = RenderTextureFormat::DefaultHDR);
    void ReleaseTemporaryRT(int id);
    // A plain copy.
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest);
    // Through a material pass (-1: every pass in turn); a None source draws the pass with no
    // source texture.
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest,
        const std::shared_ptr<Material>& material, int pass = -1);
    // A copy of the current screen image.
    void CopyScreen(const RenderTargetIdentifier& dest);
    void SetRenderTarget(const RenderTargetIdentifier& target);
    // Clears the current render target.
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color color);
    void SetGlobalFloat(int id, float value);
    void SetGlobalVector(int id, Vector4 value);
    void SetGlobalTexture(int id, const RenderTargetIdentifier& texture);
    void BeginSample(std::string_view name);
    void EndSample(std::string_view name);
    void Clear();

    // A target as a recorded command holds it: the texture by pointer and hand-out (the
    // buffer keeps the texture alive until it is cleared), and the id the log names it by.
    struct Target
    {
        TargetRef::Kind kind = TargetRef::Kind::None;
        int id = 0;                      // temporaries: the property id
        RenderTexture* texture = nullptr; // textures
        uint32_t generation = 0;
        int64_t logId = 0;               // TargetRef::id

        Target() = default;
        explicit Target(const RenderTargetIdentifier& t);
        TargetRef ref() const { return {kind, logId}; }
        bool isNone() const { return kind == TargetRef::Kind::None; }
        // The texture unless stale or destroyed (textures only).
        RenderTexture* live() const;
    };

    // Plain values only, so recording and clearing touch no reference counts.
    struct Command
    {
        Command() {} // add() sets every field (no zeroing of the whole record first)
        RenderCommandKind kind;
        Target source, dest;
        const Material* material;
        int64_t materialId;
        int pass;
        int property;
        Vector4 value;
        int width, height, depth;
        FilterMode filter;
        RenderTextureFormat format;
    };
    size_t sizeInCommands() const { return m_commands.size(); }

private:
    friend class RenderContext;
    friend struct BufferPool;
    Command& add(RenderCommandKind kind);
    Target target(const RenderTargetIdentifier& t);
    template <class T>
    void keep(const std::shared_ptr<T>& owner);

    std::string m_name;
    int m_nameId = 0;
    bool m_pooled = false;
    bool m_held = false;
    std::vector<Command> m_commands;
    std::vector<std::shared_ptr<Object>> m_kept; // what the commands point at, once each
};

} // namespace engine
