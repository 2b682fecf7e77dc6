// Running command buffers: the log, the ledger of temporaries, and the CPU pixels.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "render/Camera.h"
#include "render/Material.h"
#include "render/Pixels.h"
#include "render/RenderPass.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"

namespace engine {

namespace {

std::string TargetText(const CommandBuffer::Target& t)
{
    switch (t.kind)
    {
    case TargetRef::Kind::Temporary:
        return "temporary '" + Shader::PropertyName(t.id()) + "'";
    case TargetRef::Kind::Texture:
        return "texture '" + (t.texture ? t.texture->name() : std::string()) + "'";
    case TargetRef::Kind::CameraTarget:
        return "the camera target";
    case TargetRef::Kind::BuiltinCameraTarget:
        return "the built-in camera target";
    case TargetRef::Kind::ScreenImage:
        return "the screen image";
    case TargetRef::Kind::None:
        break;
    }
    return "no target";
}

// Snaps to the nearest of 256 levels after clamping to 0..1: 0.5 becomes 127.5, rounds to 128 and
// returns as about 0.502.
inline float Quantise(float v)
{
    return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) * (1.0f / 255.0f);
}

// A plain copy resampled to the destination's size with the source's filter.
void CopyPixels(const RenderTexture& src, const std::vector<Color>& from, RenderTexture& dst,
    std::vector<Color>& to)
{
    // `to` must already hold dw * dh colours; nothing here resizes it.
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    const bool eight = IsEightBit(dst.format());
    if (from.empty())
    {
        // An empty buffer means an unwritten source. Zeros need no quantising, so returning early
        // loses nothing.
        std::fill(to.begin(), to.end(), Color{0, 0, 0, 0});
        return;
    }
    // At equal sizes each destination centre falls on a source centre, where bilinear weights
    // would be zero, so the cheaper direct copy gives the filtered result too.
    if (src.filterMode() == FilterMode::Point || (sw == dw && sh == dh))
    {
        for (int y = 0; y < dh; ++y)
        {
            // The same arithmetic as Sampler::Sample, so both agree texel for texel.
            const float v = (float(y) + 0.5f) / float(dh);
            int sy = std::clamp(int(std::floor(v * float(sh))), 0, sh - 1);
            const Color* in = &from[size_t(sy) * size_t(sw)];
            Color* out = &to[size_t(y) * size_t(dw)];
            for (int x = 0; x < dw; ++x)
            {
                const float u = (float(x) + 0.5f) / float(dw);
                // Going from 4 texels to 2, x = 0 has u = 0.25 and reads texel 1, while x = 1 has
                // u = 0.75 and reads texel 3.
                int sx = std::clamp(int(std::floor(u * float(sw))), 0, sw - 1);
                out[x] = in[sx];
            }
        }
    }
    else
    {
        for (int y = 0; y < dh; ++y)
        {
            // Maps the destination row's centre into source rows. From 2 rows to 4, y = 0 gives fy
            // = -0.25, so both rows clamp to 0; y = 1 gives 0.25, so row 1 adds a quarter to row
            // 0.
            float fy = (float(y) + 0.5f) / float(dh) * float(sh) - 0.5f;
            float y0f = std::floor(fy);
            float ty = fy - y0f;
            // The weight was taken from the unclamped floor; only the row indices are clamped, so
            // the edge row blends with itself.
            int y0 = std::clamp(int(y0f), 0, sh - 1), y1 = std::clamp(int(y0f) + 1, 0, sh - 1);
            const Color* r0 = &from[size_t(y0) * size_t(sw)];
            const Color* r1 = &from[size_t(y1) * size_t(sw)];
            Color* out = &to[size_t(y) * size_t(dw)];
            for (int x = 0; x < dw; ++x)
            {
                float fx = (float(x) + 0.5f) / float(dw) * float(sw) - 0.5f;
                float x0f = std::floor(fx);
                float tx = fx - x0f;
                int x0 = std::clamp(int(x0f), 0, sw - 1), x1 = std::clamp(int(x0f) + 1, 0, sw - 1);
                const Color a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
                float br = a.r + (b.r - a.r) * tx, bg = a.g + (b.g - a.g) * tx;
                float bb = a.b + (b.b - a.b) * tx, ba = a.a + (b.a - a.a) * tx;
                float tr = c.r + (d.r - c.r) * tx, tg = c.g + (d.g - c.g) * tx;
                float tb = c.b + (d.b - c.b) * tx, ta = c.a + (d.a - c.a) * tx;
                out[x] = {br + (tr - br) * ty, bg + (tg - bg) * ty, bb + (tb - bb) * ty,
                    ba + (ta - ba) * ty};
            }
        }
    }
    // Filtering, or a source of higher precision, can leave values an 8-bit texture could not
    // hold; other formats keep them as computed.
    if (eight)
        for (auto& c : to)
            c = {Quantise(c.r), Quantise(c.g), Quantise(c.b), Quantise(c.a)};
}

} // namespace

