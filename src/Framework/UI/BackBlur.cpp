#include "Framework/UI/BackBlur.h"

#include <algorithm>
#include <cstdint>

#include "render/Graphics.h"
#include "render/Material.h"
#include "render/Shader.h"

namespace tessary {

using namespace engine;

int BackBlurSide(int side, int downSampleNum)
{
    return std::max(1, side >> (unsigned(downSampleNum) & 31u));
}

float BackBlurScale(int downSampleNum)
{
    const int32_t power = int32_t(uint32_t(1) << (unsigned(downSampleNum) & 31u));
    return 1.0f / float(power);
}

TextureRef RunBackBlur(RenderTexture& source, RenderTexture& destination, const std::shared_ptr<Material>& material,
    const BackBlurSettings& settings)
{
    static const int kDownSampleValue = Shader::PropertyToID("_DownSampleValue");
    const float s = BackBlurScale(settings.downSampleNum);
    material->SetFloat(kDownSampleValue, s * settings.spread);
    source.set_filterMode(FilterMode::Bilinear);
    const int w = BackBlurSide(source.width(), settings.downSampleNum);
    const int h = BackBlurSide(source.height(), settings.downSampleNum);

    TextureRef b = RenderTexture::GetTemporary(w, h, 0, settings.format);
    if (settings.bilinearBuffer)
        b.get()->set_filterMode(FilterMode::Bilinear);
    Graphics::Blit(&source, b.get(), material, 0);
    for (int i = 0; i < settings.iterations; ++i)
    {
        material->SetFloat(kDownSampleValue, s * settings.spread + float(i));
        TextureRef t = RenderTexture::GetTemporary(w, h, 0, settings.format);
        Graphics::Blit(b.get(), t.get(), material, 1);
        RenderTexture::ReleaseTemporary(b);
        b = RenderTexture::GetTemporary(w, h, 0, settings.format);
        Graphics::Blit(t.get(), b.get(), material, 2);
        RenderTexture::ReleaseTemporary(t);
    }
    Graphics::Blit(b.get(), &destination);
    return b;
}

} // namespace tessary
