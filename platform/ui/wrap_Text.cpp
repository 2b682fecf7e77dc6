// The canvas text layer for the scripts and the scenes: Engine.Text (also the scene component
// type "Text"), Engine.TextGenerator with its settings and line records, and the layout enums.
//
// Ownership: Text is a scene component (shared, owned by its game object); a TextGenerator
// made by a script and the settings that GetGenerationSettings returns are copies owned by
// Lua; the line records are plain tables {startCharIdx, height, topY}.
#include "ui/wrap_Text.h"

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/ClassRegistry.h"
#include "lua/Lua.h"
#include "render/Camera.h"
#include "ui/TextGenerator.h"

namespace lua {

// Carries text components between C++, scene settings and Lua. Line records cross the Lua boundary
// by value as tables. Scene settings are checked key by key and passed to the component's setters,
// so a bad key throws after the earlier ones have taken effect. The enum name lists feed both the
// scene settings and the Lua enum tables, so a name added there appears in both.
template <>
struct Stack<engine::UILineInfo>
{
    static constexpr bool kValue = true;
    // Leaves one new table on the stack. lua_setfield pops the value it stores, so the table is
    // back on top after each pair of calls.
    static int Push(lua_State* L, const engine::UILineInfo& v)
    {
        lua_createtable(L, 0, 3);
        lua_pushnumber(L, v.startCharIdx);
        lua_setfield(L, -2, "startCharIdx");
        lua_pushnumber(L, v.height);
        lua_setfield(L, -2, "height");
        lua_pushnumber(L, v.topY);
        lua_setfield(L, -2, "topY");
        return 1;
    }
    static engine::UILineInfo Check(lua_State* L, int idx)
    {
        if (!lua_istable(L, idx))
            detail::TypeError(L, idx, "table");
        // The copy puts the table at a known place. A negative idx would point at something else
        // once more values are pushed, whereas the copy is at -1, -2 and -3 for the three reads in
        // turn.
        lua_pushvalue(L, idx);
        engine::UILineInfo v;
        lua_getfield(L, -1, "startCharIdx");
        // A missing field reads as nil, which lua_tonumber turns into 0.
        v.startCharIdx = int(lua_tonumber(L, -1));
        lua_getfield(L, -2, "height");
        v.height = int(lua_tonumber(L, -1));
        lua_getfield(L, -3, "topY");
        v.topY = float(lua_tonumber(L, -1));
        // Three field values and the copy of the table.
        lua_pop(L, 4);
        return v;
    }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

} // namespace lua

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// The array behind such a list lives as long as the list, because the lists below are initialised
// directly from braces at namespace scope. Passing one by value copies a view of the array and not
// the entries.
template <class E>
using Names = std::initializer_list<std::pair<const char*, E>>;

// One list per enum, for the scripts' enum tables and the scenes' settings alike.
const Names<HorizontalWrapMode> kHorizontalWrapModes = {
    {"Wrap", HorizontalWrapMode::Wrap},
    {"Overflow", HorizontalWrapMode::Overflow},
};
const Names<VerticalWrapMode> kVerticalWrapModes = {
    {"Truncate", VerticalWrapMode::Truncate},
    {"Overflow", VerticalWrapMode::Overflow},
};
const Names<TextAnchor> kTextAnchors = {
    {"UpperLeft", TextAnchor::UpperLeft},
    {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},
    {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter},
    {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},
    {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight},
};
const Names<FontStyle> kFontStyles = {
    {"Normal", FontStyle::Normal},
    {"Bold", FontStyle::Bold},
    {"Italic", FontStyle::Italic},
    {"BoldAndItalic", FontStyle::BoldAndItalic},
};

// Being noreturn, it can end EnumSetting without a return value there. With "fontSize" and "a
// number is expected" the message reads: text setting "fontSize": a number is expected.
[[noreturn]] void BadSetting(const char* key, const std::string& why)
{
    throw std::invalid_argument(std::string("text setting \"") + key + "\": " + why);
}

template <class E>
E EnumSetting(const char* key, const Json& v, Names<E> names)
{
    // A number has to equal one of the listed values, so the result is never an enum value without
    // a name. 1.0 is a JSON float and falls through to the type error below.
    if (v.is_number_integer())
    {
        const auto n = v.get<int64_t>();
        for (auto& [name, value] : names)
            if (static_cast<int64_t>(value) == n)
                return value;
        BadSetting(key, "no value " + std::to_string(n));
    }
    if (!v.is_string())
        BadSetting(key, "a name or a number is expected");
    const auto& text = v.get_ref<const std::string&>();
    // The match is exact, so "wrap" does not find "Wrap".
    for (auto& [name, value] : names)
        if (text == name)
            return value;
    BadSetting(key, "unknown name '" + text + "'");
}

// Returns null for an absent key alone; a value of the wrong kind, JSON null included, throws.
// Callers can therefore read the type they asked for without a second check. The pointer leads
// into s and holds as long as s is not changed.
const Json* Find(const Json& s, const char* key, bool (Json::*is)() const noexcept,
    const char* expected)
{
    auto it = s.find(key);
    if (it == s.end())
        return nullptr;
    if (!((*it).*is)())
        BadSetting(key, std::string(expected) + " is expected");
    return &*it;
}

} // namespace