// Borrowed storage must outlive the context, because the destructor still walks it.
RenderContext::RenderContext(RenderWorld& world, Camera* camera, std::vector<Held>* storage)
    : m_world(world), m_camera(camera), m_cameraId(camera ? camera->GetInstanceID() : 0),
      m_held(storage ? storage : &m_ownHeld)
{
    // This drops entries without returning them to the pool or lowering the count, so storage
    // passed in must not still list held temporaries.
    m_held->clear();
}

RenderContext::~RenderContext()
{
    ReleaseAll();
}

void RenderContext::ReleaseAll()
{
    // Each list entry accounts for one in heldTemporaries, so both go down together. The list ends
    // empty, which makes a second call, such as the destructor's, do nothing.
    for (auto& h : *m_held)
    {
        m_world.PoolRelease(h.ref);
        --m_world.heldTemporaries;
    }
    m_held->clear();
}

// Counts by the pass that was current when GetTemporary ran, as stored in the entry.
int RenderContext::HeldBy(const void* owner) const
{
    int n = 0;
    for (auto& h : *m_held)
        n += h.owner == owner ? 1 : 0;
    return n;
}

inline RenderTexture* RenderContext::heldTemporary(int id) const
{
    // Ids are unique in the list, so an entry found where one was is the one.
    const auto& held = *m_held;
    const uint32_t n = uint32_t(held.size());
    // The slot is only a hint. Erasing shifts later entries and ids can share a slot, so the index
    // is checked against the list size and then against the id; a wrong hint costs just a search.
    // The unsigned cast keeps a negative id from giving a negative index.
    const uint32_t hit = m_heldSlot[uint32_t(id) % kHeldSlots];
    if (hit < n && held[hit].id == id)
        return held[hit].ref.get();
    return findHeld(id);
}

RenderTexture* RenderContext::findHeld(int id) const
{
    const auto& held = *m_held;
    const uint32_t n = uint32_t(held.size());
    for (uint32_t i = 0; i < n; ++i)
        if (held[i].id == id)
        {
            // Remembers the position so the next lookup of this id skips the search. A miss stores
            // nothing.
            m_heldSlot[uint32_t(id) % kHeldSlots] = i;
            return held[i].ref.get();
        }
    return nullptr;
}

// Null means there is nothing to read or write at present. The overload for recorded targets must
// treat the kinds alike, or a buffer would resolve differently from a direct call.
RenderTexture* RenderContext::Resolve(const RenderTargetIdentifier& t) const
{
    switch (t.kind)
    {
    case TargetRef::Kind::Temporary:
        return heldTemporary(t.id);
    case TargetRef::Kind::Texture:
        return t.texture.get();
    case TargetRef::Kind::CameraTarget:
    case TargetRef::Kind::BuiltinCameraTarget:
        return cameraTexture.get();
    case TargetRef::Kind::ScreenImage:
        return m_world.ScreenImage().get();
    case TargetRef::Kind::None:
        break;
    }
    return nullptr;
}

