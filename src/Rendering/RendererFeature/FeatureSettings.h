#pragma once
// Reading the authored settings of renderer features from a camera's scene settings.
// Each reader leaves the value as it is when the key is missing and raises
// std::invalid_argument naming the feature and the key when it has the wrong kind.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Material;
}

namespace tessary {

void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, int& out);
void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, uint32_t& out);
void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, bool& out);
void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, std::string& out);
// {"shader": "<name>"}: a new material of that shader (an unknown shader raises).
void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key,
    std::shared_ptr<engine::Material>& out);

// An integer divisor as the passes use it: below 1 counts as 1.
inline int UsableDivisor(int divisor) { return divisor < 1 ? 1 : divisor; }
// side / divisor rounded down, at least 1.
inline int ReducedSide(int side, int divisor)
{
    const int v = side / UsableDivisor(divisor);
    return v < 1 ? 1 : v;
}

} // namespace tessary
