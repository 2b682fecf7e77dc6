#pragma once
// Scene component types of the UI layer: "LayoutRect", "Canvas", "CanvasScaler",
// "CanvasGroup", "CanvasRenderer", "Image", "RawImage", "RectMask2D", "EventSystem", "Button",
// "Toggle", "ScrollView", "StencilMask". Settings a reader cannot take raise std::invalid_argument (the scene loader
// logs it and the component keeps its defaults for the rest).
#include <nlohmann/json.hpp>

#include "engine/ClassRegistry.h"
#include "engine/Math.h"

namespace engine {

class Graphic;
class Selectable;

void RegisterUITypes();

namespace uisettings {

using Json = nlohmann::ordered_json;
// Optional typed readers: false when the key is absent; throw for a wrong type or a
// non-finite number.
bool Number(const Json& s, const char* key, float& out);
bool Integer(const Json& s, const char* key, int& out);
bool Boolean(const Json& s, const char* key, bool& out);
bool Vec2(const Json& s, const char* key, Vector2& out);
bool RectValue(const Json& s, const char* key, Rect& out);
bool ColorValue(const Json& s, const char* key, Color& out);
bool Name(const Json& s, const char* key, std::string& out);
// The readers of the types above, for types built on them elsewhere: a graphic's "color"
// and "raycastTarget"; a selectable's "interactable", "colors" and "targetGraphic".
void ReadGraphicSettings(Graphic& g, const Json& s);
void ReadSelectableSettings(Selectable& sel, const Json& s, const SceneRefResolver& resolve);

} // namespace uisettings

} // namespace engine
