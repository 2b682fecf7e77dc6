/*
 * Starts each camera frame's pass queue, builds renderer assets from JSON and keeps a registry of
 * feature types by name. FromSettings looks each named type up in the registry, makes a feature,
 * applies its settings and hands it to AddFeature, which creates and stores it. A type must
 * therefore be registered before settings that name it are read.
 */
#include "render/RenderPass.h"

#include <map>
#include <stdexcept>

namespace engine {

namespace {

std::map<std::string, RendererFeatureType, std::less<>>& FeatureTypes()
{
    // Built on the first call, so a registration made during static initialisation finds the map
    // ready.
    static std::map<std::string, RendererFeatureType, std::less<>> types;
    return types;
}

} // namespace

void ScriptableRenderer::EnqueuePass(std::shared_ptr<RenderPass> pass)
{
    if (pass)
        m_queue.push_back(std::move(pass));
}

void ScriptableRenderer::Begin(std::shared_ptr<RenderTexture> colorTexture)
{
    m_queue.clear();
    // The handle is rebuilt only when the texture object changes, so passes see the same handle
    // across frames until, say, a resize brings a new texture.
    if (!m_colorHandle || m_colorTexture != colorTexture)
    {
        m_colorTexture = colorTexture;
        RenderTargetIdentifier id = RenderTargetIdentifier::CameraTarget();
        id.texture = TextureRef(std::move(colorTexture));
        m_colorHandle = std::make_shared<RTHandle>(std::move(id));
    }
}

void RendererAsset::AddFeature(std::shared_ptr<RendererFeature> feature)
{
    if (!feature)
        throw std::invalid_argument("a renderer feature is needed");
    // Runs before the push, so a feature whose Create throws is not listed.
    feature->Create();
    m_features.push_back(std::move(feature));
}

std::shared_ptr<RendererAsset> RendererAsset::FromSettings(const nlohmann::ordered_json& settings)
{
    auto asset = std::make_shared<RendererAsset>();
    if (!settings.is_object())
        throw std::invalid_argument("renderer settings: an object {\"features\": [...]} is expected");
    auto it = settings.find("features");
    if (it == settings.end())
        return asset;
    if (!it->is_array())
        throw std::invalid_argument("renderer settings: \"features\" must be an array");
    for (const auto& f : *it)
    {
        if (!f.is_object() || !f.contains("type") || !f["type"].is_string())
            throw std::invalid_argument("renderer feature: an object with a \"type\" name is expected");
        const std::string name = f["type"].get<std::string>();
        const RendererFeatureType* type = RendererFeatureRegistry::Find(name);
        if (!type)
            throw std::invalid_argument("no renderer feature type named '" + name + "'");
        auto feature = type->create();
        if (type->applySettings)
            type->applySettings(*feature, f);
        asset->AddFeature(std::move(feature));
    }
    return asset;
}

void RendererFeatureRegistry::Register(RendererFeatureType type)
{
    auto name = type.name;
    FeatureTypes()[name] = std::move(type);
}

const RendererFeatureType* RendererFeatureRegistry::Find(const std::string& name)
{
    auto& types = FeatureTypes();
    auto it = types.find(name);
    // Map nodes stay put, so the pointer survives later registrations; registering the same name
    // again changes what it points to.
    return it == types.end() ? nullptr : &it->second;
}

} // namespace engine
