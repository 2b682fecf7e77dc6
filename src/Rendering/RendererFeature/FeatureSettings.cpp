#include "Rendering/RendererFeature/FeatureSettings.h"

#include <limits>
#include <stdexcept>

#include "render/Material.h"
#include "render/Shader.h"

namespace tessary {

namespace {

const nlohmann::ordered_json* Find(const nlohmann::ordered_json& s, const char* key)
{
    if (!s.is_object())
        return nullptr;
    auto it = s.find(key);
    return it == s.end() ? nullptr : &*it;
}

[[noreturn]] void Wrong(const char* feature, const char* key, const char* expected)
{
    throw std::invalid_argument(std::string(feature) + " setting '" + key + "': " + expected +
        " is expected");
}

} // namespace

void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, int& out)
{
    if (auto* v = Find(s, key))
    {
        if (!v->is_number_integer())
            Wrong(feature, key, "an integer");
        const auto n = v->get<int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            Wrong(feature, key, "a 32-bit integer");
        out = int(n);
    }
}

void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, uint32_t& out)
{
    if (auto* v = Find(s, key))
    {
        if (!v->is_number_integer())
            Wrong(feature, key, "an integer");
        const auto n = v->get<int64_t>();
        // A mask of all layers is often written as -1.
        if (n < std::numeric_limits<int32_t>::min() || n > int64_t(std::numeric_limits<uint32_t>::max()))
            Wrong(feature, key, "a 32-bit mask");
        out = uint32_t(n);
    }
}

void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, bool& out)
{
    if (auto* v = Find(s, key))
    {
        if (!v->is_boolean())
            Wrong(feature, key, "true or false");
        out = v->get<bool>();
    }
}

void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key, std::string& out)
{
    if (auto* v = Find(s, key))
    {
        if (!v->is_string())
            Wrong(feature, key, "a text");
        out = v->get<std::string>();
    }
}

void ReadSetting(const nlohmann::ordered_json& s, const char* feature, const char* key,
    std::shared_ptr<engine::Material>& out)
{
    if (auto* v = Find(s, key))
    {
        if (v->is_null())
        {
            out.reset();
            return;
        }
        if (!v->is_object() || !v->contains("shader") || !(*v)["shader"].is_string())
            Wrong(feature, key, "{\"shader\": \"<name>\"}");
        const std::string name = (*v)["shader"].get<std::string>();
        auto shader = engine::Shader::Find(name);
        if (!shader)
            throw std::invalid_argument(std::string(feature) + " setting '" + key +
                "': no shader named '" + name + "'");
        out = std::make_shared<engine::Material>(shader);
    }
}

} // namespace tessary
