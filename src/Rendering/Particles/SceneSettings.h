#pragma once
// Reading the particle controllers' scene settings: a missing key keeps the field, a value of
// the wrong kind raises std::invalid_argument naming the component and the key.
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace tessary::particle_settings {

template <class T>
void Read(const char* type, const nlohmann::ordered_json& s, const char* key, T& out)
{
    auto it = s.find(key);
    if (it == s.end())
        return;
    const bool ok = std::is_same_v<T, bool> ? it->is_boolean() : it->is_number();
    if (!ok)
        throw std::invalid_argument(std::string(type) + " setting \"" + key + "\": " +
                                    (std::is_same_v<T, bool> ? "a boolean" : "a number") +
                                    " is expected");
    out = it->get<T>();
}

} // namespace tessary::particle_settings
