/*
 * Applies authored JSON to a blur feature's event and material. Both keys are optional, and an
 * absent one leaves the caller's value as it was. A malformed value or an unknown shader throws
 * std::invalid_argument with the feature and setting named.
 */
#include "Rendering/RendererFeature/UIBlur/UIBlurSizes.h"

#include <stdexcept>

#include "render/Material.h"
#include "render/Shader.h"

namespace tessary {

void ReadBlurFeatureSettings(const nlohmann::ordered_json& s, const char* feature,
    int& renderPassEvent, std::shared_ptr<engine::Material>& blurMat)
{
    const std::string where = std::string(feature) + " setting ";
    if (auto it = s.find("renderPassEvent"); it != s.end())
    {
        if (!it->is_number_integer())
            throw std::invalid_argument(where + "'renderPassEvent': an integer is expected");
        renderPassEvent = it->get<int>();
    }
    if (auto it = s.find("blurMat"); it != s.end())
    {
        // The key must be known to exist before it is indexed, because operator[] on a const json
        // does not allow an absent one.
        if (!it->is_object() || !it->contains("shader") || !(*it)["shader"].is_string())
            throw std::invalid_argument(where + "'blurMat': {\"shader\": \"<name>\"} is expected");
        const std::string name = (*it)["shader"].get<std::string>();
        auto shader = engine::Shader::Find(name);
        if (!shader)
            throw std::invalid_argument(where + "'blurMat': no shader named '" + name + "'");
        blurMat = std::make_shared<engine::Material>(shader);
    }
}

} // namespace tessary