RenderTexture* RenderContext::Resolve(const CommandBuffer::Target& t) const
{
    return resolve(t);
}

inline RenderTexture* RenderContext::resolve(const CommandBuffer::Target& t) const
{
    switch (t.kind)
    {
    case TargetRef::Kind::Temporary:
        return heldTemporary(t.id());
    case TargetRef::Kind::Texture:
        // Goes through live() instead of using the stored pointer; run reports a null result here
        // as a stale reference.
        return t.live();
    case TargetRef::Kind::CameraTarget:
    case TargetRef::Kind::BuiltinCameraTarget:
        return cameraTexture.get();
    case TargetRef::Kind::ScreenImage:
        return m_world.ScreenImage().get();
    case TargetRef::Kind::None:
        break;
    }
    return nullptr;
}

// A reference to `texture`: the buffer's kept `owner` when it is that texture (no weak lock).
static std::shared_ptr<Object> Keep(RenderTexture* texture, const std::shared_ptr<Object>* owner)
{
    if (!texture)
        return nullptr;
    if (owner && owner->get() == texture)
        return *owner;
    // Works only for a texture already owned by a shared_ptr; otherwise shared_from_this throws.
    return texture->shared_from_this();
}

void RenderContext::keepActive(RenderTexture* texture, const std::shared_ptr<Object>* owner)
{
    // A null texture drops the reference held so far.
    m_activeKept = Keep(texture, owner);
}

void RenderContext::BindTarget(const RenderTargetIdentifier& target)
{
    m_activeTarget = CommandBuffer::Target(target);
    // The kept reference is replaced only when the pointer differs, so binding the same texture
    // again leaves it alone. A target without a texture pointer clears it.
    if (m_activeTarget.texture != m_activeKept.get())
        m_activeKept = m_activeTarget.texture ? target.texture.texture : nullptr;
}

void RenderContext::ExecuteCommandBuffer(CommandBuffer& buffer)
{
    // A blit's target texture is kept alive by the buffer while it runs, so the context takes
    // its own reference to the target bound last only before leaving the fast path.
    const std::shared_ptr<Object>* pendingOwner = nullptr;
    const CommandBuffer::Command* c = buffer.m_commands.data();
    const int name = buffer.nameId();
    // The end comes from m_count, so commands stored beyond that count are not run.
    for (const auto* end = c + buffer.m_count; c != end; ++c)
    {
        // Most commands are blits recorded without pixels: done here, as run would.
        if (c->kind == RenderCommandKind::Blit && !m_world.executePixels)
        {
            const CommandBuffer::Target dest = c->dest();
            // A destination that does not resolve falls through to run, which logs the skipped
            // write and reports it.
            if (resolve(dest))
            {
                // Must log the same fields as the record helper in run, or the log would depend on
                // which path a blit took.
                m_world.Record(c->kind, name, m_cameraId, c->source().ref(), dest.ref(),
                    c->material ? c->material->GetInstanceID() : 0, c->pass, c->property, c->value);
                m_activeTarget.kind = dest.kind;
                m_activeTarget.tag = dest.tag;
                m_activeTarget.texture = dest.texture;
                // Only the owner's address is noted, so blits onto B, C and D in a row take one
                // reference, for D. If a later blit returns to the texture already kept, the noted
                // owner is simply not used.
                if (dest.texture != m_activeKept.get())
                    pendingOwner = buffer.kept(c->destKept);
                continue;
            }
        }
        // Brings the kept reference back in step with the active target before run, which may use
        // or replace that target.
        if (m_activeTarget.texture != m_activeKept.get())
            keepActive(m_activeTarget.texture, pendingOwner);
        run(buffer, *c);
    }
    // The buffer's own references cover the target only while it runs, so a trailing series of
    // blits needs the same step here.
    if (m_activeTarget.texture != m_activeKept.get())
        keepActive(m_activeTarget.texture, pendingOwner);
}

