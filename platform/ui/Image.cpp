#include "ui/Image.h"

#include "engine/ClassRegistry.h"

namespace engine {

void Image::set_sprite(std::shared_ptr<Texture2D> sprite)
{
    if (sprite == m_sprite)
        return;
    m_sprite = std::move(sprite);
    ++m_rebuildRequests;
}

void Image::RegisterType()
{
    ComponentType type;
    type.name = "Image";
    type.create = [] { return std::make_shared<Image>(); };
    type.applySettings = [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver&) {
        auto& image = static_cast<Image&>(c);
        if (!s.is_object())
            return;
        if (auto it = s.find("color"); it != s.end() && it->is_object())
            image.color = {it->value("r", 1.0f), it->value("g", 1.0f), it->value("b", 1.0f),
                it->value("a", 1.0f)};
    };
    ClassRegistry::Register(std::move(type));
}

} // namespace engine
