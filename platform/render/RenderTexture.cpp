/*
 * Stores render texture pixels, counts textures made directly and runs the pool of temporaries.
 * GetTemporary and ReleaseTemporary log around PoolGet and PoolRelease, which hand out and take
 * back entries, while PoolSweep drops entries left idle. Each of these three steps bumps the
 * texture's generation, which is how older references go stale. Pixel writes go through
 * WritablePixels, so memory is taken only when something is drawn.
 */
#include "render/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/Screen.h"
#include "render/RenderWorld.h"

namespace engine {

bool IsEightBit(RenderTextureFormat format)
{
    return format == RenderTextureFormat::Default || format == RenderTextureFormat::ARGB32;
}

namespace {

void CheckSize(int width, int height)
{
    auto bad = [](int v) { return v < 1 || v > kMaxTextureSize; };
    if (bad(width) || bad(height))
        throw std::invalid_argument("render texture size " + std::to_string(width) + "x" +
            std::to_string(height) + " is outside 1 to " + std::to_string(kMaxTextureSize));
}

float Quantise(float v)
{
    // Rounds to the nearest of 256 levels: 0.5 becomes 127.5, rounds to 128 and is stored as about
    // 0.502; an HDR 3.0 is clamped to 1.
    return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

} // namespace

RenderTexture::RenderTexture(int width, int height, int depthBufferBits, RenderTextureFormat format,
    FilterMode filter)
    : m_width(width), m_height(height), m_depth(depthBufferBits), m_format(format), m_filter(filter)
{
    // Checked before counting, so a rejected size leaves the ledger's count unchanged.
    CheckSize(width, height);
    if (auto* w = RenderWorld::TryCurrent())
    {
        ++w->counts->ownTextures;
        m_counts = w->counts;
    }
}

RenderTexture::~RenderTexture()
{
    uncount();
}

void RenderTexture::uncount()
{
    // The weak pointer lets a texture outlive the counts. Resetting it makes a second call
    // harmless, as when the destructor follows OnObjectDestroyed.
    if (auto c = m_counts.lock())
        --c->ownTextures;
    m_counts.reset();
}

void RenderTexture::OnObjectDestroyed()
{
    uncount();
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

RenderTextureDescriptor RenderTexture::descriptor() const
{
    return {m_width, m_height, m_format, m_depth, 1};
}

void RenderTexture::Release()
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

Color RenderTexture::GetPixel(int x, int y) const
{
    if (m_pixels.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {0, 0, 0, 0};
    return m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
}

Color RenderTexture::Store(Color c) const
{
    if (!IsEightBit(m_format))
        return c;
    return {Quantise(c.r), Quantise(c.g), Quantise(c.b), Quantise(c.a)};
}

void RenderTexture::SetPixel(int x, int y, Color c)
{
    // Tested before WritablePixels, so a write outside the texture allocates nothing.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    WritablePixels()[size_t(y) * size_t(m_width) + size_t(x)] = Store(c);
}

void RenderTexture::Fill(Color c)
{
    auto& px = WritablePixels();
    std::fill(px.begin(), px.end(), Store(c));
}

std::vector<Color>& RenderTexture::WritablePixels()
{
    if (m_pixels.empty())
        m_pixels.assign(size_t(m_width) * size_t(m_height), Color{0, 0, 0, 0});
    return m_pixels;
}

} // namespace engine

namespace engine {

// Immediate hand-outs and returns are logged (buffer 0) with the texture's instance id.
TextureRef RenderTexture::GetTemporary(
    int width, int height, int depthBufferBits, RenderTextureFormat format, FilterMode filter)
{
    auto& world = RenderWorld::Current();
    TextureRef ref = world.PoolGet(width, height, depthBufferBits, format, filter);
    RenderCommandRecord r;
    r.kind = RenderCommandKind::GetTemporary;
    r.dest = {TargetRef::Kind::Texture, ref.texture->GetInstanceID()};
    r.value = {float(width), float(height), float(depthBufferBits), float(int(format))};
    world.Record(r);
    return ref;
}

bool RenderTexture::ReleaseTemporary(const TextureRef& ref)
{
    auto& world = RenderWorld::Current();
    const bool released = world.PoolRelease(ref);
    if (released)
    {
        RenderCommandRecord r;
        r.kind = RenderCommandKind::ReleaseTemporary;
        // Reads ref.texture directly, because the release has just made the reference stale and
        // get() would return null.
        r.dest = {TargetRef::Kind::Texture, ref.texture->GetInstanceID()};
        world.Record(r);
    }
    return released;
}

TextureRef RenderWorld::PoolGet(
    int width, int height, int depth, RenderTextureFormat format, FilterMode filter)
{
    CheckSize(width, height);
    PoolEntry* entry = nullptr;
    for (auto& e : pool)
    {
        auto& t = *e.texture;
        // The filter mode is not part of the match, since it costs no storage and is set anew at
        // each hand-out.
        if (!e.inUse && t.m_width == width && t.m_height == height && t.m_depth == depth &&
            t.m_format == format)
        {
            entry = &e;
            break;
        }
    }
    if (!entry)
    {
        auto t = std::make_shared<RenderTexture>(width, height, depth, format, filter);
        // The constructor counted it as an own texture; pool textures are not counted there.
        t->uncount();
        t->m_pooled = true;
        pool.push_back({std::move(t), false, renderFrame});
        entry = &pool.back();
    }
    auto& t = *entry->texture;
    entry->inUse = true;
    t.m_filter = filter;
    // A new texture goes from 0 to 1 here and to 2 on release, so a reference holding 1 no longer
    // matches, even after the next hand-out makes it 3.
    ++t.m_generation;
    if (executePixels)
        t.Fill({1, 0, 1, 1});
    return TextureRef(entry->texture);
}

bool RenderWorld::PoolRelease(const TextureRef& ref)
{
    // A second release through the same reference stops here, so it cannot free a texture since
    // handed to someone else.
    RenderTexture* t = ref.get();
    if (!t || !t->m_pooled)
        return false;
    for (auto& e : pool)
        if (e.texture.get() == t && e.inUse)
        {
            e.inUse = false;
            e.lastUsed = renderFrame;
            ++t->m_generation; // references of this hand-out go stale
            return true;
        }
    return false;
}

void RenderWorld::PoolSweep()
{
    std::erase_if(pool, [&](const PoolEntry& e) {
        // Idle time counts from the release: with a limit of 60, an entry released in frame 100
        // goes in frame 160.
        if (e.inUse || renderFrame - e.lastUsed < kPoolFrames)
            return false;
        // References may still keep the texture object alive, so its pixels are freed here rather
        // than left to the destructor.
        e.texture->m_pixels.clear();
        e.texture->m_pixels.shrink_to_fit();
        ++e.texture->m_generation;
        return true;
    });
}

std::shared_ptr<RenderTexture> RenderWorld::ScreenImage()
{
    // At least 1 a side, because a zero-sized screen would make the texture constructor throw.
    const int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
    if (!screenImage || screenImage->width() != w || screenImage->height() != h)
    {
        // A resize makes a new object without the old image; holders of the earlier pointer keep
        // the old one.
        screenImage = std::make_shared<RenderTexture>(w, h);
        screenImage->uncount();
        screenImage->set_name("Screen");
    }
    return screenImage;
}

} // namespace engine
