#pragma once
// CPU pixels: sampling a render texture, and writing one as a PNG file.
//
// Sampling reads at texel centres with clamped edges, point or bilinear (trilinear samples
// as bilinear). An unwritten texture reads as transparent black.
#include <filesystem>
#include <vector>

#include "engine/Math.h"
#include "render/RenderTexture.h"

namespace engine {

class Sampler
{
public:
    // Samples `texture`; `pixels` (optional) replaces its pixel buffer, e.g. a copy of a
    // blit's own source taken before the blit wrote to it.
    explicit Sampler(const RenderTexture& texture, const std::vector<Color>* pixels = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    FilterMode filter() const { return m_filter; }
    // The texel at (x, y), clamped to the edges.
    Color Texel(int x, int y) const;
    // At texture coordinates (0..1, row 0 at the bottom), with the texture's filter.
    Color Sample(float u, float v) const;

private:
    const std::vector<Color>* m_pixels;
    int m_width, m_height;
    FilterMode m_filter;
};

// Writes the texture as an 8-bit RGBA PNG (top row first); false when the file cannot be
// written. An unwritten texture writes transparent black.
bool WritePng(const RenderTexture& texture, const std::filesystem::path& path);

} // namespace engine
