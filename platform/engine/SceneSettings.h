#pragma once
// Typed reads of authored scene settings. A missing key leaves the value as it is; a value of
// the wrong kind raises std::invalid_argument "<owner> setting '<key>': <what> is expected",
// so a scene with a typo fails to load instead of silently keeping a default.
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace engine {

[[noreturn]] inline void BadSetting(std::string_view owner, std::string_view key, std::string_view expected)
{
    throw std::invalid_argument(std::string(owner) + " setting '" + std::string(key) + "': " +
        std::string(expected) + " is expected");
}

// The value under `key`, or null when `s` is no object or lacks it.
inline const nlohmann::ordered_json* FindSetting(const nlohmann::ordered_json& s, std::string_view key)
{
    if (!s.is_object())
        return nullptr;
    auto it = s.find(key);
    return it == s.end() ? nullptr : &*it;
}

// bool, text, floating point (finite numbers), 32-bit signed integers, and unsigned 32-bit
// masks (which may be written as -1 and other negative 32-bit values).
template <class T>
void ReadSetting(const nlohmann::ordered_json& s, std::string_view owner, std::string_view key, T& out)
{
    const auto* v = FindSetting(s, key);
    if (!v)
        return;
    if constexpr (std::is_same_v<T, bool>)
    {
        if (!v->is_boolean())
            BadSetting(owner, key, "true or false");
        out = v->get<bool>();
    }
    else if constexpr (std::is_same_v<T, std::string>)
    {
        if (!v->is_string())
            BadSetting(owner, key, "a text");
        out = v->get<std::string>();
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        if (!v->is_number() || !std::isfinite(v->get<double>()))
            BadSetting(owner, key, "a number");
        out = v->get<T>();
    }
    else if constexpr (std::is_same_v<T, uint32_t>)
    {
        if (!v->is_number_integer())
            BadSetting(owner, key, "an integer");
        const auto n = v->get<int64_t>();
        if (n < std::numeric_limits<int32_t>::min() || n > int64_t(std::numeric_limits<uint32_t>::max()))
            BadSetting(owner, key, "a 32-bit mask");
        out = uint32_t(n);
    }
    else
    {
        static_assert(std::is_same_v<T, int>, "unsupported setting type");
        if (!v->is_number_integer())
            BadSetting(owner, key, "an integer");
        const auto n = v->get<int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            BadSetting(owner, key, "a 32-bit integer");
        out = int(n);
    }
}

} // namespace engine