// Logs each command, then applies its effect. Commands that change state return from the switch;
// blits, screen copies and clears go on to the shared write path below.
void RenderContext::run(const CommandBuffer& buffer, const CommandBuffer::Command& c)
{
    // Kind, destination and value are parameters because a get logs its size as the value, and a
    // write without a destination is logged under another kind.
    auto record = [&](RenderCommandKind kind, TargetRef dest, Vector4 value) {
        m_world.Record(kind, buffer.nameId(), m_cameraId, c.source().ref(), dest,
            c.material ? c.material->GetInstanceID() : 0, c.pass, c.property, value);
    };
    const bool pixels = m_world.executePixels;

    switch (c.kind)
    {
    case RenderCommandKind::GetTemporary: {
        const int width = c.size.width, height = c.size.height, depth = c.size.depth;
        record(c.kind, c.dest().ref(), {float(width), float(height), float(depth), float(int(c.format()))});
        for (auto it = m_held->begin(); it != m_held->end(); ++it)
            if (it->id == c.property)
            {
                m_world.Diagnose(RenderDiagnosticKind::DoubleGet,
                    "temporary '" + Shader::PropertyName(c.property) + "' got again while held");
                // The old texture goes back before a new one is requested, and its entry is
                // removed so that ids stay unique, which heldTemporary relies on. The count falls
                // here and rises again below, for no net change. The erase ends the iterator's
                // validity, hence the break.
                m_world.PoolRelease(it->ref);
                --m_world.heldTemporaries;
                m_held->erase(it);
                break;
            }
        // m_pass is stored as the owner that HeldBy compares. Appending leaves the positions of
        // earlier entries unchanged.
        m_held->push_back(
            {c.property, m_world.PoolGet(width, height, depth, c.format(), c.filter()), m_pass});
        ++m_world.heldTemporaries;
        return;
    }
    case RenderCommandKind::ReleaseTemporary: {
        record(c.kind, c.dest().ref(), c.value);
        for (auto it = m_held->begin(); it != m_held->end(); ++it)
            if (it->id == c.property)
            {
                m_world.PoolRelease(it->ref);
                --m_world.heldTemporaries;
                m_held->erase(it);
                return;
            }
        // Reached only when no entry matched; the pool and the count stay as they were.
        m_world.Diagnose(RenderDiagnosticKind::ReleaseUnheld,
            "release of temporary '" + Shader::PropertyName(c.property) + "', which is not held");
        return;
    }
    case RenderCommandKind::SetRenderTarget:
        record(c.kind, c.dest().ref(), c.value);
        // The target is not resolved in this case, so a missing one comes to light at the write
        // that needs it.
        setActive(c.dest(), buffer.kept(c.destKept));
        return;
    case RenderCommandKind::SetGlobalFloat:
    case RenderCommandKind::SetGlobalVector:
        record(c.kind, c.dest().ref(), c.value);
        m_world.Global(c.property).v = c.value;
        return;
    case RenderCommandKind::SetGlobalTexture: {
        record(c.kind, c.dest().ref(), c.value);
        // Resolved now, not when the global is read: a temporary's id is turned into its present
        // texture, and getting that id again later does not redirect the global. A source that
        // does not resolve sets the global to null.
        RenderTexture* t = Resolve(c.source());
        auto& g = m_world.Global(c.property);
        if (g.texture.get() != t)
            g.texture = Keep(t, buffer.kept(c.sourceKept));
        return;
    }
    case RenderCommandKind::BeginSample:
    case RenderCommandKind::EndSample:
        record(c.kind, c.dest().ref(), c.value);
        return;
    default:
        break;
    }

    // Writes: a blit, a copy of the screen image, a clear.
    const CommandBuffer::Target destId = c.kind == RenderCommandKind::Clear ? m_activeTarget : c.dest();
    RenderTexture* dst = resolve(destId);
    if (!dst)
    {
        // A skipped write leaves the active target as it was, so a following clear still acts on
        // the previous one.
        record(RenderCommandKind::SkippedWrite, destId.ref(), c.value);
        m_world.Diagnose(RenderDiagnosticKind::StaleWrite,
            std::string(RenderCommandKindName(c.kind)) + " onto " + TargetText(destId) +
                ", which is not there (" +
                (destId.kind == TargetRef::Kind::Texture ? "a stale reference" : "not held") +
                "), skipped");
        return;
    }
    record(c.kind, destId.ref(), c.value);
    // A successful blit leaves its destination active, as the fast path in ExecuteCommandBuffer
    // does.
    if (c.kind != RenderCommandKind::Clear)
        setActive(destId, buffer.kept(c.destKept));
    if (pixels)
        runPixels(c, dst);
}