void ApplyTextSettings(Text& text, const Json& s)
{
    if (!s.is_object())
        return;
    // The qualified call bypasses virtual dispatch, so an override of set_text in a derived
    // component does not run.
    if (auto v = Find(s, "text", &Json::is_string, "a string"))
        text.Text::set_text(lua::Utf8ToUtf16(v->get_ref<const std::string&>()));
    // Fractions are cut on the way to int: 14.7 sets 14.
    if (auto v = Find(s, "fontSize", &Json::is_number, "a number"))
        text.set_fontSize(v->get<int>());
    if (auto v = Find(s, "lineSpacing", &Json::is_number, "a number"))
        text.set_lineSpacing(v->get<float>());
    if (auto v = Find(s, "supportRichText", &Json::is_boolean, "a boolean"))
        text.set_supportRichText(v->get<bool>());
    // Find checks for one JSON type, but an enum may be a name or a number, so EnumSetting does
    // the checking.
    if (auto it = s.find("fontStyle"); it != s.end())
        text.set_fontStyle(EnumSetting("fontStyle", *it, kFontStyles));
    if (auto it = s.find("alignment"); it != s.end())
        text.set_alignment(EnumSetting("alignment", *it, kTextAnchors));
    if (auto it = s.find("horizontalOverflow"); it != s.end())
        text.set_horizontalOverflow(EnumSetting("horizontalOverflow", *it, kHorizontalWrapModes));
    if (auto it = s.find("verticalOverflow"); it != s.end())
        text.set_verticalOverflow(EnumSetting("verticalOverflow", *it, kVerticalWrapModes));
    // A missing coordinate counts as 0: {"x": 200} gives 200 by 0.
    if (auto v = Find(s, "rectSize", &Json::is_object, "an object {x, y}"))
        text.set_rectSize({v->value("x", 0.0f), v->value("y", 0.0f)});
}

} // namespace engine

namespace {

// Scene files and AddComponent("Text") find the type from the start of the program.
[[maybe_unused]] const bool kTextTypeRegistered = [] {
    engine::ComponentType type;
    type.name = "Text";
    type.create = [] { return std::make_shared<engine::Text>(); };
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver&) {
        // The cast needs c to be a Text, which create above ensures for this type.
        engine::ApplyTextSettings(static_cast<engine::Text&>(c), s);
    };
    engine::ClassRegistry::Register(std::move(type));
    return true;
}();

} // namespace

LUA_BINDINGS(Text)
{
    using namespace engine;
    lua::Enum(L, "Engine.HorizontalWrapMode", kHorizontalWrapModes);
    lua::Enum(L, "Engine.VerticalWrapMode", kVerticalWrapModes);
    lua::Enum(L, "Engine.TextAnchor", kTextAnchors);
    lua::Enum(L, "Engine.FontStyle", kFontStyles);

    lua::Class<TextGenerationSettings>(L, "Engine.TextGenerationSettings")
        .Constructor<>()
        .Field("fontSize", &TextGenerationSettings::fontSize)
        .Field("fontStyle", &TextGenerationSettings::fontStyle)
        .Field("lineSpacing", &TextGenerationSettings::lineSpacing)
        .Field("richText", &TextGenerationSettings::richText)
        .Field("textAnchor", &TextGenerationSettings::textAnchor)
        .Field("horizontalOverflow", &TextGenerationSettings::horizontalOverflow)
        .Field("verticalOverflow", &TextGenerationSettings::verticalOverflow)
        .Field("generationExtents", &TextGenerationSettings::generationExtents);

    lua::Class<TextGenerator>(L, "Engine.TextGenerator")
        .Constructor<>()
        .Constructor<int>()
        .Method("Populate", &TextGenerator::Populate)
        .Property("lines",
            [](const TextGenerator& g) { return lua::ReadOnly(g.lines(), "TextGenerator.lines"); })
        .Property("lineCount", &TextGenerator::lineCount);

    // A script may assign nil to text: the optional is then empty, and set_text still runs with
    // the fallback of value_or.
    lua::Class<Text, MaskableGraphic>(L, "Engine.Text")
        // The getter and setter are virtual: a derived component's text property shows here.
        .Property(
            "text", [](const Text& t) { return t.text(); },
            [](Text& t, std::optional<std::u16string> v) { t.set_text(v.value_or(u"")); })
        .Property("fontSize", &Text::fontSize, &Text::set_fontSize)
        .Property("fontStyle", &Text::fontStyle, &Text::set_fontStyle)
        .Property("lineSpacing", &Text::lineSpacing, &Text::set_lineSpacing)
        .Property("supportRichText", &Text::supportRichText, &Text::set_supportRichText)
        .Property("alignment", &Text::alignment, &Text::set_alignment)
        .Property("horizontalOverflow", &Text::horizontalOverflow, &Text::set_horizontalOverflow)
        .Property("verticalOverflow", &Text::verticalOverflow, &Text::set_verticalOverflow)
        .Property("rectSize", &Text::rectSize, &Text::set_rectSize)
        .Method("GetGenerationSettings", &Text::GetGenerationSettings)
        .Method("SetAllDirty", &Text::SetAllDirty)
        .Property("rebuildRequests", &Text::rebuildRequests);
}
