#pragma once
// Texture sizes of the UI blur passes, and the refusal of down-sampling values that give
// none: at or below 0, not a number, or a side above the texture limit. A refused value is
// warned about once per distinct value (per pass).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "render/RenderTexture.h"

namespace tessary {

class UIBlurSizes
{
public:
    // ceiling(side / downSample) in float; false when the result is not a usable side.
    static bool Reduce(int side, float downSample, int& out)
    {
        float v = std::ceil(float(side) / downSample);
        if (!(v >= 1.0f) || v > float(engine::kMaxTextureSize))
            return false;
        out = int(v);
        return true;
    }

    static bool Usable(float downSample) { return downSample > 0.0f; } // false for NaN too

    // Logs the refusal once per distinct value.
    void Refuse(const char* pass, float downSample)
    {
        uint32_t bits;
        std::memcpy(&bits, &downSample, sizeof bits);
        for (uint32_t b : m_warned)
            if (b == bits)
                return;
        m_warned.push_back(bits);
        engine::Debug::LogWarning(std::string(pass) + ": blurDownSample " +
            std::to_string(downSample) + " gives no usable texture size; nothing is drawn");
    }

private:
    std::vector<uint32_t> m_warned;
};

} // namespace tessary

namespace engine {
class Material;
}

namespace tessary {

// Reads "renderPassEvent" (an integer) and "blurMat" ({"shader": "<name>"}, a new material
// of that shader) from a feature's authored settings.
void ReadBlurFeatureSettings(const nlohmann::ordered_json& s, const char* feature,
    int& renderPassEvent, std::shared_ptr<engine::Material>& blurMat);

} // namespace tessary
