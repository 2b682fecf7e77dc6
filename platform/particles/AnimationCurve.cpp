/*
 * Builds keyframe curves and evaluates them. The constructor, set_keys and FromSettings all fill a
 * curve through AddKey, which keeps m_keys sorted with finite, strictly rising times. Evaluate
 * depends on that order for its binary search and for a key spacing that is never zero.
 * FromSettings checks the shape of the JSON as it reads and raises at the first fault, so no
 * half-read curve is returned.
 */
#include "particles/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys)
{
    set_keys(std::move(keys));
}

void AnimationCurve::set_keys(std::vector<Keyframe> keys)
{
    // The old keys go first, so if a key's time is not finite, the exception leaves only the keys
    // added before it.
    m_keys.clear();
    for (const Keyframe& k : keys)
        AddKey(k);
}

int AnimationCurve::AddKey(Keyframe key)
{
    // A NaN compares false with everything and would break the sorted order the searches need.
    if (!std::isfinite(key.time))
        throw std::invalid_argument("AnimationCurve.AddKey: the key's time is not a finite number");
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key.time,
        [](const Keyframe& k, float t) { return k.time < t; });
    if (it != m_keys.end() && it->time == key.time)
        *it = key;
    else
        it = m_keys.insert(it, key);
    return int(it - m_keys.begin());
}

void AnimationCurve::RemoveKey(int index)
{
    if (index < 0 || index >= length())
        throw std::out_of_range("AnimationCurve.RemoveKey: index " + std::to_string(index) +
                                " outside 0.." + std::to_string(length() - 1));
    m_keys.erase(m_keys.begin() + index);
}

float AnimationCurve::Evaluate(float time) const
{
    if (m_keys.empty())
        return 0.0f;
    if (!(time > m_keys.front().time)) // also a NaN time: held at the first key
        return m_keys.front().value;
    if (time >= m_keys.back().time)
        return m_keys.back().value;
    // The returns above leave a time strictly between the first and last key, so hi is neither
    // begin nor end and hi - 1 is valid.
    auto hi = std::upper_bound(m_keys.begin(), m_keys.end(), time,
        [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *hi;
    const Keyframe& k0 = *(hi - 1);
    const float dt = k1.time - k0.time;
    // s runs from 0 to 1 between the keys. With flat tangents, values 0 at time 0 and 10 at time
    // 2, time 0.5 gives s = 0.25, h01 = 0.15625 and a result of 1.5625.
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // An infinite tangent holds the value (a step).
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent))
        return k0.value;
    // Tangents are slopes per unit of time, so dt scales them to the 0..1 span.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

namespace {

[[noreturn]] void Bad(const std::string& what)
{
    throw std::invalid_argument("animation curve: " + what);
}

float Number(const nlohmann::ordered_json& k, const char* key, bool required)
{
    auto it = k.find(key);
    if (it == k.end())
    {
        if (required)
            Bad(std::string("a key lacks '") + key + "'");
        // Only the tangents are optional; a missing one reads as flat.
        return 0.0f;
    }
    if (!it->is_number())
        Bad(std::string("'") + key + "' is not a number");
    return it->get<float>();
}

} // namespace

AnimationCurve AnimationCurve::FromSettings(const nlohmann::ordered_json& s)
{
    const nlohmann::ordered_json* keys = &s;
    if (s.is_object())
    {
        auto it = s.find("keys");
        if (it == s.end())
            Bad("an object needs \"keys\"");
        keys = &*it;
    }
    if (!keys->is_array())
        Bad("the keys are not an array");
    AnimationCurve c;
    for (const auto& k : *keys)
    {
        if (!k.is_object())
            Bad("a key is not an object");
        c.AddKey(Keyframe{Number(k, "time", true), Number(k, "value", true),
            Number(k, "inTangent", false), Number(k, "outTangent", false)});
    }
    return c;
}

} // namespace engine
