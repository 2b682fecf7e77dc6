#pragma once
// The scene face of the canvas text component, shared with the components derived from it.
#include <nlohmann/json.hpp>

#include "ui/Text.h"

namespace engine {

// Applies the authored settings of a text component, all optional: "text", "fontSize",
// "fontStyle", "lineSpacing", "supportRichText", "alignment", "horizontalOverflow",
// "verticalOverflow" (enum names or numbers) and "rectSize" {x, y}. The text is stored as
// authored, without the processing a derived component's text property does. Throws
// std::invalid_argument for a setting it cannot read (the scene loader logs it).
void ApplyTextSettings(Text& text, const nlohmann::ordered_json& settings);

} // namespace engine
