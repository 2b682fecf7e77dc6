#pragma once
// The mesh-text component, headless: it holds the rich text a mesh-text renderer would lay
// out and draw. Scenes author it as type "MeshText" with "text". Main thread only.
#include <string>

#include "engine/GameObject.h"

namespace engine {

class MeshText : public Component
{
public:
    // The drawn text, UTF-8, rich-text tags included.
    const std::string& text() const { return m_text; }
    void set_text(std::string value) { m_text = std::move(value); }

private:
    std::string m_text;
};

} // namespace engine
