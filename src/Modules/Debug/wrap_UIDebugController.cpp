// Script face of the frame-rate overlay, Native.UIDebugController (the static `instance` and
// `cacheFPS`, ExportFPS), also the scene component type "UIDebugController" with the
// settings "strict", "frameRange" and the texts "textFPS", "textAverageFPS", "textMinFPS",
// "textMaxFPS" ({"$ref": id} of an object carrying a MeshText).
#include <stdexcept>

#include "Modules/Debug/UIDebugController.h"
#include "engine/ClassRegistry.h"
#include "lua/Lua.h"

namespace {

using tessary::UIDebugController;

// Applies only the settings that are present; the others keep the component's defaults. A "strict"
// that is not a boolean is ignored, whereas a wrong "frameRange" throws.
void ReadSettings(UIDebugController& d, const nlohmann::ordered_json& s,
    const engine::SceneRefResolver& resolve)
{
    if (!s.is_object())
        return;
    if (auto it = s.find("strict"); it != s.end() && it->is_boolean())
        d.strict = it->get<bool>();
    if (auto it = s.find("frameRange"); it != s.end())
    {
        // A JSON number written as 60.0 is a float and is rejected; 60 is accepted.
        if (!it->is_number_integer())
            throw std::invalid_argument("UIDebugController setting \"frameRange\": an integer is expected");
        d.frameRange = it->get<int>();
    }
    // A missing key, an empty resolver or a reference that resolves to nothing leaves the text as
    // it was. The overlay tests each text before writing, so any of them may stay unset.
    auto text = [&](const char* key, std::shared_ptr<engine::MeshText>& out) {
        if (auto it = s.find(key); it != s.end() && resolve)
            if (auto go = resolve(*it))
                out = go->GetComponent<engine::MeshText>();
    };
    text("textFPS", d.textFPS);
    text("textAverageFPS", d.textAverageFPS);
    text("textMinFPS", d.textMinFPS);
    text("textMaxFPS", d.textMaxFPS);
}

// The lambda runs while this constant is initialised, which registers the type without a call from
// elsewhere; the bool exists only to trigger it.
[[maybe_unused]] const bool kUIDebugControllerTypeRegistered = [] {
    engine::ComponentType type;
    type.name = "UIDebugController";
    type.create = [] { return std::make_shared<UIDebugController>(); };
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver& resolve) {
        // The cast is unchecked, so the component passed in must be one made by the create
        // function above.
        ReadSettings(static_cast<UIDebugController&>(c), s, resolve);
    };
    engine::ClassRegistry::Register(std::move(type));
    return true;
}();

} // namespace

LUA_BINDINGS(UIDebugController)
{
    // `instance` has no setter and is read-only to scripts. Writing `cacheFPS` goes through
    // set_cacheFPS, so assigning true again also empties the history. A new `frameRange` takes
    // effect only when Start sizes the ring.
    lua::Class<UIDebugController, engine::Component>(L, "Native.UIDebugController")
        .StaticProperty("instance", &UIDebugController::instance)
        .StaticProperty("cacheFPS", &UIDebugController::cacheFPS, &UIDebugController::set_cacheFPS)
        .Method("ExportFPS", &UIDebugController::ExportFPS)
        .Field("strict", &UIDebugController::strict)
        .Field("frameRange", &UIDebugController::frameRange)
        .Field("textFPS", &UIDebugController::textFPS)
        .Field("textAverageFPS", &UIDebugController::textAverageFPS)
        .Field("textMinFPS", &UIDebugController::textMinFPS)
        .Field("textMaxFPS", &UIDebugController::textMaxFPS);
}
