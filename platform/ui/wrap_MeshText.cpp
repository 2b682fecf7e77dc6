// The mesh-text component for the scripts and the scenes: Engine.MeshText (also the scene
// component type "MeshText", with the settings "text", "fontSize", "lineSpacing",
// "alignment" (0-8) and "wordWrapping") and its links, Engine.MeshTextLink (copies).
#include <cmath>
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "lua/Lua.h"
#include "render/Camera.h"
#include "ui/MeshText.h"

namespace {

// Adds the component type to the registry while the program's static objects are being set up,
// then exposes the same class to Lua. A scene goes through applySettings: the settings are
// optional, are checked one after another and reach the component through its setters, and a bad
// one throws. Values set before the throw stay set. Scripts reach the same setters through the
// properties bound below.
[[maybe_unused]] const bool kMeshTextTypeRegistered = [] {
    engine::ComponentType type;
    type.name = "MeshText";
    type.create = [] { return std::make_shared<engine::MeshText>(); };
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver&) {
        if (!s.is_object())
            return;
        // The cast is unchecked. It relies on c being an object that create above made, or one
        // derived from that class.
        auto& m = static_cast<engine::MeshText&>(c);
        if (auto it = s.find("text"); it != s.end())
        {
            if (!it->is_string())
                throw std::invalid_argument("mesh-text setting \"text\": a string is expected");
            m.set_text(it->get<std::string>());
        }
        if (auto it = s.find("fontSize"); it != s.end())
        {
            // Compared as int64_t before the narrowing to int: 4294967297 would wrap to 1 in 32
            // bits, but here it fails the 4096 limit. A size written as 12.0 is a JSON float and
            // is refused too.
            if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 4096)
                throw std::invalid_argument("mesh-text setting \"fontSize\": an integer 1-4096 is expected");
            m.set_fontSize(it->get<int>());
        }
        if (auto it = s.find("lineSpacing"); it != s.end())
        {
            // Integers pass as well as fractions, so 1 and 1.5 are both accepted.
            if (!it->is_number() || !std::isfinite(it->get<double>()))
                throw std::invalid_argument("mesh-text setting \"lineSpacing\": a finite number is expected");
            m.set_lineSpacing(it->get<float>());
        }
        if (auto it = s.find("alignment"); it != s.end())
        {
            // A cast to an enum checks nothing, so the range has to be settled before it.
            if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 8)
                throw std::invalid_argument("mesh-text setting \"alignment\": 0-8 is expected");
            m.set_alignment(static_cast<engine::TextAnchor>(it->get<int>()));
        }
        if (auto it = s.find("wordWrapping"); it != s.end())
        {
            if (!it->is_boolean())
                throw std::invalid_argument("mesh-text setting \"wordWrapping\": a boolean is expected");
            m.set_wordWrapping(it->get<bool>());
        }
    };
    engine::ClassRegistry::Register(std::move(type));
    return true;
}();

} // namespace

LUA_BINDINGS(MeshText)
{
    using engine::MeshText;
    using engine::MeshTextLink;
    lua::Class<MeshTextLink>(L, "Engine.MeshTextLink")
        .ReadOnlyField("id", &MeshTextLink::id)
        .ReadOnlyField("firstCharacter", &MeshTextLink::firstCharacter)
        .ReadOnlyField("length", &MeshTextLink::length)
        .ReadOnlyField("characterRects", &MeshTextLink::characterRects);
    lua::Class<MeshText, engine::MaskableGraphic>(L, "Engine.MeshText")
        .Property("text", [](const MeshText& m) { return m.text(); }, &MeshText::set_text)
        .Property("fontSize", &MeshText::fontSize, [](MeshText& m, int size) {
            // Scripts have a lower limit here and no upper one, unlike the scene setting.
            if (size < 1)
                throw std::invalid_argument("fontSize must be at least 1");
            m.set_fontSize(size);
        })
        .Property("lineSpacing", &MeshText::lineSpacing, &MeshText::set_lineSpacing)
        .Property("alignment", &MeshText::alignment, &MeshText::set_alignment)
        .Property("wordWrapping", &MeshText::wordWrapping, &MeshText::set_wordWrapping)
        .Property("drawnText", [](MeshText& m) { return m.drawnText(); })
        .Property("lineCount", &MeshText::lineCount)
        // Copies of the links, index 1 first in the list (FindIntersectingLink counts from 0).
        .Property("links", [](MeshText& m) { return m.links(); })
        // (x, y[, camera]) -> the link's index counted from 0, or -1.
        .Method("FindIntersectingLink", [](MeshText& m, float x, float y, engine::Camera* cam) {
            // The point gets z = 0. For a result of 2 the script finds the link at links[3].
            return m.FindIntersectingLink({x, y, 0}, cam);
        });
}
