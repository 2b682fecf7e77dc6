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

    // A target as a recorded command holds it: the texture by pointer with its hand-out (the
    // buffer keeps the texture alive until it is cleared). The log's id is read from the
    // texture when the command runs.
    struct Target
    {
        TargetRef::Kind kind = TargetRef::Kind::None;
        uint32_t tag = 0;                 // temporaries: the property id; textures: the hand-out
        RenderTexture* texture = nullptr; // textures

        Target() = default;
        Target(TargetRef::Kind k, uint32_t t, RenderTexture* tex) : kind(k), tag(t), texture(tex) {}
        explicit Target(const RenderTargetIdentifier& t);
        int id() const { return int(tag); } // temporaries
        TargetRef ref() const
        {
            if (kind == TargetRef::Kind::Temporary)
                return {kind, int64_t(int(tag))};
            if (kind == TargetRef::Kind::Texture && texture)
                return {kind, texture->GetInstanceID()};
            return {kind, 0};
        }
        bool isNone() const { return kind == TargetRef::Kind::None; }
        // The texture unless stale or destroyed (textures only).
        RenderTexture* live() const
        {
            return texture && texture->IsAlive() && texture->generation() == tag ? texture : nullptr;
        }
    };

    static constexpr uint16_t kNotKept = 0xFFFF;

    // Plain values only, on one cache line, so recording and clearing touch no reference
    // counts and running reads little.
    struct Command
    {
        Command() {} // add() sets every field (no zeroing of the whole record first)
        RenderCommandKind kind;
        TargetRef::Kind sourceKind, destKind;
        uint8_t modes;         // filter (bits 0-1), format (bits 2-4), clear depth (bit 5)
        uint16_t sourceKept;   // where in the buffer's kept list the texture is (kNotKept)
        uint16_t destKept;
        int pass;
        int property;
        uint32_t sourceTag, destTag; // as Target::tag
        RenderTexture* sourceTexture;
        RenderTexture* destTexture;
        const Material* material;
        union
        {
            Vector4 value;
            struct
            {
                int width, height, depth;
            } size; // temporaries
        };

        Target source() const { return {sourceKind, sourceTag, sourceTexture}; }
        Target dest() const { return {destKind, destTag, destTexture}; }
        FilterMode filter() const { return FilterMode(modes & 3); }
        RenderTextureFormat format() const { return RenderTextureFormat((modes >> 2) & 7); }
        bool clearsDepth() const { return (modes >> 5) & 1; }
    };
    static_assert(sizeof(Command) == 64);
    size_t sizeInCommands() const { return m_count; }
    // The kept owner of a command's texture (null when not kept).
    const std::shared_ptr<Object>* kept(uint16_t index) const
    {
        return index < m_kept.size() ? &m_kept[index] : nullptr;
    }

private:
    friend class RenderContext;
    friend struct BufferPool;
    Command& add(RenderCommandKind kind);
    int sampleId(std::string_view name) const;
    void setSource(Command& c, const RenderTargetIdentifier& t);
    void setDest(Command& c, const RenderTargetIdentifier& t);
    template <class T>
    uint16_t keep(const std::shared_ptr<T>& owner);
    void keepNew(std::shared_ptr<Object> owner, KeptMark& mark);

    std::string m_name;
    int m_nameId = 0;
    bool m_pooled = false;
    bool m_held = false;
    // Slots made once and re-used; the first m_count are the buffer's commands.
    std::vector<Command> m_commands;
    size_t m_count = 0;
    void grow();
    std::vector<std::shared_ptr<Object>> m_kept; // what the commands point at, once each
    uint64_t m_keptStamp; // marks what m_kept holds (on the objects), new at each clear
};

} // namespace engine
