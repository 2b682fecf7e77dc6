#pragma once
// The blur that both backdrop layers run in the camera's image hook, with the shader
// "Tessary/BackBlur": pass 0 downsamples, passes 1 and 2 are the two halves of one Gaussian
// iteration; "_DownSampleValue" spaces the samples.
//
// s = 1 / 2^downSampleNum with the power taken on 32-bit integers (the shift count modulo
// 32, so 2^31 wraps negative); the working size is the source's shifted right by the same
// count, at least 1 x 1. B (w x h, no depth, `format`) gets the downsampled source; each
// iteration i (none when `iterations` <= 0) sets "_DownSampleValue" = s * spread + i, draws
// B into a new temporary T with pass 1, releases B, takes a new B and draws T into it with
// pass 2, releases T. B is copied to the destination and returned still held.
// Main thread only.
#include <memory>

#include "render/RenderTexture.h"

namespace engine {
class Material;
}

namespace tessary {

struct BackBlurSettings
{
    int downSampleNum = 0;
    float spread = 0;
    int iterations = 0;
    engine::RenderTextureFormat format = engine::RenderTextureFormat::DefaultHDR;
    bool bilinearBuffer = false; // the first B's filter set to bilinear
};

engine::TextureRef RunBackBlur(engine::RenderTexture& source, engine::RenderTexture& destination,
    const std::shared_ptr<engine::Material>& material, const BackBlurSettings& settings);

// The working side for a source side and a downsampling count (at least 1).
int BackBlurSide(int side, int downSampleNum);
// 1 / 2^downSampleNum as the integer power gives it.
float BackBlurScale(int downSampleNum);

} // namespace tessary
