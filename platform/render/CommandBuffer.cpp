/*
 * Records render commands as plain 64-byte values in re-used slots and lends whole buffers out of
 * the current render world's pool. Each recording method validates its input where needed, takes a
 * slot from add() and fills in the fields its command uses. Commands point at textures and
 * materials through raw pointers, so setSource, setDest and Blit also put an owner in the kept
 * list. Clear drops those owners and the command count together, then starts a new round so that
 * objects marked earlier are kept again.
 */
#include "render/CommandBuffer.h"

#include <atomic>
#include <stdexcept>

#include "render/Material.h"
#include "render/RenderPass.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"

namespace engine {

namespace {

// Rounds of kept lists, unique in the process (a buffer's address can be re-used).
std::atomic<uint64_t> g_keptRounds{0};

uint64_t NewKeptRound()
{
    // Only uniqueness matters, so relaxed ordering is enough. The first round handed out is 1,
    // since fetch_add returns the value before the addition.
    return g_keptRounds.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

RenderTargetIdentifier RenderTargetIdentifier::Temporary(int propertyId)
{
    RenderTargetIdentifier r;
    r.kind = TargetRef::Kind::Temporary;
    r.id = propertyId;
    return r;
}

RenderTargetIdentifier RenderTargetIdentifier::Texture(TextureRef ref)
{
    RenderTargetIdentifier r;
    // A null texture turns into a None target rather than a Texture target with nothing behind it.
    // The test has to come before the move on the next line empties `ref`.
    r.kind = ref.texture ? TargetRef::Kind::Texture : TargetRef::Kind::None;
    r.texture = std::move(ref);
    return r;
}

RenderTargetIdentifier RenderTargetIdentifier::Texture(std::shared_ptr<RenderTexture> t)
{
    return Texture(TextureRef(std::move(t)));
}

RenderTargetIdentifier RenderTargetIdentifier::CameraTarget()
{
    RenderTargetIdentifier r;
    r.kind = TargetRef::Kind::CameraTarget;
    return r;
}

RenderTargetIdentifier RenderTargetIdentifier::BuiltinCameraTarget()
{
    RenderTargetIdentifier r;
    r.kind = TargetRef::Kind::BuiltinCameraTarget;
    return r;
}

RenderTargetIdentifier RenderTargetIdentifier::ScreenImage()
{
    RenderTargetIdentifier r;
    r.kind = TargetRef::Kind::ScreenImage;
    return r;
}

TargetRef RenderTargetIdentifier::ref() const
{
    TargetRef r;
    r.kind = kind;
    if (kind == TargetRef::Kind::Temporary)
        r.id = id;
    else if (kind == TargetRef::Kind::Texture && texture.texture)
        r.id = texture.texture->GetInstanceID();
    return r;
}

CommandBuffer::CommandBuffer(std::string name) : m_keptStamp(NewKeptRound())
{
    set_name(name);
    m_commands.resize(16);
}

CommandBuffer::~CommandBuffer() = default;

void CommandBuffer::set_name(std::string_view name)
{
    // An unnamed buffer has id 0 and so never takes this shortcut, but redoing the work for an
    // empty name costs no lookup.
    if (name == m_name && m_nameId)
        return;
    m_name.assign(name);
    m_nameId = name.empty() ? 0 : Shader::PropertyToID(name); // unnamed: logged as immediate
}

// Takes a free buffer if there is one, else makes a new one marked as pooled, which is what lets
// Release accept it later.
std::shared_ptr<CommandBuffer> CommandBuffer::Get(std::string_view name)
{
    auto& world = RenderWorld::Current();
    std::shared_ptr<CommandBuffer> b;
    if (!world.freeBuffers.empty())
    {
        // One of that name if there is one: no renaming, and its capacity fits its use.
        auto& free = world.freeBuffers;
        // The last free buffer is the fallback when no name matches. The search also runs from the
        // back, so among several of the same name the most recently released one is taken.
        size_t pick = free.size() - 1;
        for (size_t i = free.size(); i > 0; --i)
            if (free[i - 1]->m_name == name)
            {
                pick = i - 1;
                break;
            }
        b = std::move(free[pick]);
        free.erase(free.begin() + std::ptrdiff_t(pick));
    }
    else
    {
        b = std::make_shared<CommandBuffer>();
        b->m_pooled = true;
    }
    b->set_name(name);
    b->m_held = true;
    ++world.counts->buffersHeld;
    return b;
}

void CommandBuffer::Release(const std::shared_ptr<CommandBuffer>& buffer)
{
    // Buffers made with the constructor are ignored, and so is a second Release of the same
    // buffer. Without the held check it would enter the free list twice and could be lent to two
    // users at once.
    if (!buffer || !buffer->m_pooled || !buffer->m_held)
        return;
    auto& world = RenderWorld::Current();
    // Clearing before pooling drops the kept textures and materials, so an idle buffer does not
    // keep them alive.
    buffer->Clear();
    buffer->m_held = false;
    --world.counts->buffersHeld;
    world.freeBuffers.push_back(buffer);
}

void CommandBuffer::ExecuteNow(CommandBuffer& buffer)
{
    RenderContext context(RenderWorld::Current(), nullptr);
    context.ExecuteCommandBuffer(buffer);
}

CommandBuffer::Target::Target(const RenderTargetIdentifier& t) : kind(t.kind)
{
    if (kind == TargetRef::Kind::Texture)
    {
        texture = t.texture.texture.get();
        // The generation is copied at this moment. If the texture's generation has moved on by the
        // time the target is used, live() returns null instead of the texture.
        tag = t.texture.generation;
    }
    else
        tag = uint32_t(t.id);
}

// The mark is written before the push, so the index it stores is the position the owner is about
// to take.
void CommandBuffer::keepNew(std::shared_ptr<Object> owner, KeptMark& mark)
{
    mark.stamp = m_keptStamp;
    mark.index = uint32_t(m_kept.size());
    m_kept.push_back(std::move(owner));
}

template <class T>
uint16_t CommandBuffer::keep(const std::shared_ptr<T>& owner)
{
    T* raw = owner.get();
    if (!raw)
        return kNotKept;
    // Kept already in this round: the object says where. Another buffer may have marked it
    // since; it is then kept once more, which is harmless.
    KeptMark& mark = raw->m_kept;
    if (mark.stamp != m_keptStamp)
        keepNew(owner, mark);
    // Past 65534 entries the index no longer fits and kNotKept is returned. The owner is still in
    // the kept list, so the pointer stays valid; only the lookup by index is lost.
    return mark.index < kNotKept ? uint16_t(mark.index) : kNotKept;
}

void CommandBuffer::setSource(Command& c, const RenderTargetIdentifier& t)
{
    c.sourceKind = t.kind;
    if (t.kind == TargetRef::Kind::Texture)
    {
        c.sourceKept = keep(t.texture.texture);
        c.sourceTexture = t.texture.texture.get();
        c.sourceTag = t.texture.generation;
    }
    else
    {
        c.sourceKept = kNotKept;
        c.sourceTexture = nullptr;
        // The property id goes through an unsigned field and Target::id() casts it back, so a
        // negative id survives the trip.
        c.sourceTag = uint32_t(t.id);
    }
}

void CommandBuffer::setDest(Command& c, const RenderTargetIdentifier& t)
{
    c.destKind = t.kind;
    if (t.kind == TargetRef::Kind::Texture)
    {
        c.destKept = keep(t.texture.texture);
        c.destTexture = t.texture.texture.get();
        c.destTag = t.texture.generation;
    }
    else
    {
        c.destKept = kNotKept;
        c.destTexture = nullptr;
        c.destTag = uint32_t(t.id);
    }
}

void CommandBuffer::grow()
{
    // Growth runs 16, 48, 112 and so on. Resizing moves the slots, so a Command reference from
    // add() must not be used after another add().
    m_commands.resize(m_commands.size() * 2 + 16);
}

#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline CommandBuffer::Command& CommandBuffer::add(RenderCommandKind kind)
{
    if (m_count == m_commands.size())
        grow();
    // The slot may still hold an older command, and Command's constructor sets nothing, so every
    // field is reset here. A recording method then needs to write only what differs.
    auto& c = m_commands[m_count++];
    c.kind = kind;
    c.sourceKind = c.destKind = TargetRef::Kind::None;
    c.modes = 0; // point filter, the default HDR format
    c.sourceKept = c.destKept = kNotKept;
    c.pass = -1;
    c.property = 0;
    c.sourceTag = c.destTag = 0;
    c.sourceTexture = c.destTexture = nullptr;
    c.material = nullptr;
    c.value = {};
    return c;
}

void CommandBuffer::GetTemporaryRT(
    int id, int width, int height, int depthBufferBits, FilterMode filter, RenderTextureFormat format)
{
    if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize)
        throw std::invalid_argument("temporary size " + std::to_string(width) + "x" +
            std::to_string(height) + " is outside 1 to " + std::to_string(kMaxTextureSize));
    // Scripts pass enum numbers; the command keeps them in a few bits.
    if (int(filter) < 0 || int(filter) > int(FilterMode::Trilinear))
        throw std::invalid_argument("temporary filter mode " + std::to_string(int(filter)) + " is unknown");
    // The format has three bits in the command, so an unchecked larger number would be cut down
    // silently to a different format.
    if (int(format) < 0 || int(format) > int(RenderTextureFormat::RGB111110Float))
        throw std::invalid_argument("temporary format " + std::to_string(int(format)) + " is unknown");
    auto& c = add(RenderCommandKind::GetTemporary);
    c.property = id;
    // `size` shares its storage with `value`, so it must be written after add() has zeroed
    // `value`.
    c.size = {width, height, depthBufferBits};
    // Filter 1 with format 3 gives 1 | 3 << 2 = 13; reading it back, 13 & 3 is 1 and 13 >> 2 & 7
    // is 3.
    c.modes = uint8_t((int(filter) & 3) | (int(format) & 7) << 2);
}

void CommandBuffer::ReleaseTemporaryRT(int id)
{
    add(RenderCommandKind::ReleaseTemporary).property = id;
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest)
{
    auto& c = add(RenderCommandKind::Blit);
    setSource(c, source);
    setDest(c, dest);
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest,
    const std::shared_ptr<Material>& material, int pass)
{
    auto& c = add(RenderCommandKind::Blit);
    setSource(c, source);
    setDest(c, dest);
    if (material)
    {
        // The returned index is not needed, as a command has no field for a kept material. The
        // call is made for the ownership alone, since the command holds only a raw pointer.
        keep(material);
        c.material = material.get();
    }
    c.pass = pass;
}

void CommandBuffer::CopyScreen(const RenderTargetIdentifier& dest)
{
    auto& c = add(RenderCommandKind::CopyScreen);
    c.sourceKind = TargetRef::Kind::ScreenImage;
    setDest(c, dest);
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target)
{
    auto& c = add(RenderCommandKind::SetRenderTarget);
    setDest(c, target);
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color color)
{
    auto& c = add(RenderCommandKind::Clear);
    c.value = {color.r, color.g, color.b, color.a};
    // A clear has no material pass, so `pass` is free to carry this flag, while the depth flag
    // uses bit 5 of `modes`, above the filter and format bits.
    c.pass = clearColor ? 1 : 0; // whether the colour is cleared
    c.modes = clearDepth ? 1 << 5 : 0;
}

void CommandBuffer::SetGlobalFloat(int id, float value)
{
    auto& c = add(RenderCommandKind::SetGlobalFloat);
    c.property = id;
    c.value = {value, 0, 0, 0};
}

void CommandBuffer::SetGlobalVector(int id, Vector4 value)
{
    auto& c = add(RenderCommandKind::SetGlobalVector);
    c.property = id;
    c.value = value;
}

void CommandBuffer::SetGlobalTexture(int id, const RenderTargetIdentifier& texture)
{
    auto& c = add(RenderCommandKind::SetGlobalTexture);
    c.property = id;
    setSource(c, texture);
}

// Passes mark their samples with their buffer's name, whose id the buffer has.
int CommandBuffer::sampleId(std::string_view name) const
{
    // Comparing with the buffer's own name saves a lookup in the usual case. An unnamed buffer
    // must not take that path, because its stored id is 0 whatever the sample is called.
    return !m_name.empty() && name == m_name ? m_nameId : Shader::PropertyToID(name);
}

void CommandBuffer::BeginSample(std::string_view name)
{
    const int id = sampleId(name);
    add(RenderCommandKind::BeginSample).property = id;
}

void CommandBuffer::EndSample(std::string_view name)
{
    const int id = sampleId(name);
    add(RenderCommandKind::EndSample).property = id;
}

void CommandBuffer::Clear()
{
    // The slots stay allocated with their old contents; only the count says which of them are
    // commands.
    m_count = 0;
    if (!m_kept.empty())
    {
        m_kept.clear();
        // Objects still carry marks from the old round. Without a new stamp keep() would take them
        // as already held and leave new commands pointing at textures nobody owns. When nothing
        // was kept, no mark carries the current stamp, so it can stay.
        m_keptStamp = NewKeptRound();
    }
}

} // namespace engine
