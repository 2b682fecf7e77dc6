#pragma once
// A curve of keys (time, value, in and out tangents), cubic Hermite between neighbouring
// keys, held at the first key's value before it and at the last key's value after it.
// An empty curve evaluates to 0. Keys are kept sorted by time; a key at the time of an
// existing one replaces it.
// Scenes author it as {"keys": [{"time", "value", "inTangent", "outTangent"}, ...]}
// or as a bare array of such keys (see FromSettings).
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct Keyframe
{
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve
{
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    float Evaluate(float time) const;
    // Returns the index the key landed at.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    void RemoveKey(int index); // out-of-range indices raise std::out_of_range
    int length() const { return int(m_keys.size()); }
    const std::vector<Keyframe>& keys() const { return m_keys; }
    void set_keys(std::vector<Keyframe> keys);

    // Raises std::invalid_argument naming the fault for a malformed setting.
    static AnimationCurve FromSettings(const nlohmann::ordered_json& s);

private:
    std::vector<Keyframe> m_keys;
};

} // namespace engine
