#pragma once
// Render textures, their pool of temporaries, and stamped references to them.
//
// A render texture has a size (1 to 16384 a side, else std::invalid_argument), a format,
// depth bits, a filter mode and a name. Its pixels (RGBA floats, row 0 at the bottom) are
// allocated on the first write while pixels are executed (RenderWorld::executePixels);
// 8-bit formats keep each channel clamped and rounded to 1/255.
//
// The pool of temporaries (GetTemporary / ReleaseTemporary) re-uses a free texture of the
// same descriptor and frees one after 60 render frames unused. Each hand-out bumps the
// texture's generation; a TextureRef carries the generation it was taken with, so a
// reference kept past its release reads as none and a write through it is skipped and
// recorded as a stale write. Pool textures are filled with (1, 0, 1, 1) at each hand-out
// while pixels are executed, so reading content nobody wrote shows.
//
// Ownership: an engine object held by std::shared_ptr. A texture made directly is owned by
// its maker (Release frees its pixels, Object::Destroy kills it); pool textures are owned
// by the pool. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "render/RenderWorld.h"

namespace engine {

enum class FilterMode
{
    Point,
    Bilinear,
    Trilinear, // sampled as bilinear (there are no mip levels)
};

enum class RenderTextureFormat
{
    DefaultHDR,     // float
    Default,        // 8-bit RGBA
    ARGBHalf,       // float
    ARGB32,         // 8-bit RGBA
    RGB111110Float, // float
};

bool IsEightBit(RenderTextureFormat format);

constexpr int kMaxTextureSize = 16384;

struct RenderTextureDescriptor
{
    int width = 0;
    int height = 0;
    RenderTextureFormat colorFormat = RenderTextureFormat::DefaultHDR;
    int depthBufferBits = 0;
    int msaaSamples = 1;
    friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

class RenderTexture : public Object
{
public:
    RenderTexture(int width, int height, int depthBufferBits = 0,
        RenderTextureFormat format = RenderTextureFormat::DefaultHDR,
        FilterMode filter = FilterMode::Bilinear);
    ~RenderTexture() override;

    // A temporary from the current engine's pool; the reference carries this hand-out.
    static struct TextureRef GetTemporary(int width, int height, int depthBufferBits = 0,
        RenderTextureFormat format = RenderTextureFormat::DefaultHDR,
        FilterMode filter = FilterMode::Bilinear);
    // Returns a temporary to the pool; a stale reference is ignored (returns false).
    static bool ReleaseTemporary(const struct TextureRef& ref);

    int width() const { return m_width; }
    int height() const { return m_height; }
    RenderTextureFormat format() const { return m_format; }
    int depthBufferBits() const { return m_depth; }
    FilterMode filterMode() const { return m_filter; }
    void set_filterMode(FilterMode f) { m_filter = f; }
    RenderTextureDescriptor descriptor() const;
    bool pooled() const { return m_pooled; }
    uint32_t generation() const { return m_generation; }

    // Frees the pixels (the texture stays usable and reads as never written).
    void Release();
    bool hasPixels() const { return !m_pixels.empty(); }

    // Pixels, row 0 at the bottom; reading an unwritten texture gives transparent black.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c); // allocates on first write; 8-bit formats quantise
    void Fill(Color c);
    // The pixel buffer, allocated (transparent black) on first call.
    std::vector<Color>& WritablePixels();
    const std::vector<Color>& pixels() const { return m_pixels; }
    // Quantises a colour as this texture's format stores it.
    Color Store(Color c) const;

    void OnObjectDestroyed() override;

private:
    friend class RenderWorld;
    friend class Camera;
    int m_width, m_height, m_depth;
    RenderTextureFormat m_format;
    FilterMode m_filter;
    bool m_pooled = false;
    void uncount();
    std::weak_ptr<RenderWorld::Counts> m_counts; // set while counted as an own texture
    uint32_t m_generation = 0;
    std::vector<Color> m_pixels;
    friend class CommandBuffer;
    KeptMark m_kept;
};

// A reference to a render texture taken at one hand-out.
struct TextureRef
{
    std::shared_ptr<RenderTexture> texture;
    uint32_t generation = 0;

    TextureRef() = default;
    // A reference to a texture's current hand-out (textures made directly never change).
    explicit TextureRef(std::shared_ptr<RenderTexture> t)
        : texture(std::move(t)), generation(texture ? texture->generation() : 0)
    {
    }
    // The texture, or null when the reference is empty, stale or the texture destroyed.
    RenderTexture* get() const
    {
        return texture && texture->IsAlive() && texture->generation() == generation
            ? texture.get()
            : nullptr;
    }
    bool stale() const { return texture && !get(); }
    explicit operator bool() const { return get() != nullptr; }
};

} // namespace engine