// The pixels of a write (run has logged it and found its destination).
void RenderContext::runPixels(const CommandBuffer::Command& c, RenderTexture* dst)
{
    if (c.kind == RenderCommandKind::Clear)
    {
        // For a clear, pass serves as a flag: nonzero fills with the colour in value, zero leaves
        // the pixels alone.
        if (c.pass)
            dst->Fill({c.value.x, c.value.y, c.value.z, c.value.w});
        return;
    }
    RenderTexture* src = c.sourceKind == TargetRef::Kind::None ? nullptr : resolve(c.source());
    // A blit onto its own source reads the source as it was.
    const std::vector<Color>* srcPixels = nullptr;
    if (src)
    {
        srcPixels = &src->pixels();
        if (src == dst)
        {
            // Copied before any pixel is written, since a kernel may read texels that were already
            // overwritten. The buffer belongs to the world, so its capacity is reused between
            // blits.
            m_world.scratchPixels.assign(src->pixels().begin(), src->pixels().end());
            srcPixels = &m_world.scratchPixels;
        }
    }
    auto& out = dst->WritablePixels();
    const Material* mat = c.material;
    if (!mat)
    {
        if (src)
            CopyPixels(*src, *srcPixels, *dst, out);
        return;
    }
    const Shader* shader = mat->shader().get();
    const int passes = shader ? shader->passCount() : 0;
    // A negative pass means all of them: with 3 passes, -1 runs 0 to 2 and 1 runs only pass 1.
    // Pass 5 runs none, as the loop also stops at the pass count, which is 0 without a shader.
    const int first = c.pass < 0 ? 0 : c.pass, last = c.pass < 0 ? passes - 1 : c.pass;
    for (int p = first; p <= last && p < passes; ++p)
    {
        const ShaderPass& sp = shader->passes()[size_t(p)];
        std::optional<Sampler> sampler;
        if (src)
            sampler.emplace(*src, srcPixels);
        // A pass without a kernel acts as a plain copy, or draws nothing when there is no source.
        if (!sp.kernel)
        {
            if (src)
                CopyPixels(*src, *srcPixels, *dst, out);
            continue;
        }
        KernelContext k;
        // Null for a blit without a source, so a kernel must not assume one.
        k.source = sampler ? &*sampler : nullptr;
        k.material = mat;
        const int w = dst->width(), h = dst->height();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                Color& px = out[size_t(y) * size_t(w) + size_t(x)];
                k.x = x;
                k.y = y;
                // Coordinates name pixel centres: at width 4, x = 0 gives 0.125 and x = 3 gives
                // 0.875.
                k.u = (float(x) + 0.5f) / float(w);
                k.v = (float(y) + 0.5f) / float(h);
                // The kernel sees the pixel's value from before this pass, including what an
                // earlier pass left, so it can blend. It must be set before px is overwritten.
                k.dest = px;
                px = dst->Store(sp.kernel(k));
            }
        // A later pass of the same blit reads what this one drew when drawing onto its source.
        if (src == dst && p < last)
            m_world.scratchPixels.assign(out.begin(), out.end());
    }
}

} // namespace engine
