#include "render/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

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
    return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

} // namespace

RenderTexture::RenderTexture(int width, int height, int depthBufferBits, RenderTextureFormat format,
    FilterMode filter)
    : m_width(width), m_height(height), m_depth(depthBufferBits), m_format(format), m_filter(filter)
{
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
