/*
 * Reads a render texture's float colours on the CPU, one lookup at a time through a sampler or all
 * at once into a PNG. A Sampler takes the size and filter when built but only points at the
 * pixels, so the buffer must outlive it and hold width times height colours or be empty. Sample
 * turns coordinates into texel indices and leaves the edges to Texel.
 */
#include "render/Pixels.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

Sampler::Sampler(const RenderTexture& texture, const std::vector<Color>* pixels)
    : m_pixels(pixels ? pixels : &texture.pixels()), m_width(texture.width()),
      m_height(texture.height()), m_filter(texture.filterMode())
{
}

Color Sampler::Texel(int x, int y) const
{
    if (m_pixels->empty())
        return {0, 0, 0, 0};
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    return (*m_pixels)[size_t(y) * size_t(m_width) + size_t(x)];
}

Color Sampler::Sample(float u, float v) const
{
    if (m_pixels->empty())
        return {0, 0, 0, 0};
    if (m_filter == FilterMode::Point)
        return Texel(int(std::floor(u * float(m_width))), int(std::floor(v * float(m_height))));
    // Texel centres lie at half steps, hence the 0.5. With width 4, u = 0.5 gives fx = 1.5, an
    // equal mix of texels 1 and 2; u = 0 gives -0.5, where both neighbours clamp to texel 0.
    float fx = u * float(m_width) - 0.5f, fy = v * float(m_height) - 0.5f;
    float x0f = std::floor(fx), y0f = std::floor(fy);
    float tx = fx - x0f, ty = fy - y0f;
    int x0 = int(x0f), y0 = int(y0f);
    Color a = Texel(x0, y0), b = Texel(x0 + 1, y0), c = Texel(x0, y0 + 1), d = Texel(x0 + 1, y0 + 1);
    auto mix = [](float p, float q, float t) { return p + (q - p) * t; };
    auto row = [&](Color l, Color r) {
        return Color{mix(l.r, r.r, tx), mix(l.g, r.g, tx), mix(l.b, r.b, tx), mix(l.a, r.a, tx)};
    };
    Color bottom = row(a, b), top = row(c, d);
    return {mix(bottom.r, top.r, ty), mix(bottom.g, top.g, ty), mix(bottom.b, top.b, ty),
        mix(bottom.a, top.a, ty)};
}

bool WritePng(const RenderTexture& texture, const std::filesystem::path& path)
{
    const int w = texture.width(), h = texture.height();
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
    const auto& px = texture.pixels();
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    if (!px.empty())
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const Color& c = px[size_t(y) * size_t(w) + size_t(x)];
                // Row 0 is the bottom but PNG stores the top first, so y = 0 lands in row h - 1.
                uint8_t* out = &rgba[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
                out[0] = byte(c.r);
                out[1] = byte(c.g);
                out[2] = byte(c.b);
                out[3] = byte(c.a);
            }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are tightly packed.
    const bool ok = png_image_write_to_file(&image, path.string().c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

} // namespace engine
