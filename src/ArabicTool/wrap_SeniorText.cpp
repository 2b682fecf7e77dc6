// Native.SeniorText, the right-to-left text component, for the scripts and the scenes (scene
// component type "SeniorText", with the settings of "Text"). Its text property is the one of
// Engine.Text, which reaches this component's processing.
#include <optional>
#include <string>

#include "ArabicTool/SeniorText.h"
#include "engine/ClassRegistry.h"
#include "lua/Lua.h"
#include "ui/wrap_Text.h"

namespace {

using tessary::SeniorText;
using NullableText = std::optional<std::u16string>; // nil counts as ""

// Scene files and AddComponent("SeniorText") find the type from the start of the program.
// An authored text is shown unprocessed until the first assignment.
[[maybe_unused]] const bool kSeniorTextTypeRegistered = [] {
    engine::ComponentType type;
    type.name = "SeniorText";
    type.baseName = "Text";
    type.create = [] { return std::make_shared<SeniorText>(); };
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver&) {
        engine::ApplyTextSettings(static_cast<SeniorText&>(c), s);
    };
    engine::ClassRegistry::Register(std::move(type));
    return true;
}();

} // namespace

LUA_BINDINGS(SeniorText)
{
    lua::Class<SeniorText, engine::Text>(L, "Native.SeniorText")
        // A width or height left out (or not positive) lays out at the component's rectangle.
        .Method(
            "SetText",
            [](SeniorText& self, NullableText str, float width, float height) {
                self.SetText(str.value_or(u""), width, height);
            },
            lua::Defaults(0.0f, 0.0f))
        .Method(
            "SetArabText",
            [](SeniorText& self, NullableText str, float width, float height) {
                self.SetArabText(str.value_or(u""), width, height);
            },
            lua::Defaults(0.0f, 0.0f))
        .Method("SetRawText",
            [](SeniorText& self, NullableText str) { self.SetRawText(str.value_or(u"")); })
        .Method("GetOrignalText", &SeniorText::GetOrignalText);
}
