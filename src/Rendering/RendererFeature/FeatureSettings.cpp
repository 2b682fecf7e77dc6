/*
 * Turns authored JSON values into typed feature settings. Plain values go straight to the engine's
 * readers, while a material is built here from the shader name it is authored with.
 */
#include "Rendering/RendererFeature/FeatureSettings.h"

#include <limits>
#include <stdexcept>

#include "engine/SceneSettings.h"
#include "render/Material.h"
#include "render/Shader.h"

namespace tessary {

namespace {

const nlohmann::ordered_json* Find(const nlohmann::ordered_json& s, const char* key)
{
    return engine::FindSetting(s, key);
}

// Callers go on as if the value were good after this line, so engine::BadSetting has to throw;
// returning from a [[noreturn]] function is undefined behaviour.
[[noreturn]] void Wrong(const char* feature, const char* key, const char* expected)
{
    engine::BadSetting(feature, key, expected);
}

} // namespace

void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, int& out)
{
    // The qualifier matters here and in the overloads below: without it the call would pick this
    // same function and recurse.
    engine::ReadSetting(s, feature, key, out);
}

void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, uint32_t& out)
{
    engine::ReadSetting(s, feature, key, out);
}

void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, bool& out)
{
    engine::ReadSetting(s, feature, key, out);
}

void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, std::string& out)
{
    engine::ReadSetting(s, feature, key, out);
}

void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key,
    std::shared_ptr<engine::Material>& out)
{
    if (auto* v = Find(s, key))
    {
        // An explicit null clears the material, whereas a missing key leaves it alone.
        if (v->is_null())
        {
            out.reset();
            return;
        }
        // The order counts: on a const object, operator[] needs the key to exist, so contains
        // comes first.
        if (!v->is_object() || !v->contains("shader") || !(*v)["shader"].is_string())
            Wrong(feature, key, "{\"shader\": \"<name>\"}");
        const std::string name = (*v)["shader"].get<std::string>();
        auto shader = engine::Shader::Find(name);
        if (!shader)
            throw std::invalid_argument(std::string(feature) + " setting '" + key +
                "': no shader named '" + name + "'");
        // Each read makes its own material, so two features naming one shader do not share
        // properties.
        out = std::make_shared<engine::Material>(shader);
    }
}

} // namespace tessary
