/*
 * Each reader copies one setting from a JSON object into the caller's variable and leaves that
 * variable, and so its default, alone when the key is missing.
 */
#pragma once
// Readers of authored component settings shared by the tween-sequence components.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

namespace tessary::settings {

using Json = nlohmann::ordered_json;

template <class T>
void Read(const Json& s, const char* key, T& out)
{
    // An explicit null counts as missing; a value that cannot be converted to T throws.
    if (auto it = s.find(key); it != s.end() && !it->is_null())
        out = it->get<T>();
}

inline void ReadVector3(const Json& s, const char* key, engine::Vector3& out)
{
    // A part left out becomes 0, not its old value: an object with only x = 2 gives (2, 0, 0).
    if (auto it = s.find(key); it != s.end() && it->is_object())
        out = {it->value("x", 0.0f), it->value("y", 0.0f), it->value("z", 0.0f)};
}

inline void ReadVector4(const Json& s, const char* key, engine::Vector4& out)
{
    if (auto it = s.find(key); it != s.end() && it->is_object())
        out = {it->value("x", 0.0f), it->value("y", 0.0f), it->value("z", 0.0f), it->value("w", 0.0f)};
}

inline void ReadColor(const Json& s, const char* key, engine::Color& out)
{
    if (auto it = s.find(key); it != s.end() && it->is_object())
        out = {it->value("r", 0.0f), it->value("g", 0.0f), it->value("b", 0.0f), it->value("a", 0.0f)};
}

} // namespace tessary::settings
