// The mesh-text component for the scripts and the scenes: Engine.MeshText (also the scene
// component type "MeshText", with the setting "text").
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "lua/Lua.h"
#include "ui/MeshText.h"

namespace {

[[maybe_unused]] const bool kMeshTextTypeRegistered = [] {
    engine::ComponentType type;
    type.name = "MeshText";
    type.create = [] { return std::make_shared<engine::MeshText>(); };
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver&) {
        if (!s.is_object())
            return;
        if (auto it = s.find("text"); it != s.end())
        {
            if (!it->is_string())
                throw std::invalid_argument("mesh-text setting \"text\": a string is expected");
            static_cast<engine::MeshText&>(c).set_text(it->get<std::string>());
        }
    };
    engine::ClassRegistry::Register(std::move(type));
    return true;
}();

} // namespace

LUA_BINDINGS(MeshText)
{
    using engine::MeshText;
    lua::Class<MeshText, engine::Component>(L, "Engine.MeshText")
        .Property("text", [](const MeshText& m) { return m.text(); }, &MeshText::set_text);
}
