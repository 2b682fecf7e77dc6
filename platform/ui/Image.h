#pragma once
// The canvas UI image component, headless: it holds the sprite (a texture) and the tint that a
// renderer would draw. Scenes author it as type "Image" with an optional "color" {r, g, b, a}.
// Main thread only.
#include <memory>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

class Texture2D;

class Image : public Component
{
public:
    // The texture shown; null shows the plain tint.
    const std::shared_ptr<Texture2D>& sprite() const { return m_sprite; }
    void set_sprite(std::shared_ptr<Texture2D> sprite);

    Color color{1, 1, 1, 1};

    // Counts the redraws that a change of the sprite requests.
    int rebuildRequests() const { return m_rebuildRequests; }

    // Registers the scene component type "Image".
    static void RegisterType();

private:
    std::shared_ptr<Texture2D> m_sprite;
    int m_rebuildRequests = 0;
};

} // namespace engine
