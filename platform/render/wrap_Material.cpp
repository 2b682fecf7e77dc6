// Engine.Shader (Find, PropertyToID, global values) and Engine.Material for the scripts.
//
// Ownership: shaders are shared by the engine's registry and their materials; a material
// made by a script is owned by the script (and whoever it hands it to).
#include <stdexcept>

#include "lua/Lua.h"
#include "render/Material.h"
#include "render/Shader.h"

namespace {

using namespace engine;

// The argument's type picks the constructor: a material yields a new material built from it, a
// shader yields a new material using it. Either way the script gets a fresh object, not the one it
// passed in. Arguments after the first are ignored.
std::shared_ptr<Material> MaterialFrom(lua::Varargs args)
{
    // A call without arguments must not reach index 0, so it goes straight to the throw.
    if (args.size() >= 1)
    {
        lua_State* L = args.state();
        // The type test and the null test are separate: an argument of the right type that holds
        // no object drops through to the next test instead of reaching the Material constructor.
        if (lua::Is<std::shared_ptr<Material>>(L, args.index(0)))
            if (auto m = args.get<std::shared_ptr<Material>>(0))
                return std::make_shared<Material>(m);
        if (lua::Is<std::shared_ptr<Shader>>(L, args.index(0)))
            if (auto s = args.get<std::shared_ptr<Shader>>(0))
                return std::make_shared<Material>(s);
    }
    // Reached for no argument, for an argument of another type, and for a material or shader that
    // is null.
    throw std::invalid_argument("a shader or a material is needed");
}

// A property given by name or by identifier.
int PropertyId(const lua::Varargs& a, int i)
{
    // Tests the actual Lua type, not whether the value could convert, because Lua turns numbers
    // and numeric strings into each other. So 12 is taken as an identifier, while "12" is looked
    // up as a property name.
    return a.type(i) == LUA_TSTRING ? Shader::PropertyToID(a.get<std::string>(i)) : a.get<int>(i);
}

} // namespace

// Engine.Shader has no factory here: scripts obtain one with Find, or with Create, which
// wrap_RenderPipeline.cpp binds under the same path.
LUA_BINDINGS(Material)
{
    lua::Class<Shader, Object>(L, "Engine.Shader")
        .Static("Find", &Shader::Find)
        .Static("PropertyToID", [](std::string_view name) { return Shader::PropertyToID(name); })
        .Static("SetGlobalFloat",
            [](lua::Varargs a) {
                // The globals take Varargs because argument 0 may be a name or an identifier.
                // Indices count from 0, so the value to store is argument 1.
                int id = PropertyId(a, 0);
                Shader::SetGlobalFloat(id, a.get<float>(1));
            })
        .Static("SetGlobalVector",
            [](lua::Varargs a) {
                int id = PropertyId(a, 0);
                Shader::SetGlobalVector(id, a.get<Vector4>(1));
            })
        .Static("GetGlobalFloat",
            [](lua::Varargs a) {
                int id = PropertyId(a, 0);
                return Shader::GetGlobalFloat(id);
            })
        .Static("GetGlobalVector",
            [](lua::Varargs a) {
                int id = PropertyId(a, 0);
                return Shader::GetGlobalVector(id);
            })
        .Property("passCount", &Shader::passCount)
        .Property("renderQueue", &Shader::renderQueue);

    // Most accessors appear twice under one script name, once for an identifier and once for a
    // name. The C++ functions are overloaded, so a bare member pointer would be ambiguous;
    // lua::Pick selects one by signature, and the getters need const in it to match. A new
    // accessor needs both entries to accept both kinds of key.
    lua::Class<Material, Object>(L, "Engine.Material")
        .Factory(&MaterialFrom)
        .Property("shader", &Material::shader,
            [](Material& m, std::shared_ptr<Shader> s) { m.set_shader(std::move(s)); })
        .Property("passCount", &Material::passCount)
        .Method("SetFloat", lua::Pick<void(int, float)>(&Material::SetFloat))
        .Method("SetFloat", lua::Pick<void(std::string_view, float)>(&Material::SetFloat))
        .Method("SetInt", lua::Pick<void(int, int)>(&Material::SetInt))
        .Method("SetInt", lua::Pick<void(std::string_view, int)>(&Material::SetInt))
        .Method("SetColor", lua::Pick<void(int, Color)>(&Material::SetColor))
        .Method("SetColor", lua::Pick<void(std::string_view, Color)>(&Material::SetColor))
        .Method("SetVector", lua::Pick<void(int, Vector4)>(&Material::SetVector))
        .Method("SetVector", lua::Pick<void(std::string_view, Vector4)>(&Material::SetVector))
        .Method("SetTexture",
            lua::Pick<void(int, std::shared_ptr<Object>)>(&Material::SetTexture))
        .Method("SetTexture",
            lua::Pick<void(std::string_view, std::shared_ptr<Object>)>(&Material::SetTexture))
        .Method("GetFloat", lua::Pick<float(int) const>(&Material::GetFloat))
        .Method("GetFloat", lua::Pick<float(std::string_view) const>(&Material::GetFloat))
        .Method("GetInt", lua::Pick<int(int) const>(&Material::GetInt))
        .Method("GetInt", lua::Pick<int(std::string_view) const>(&Material::GetInt))
        .Method("GetColor", lua::Pick<Color(int) const>(&Material::GetColor))
        .Method("GetColor", lua::Pick<Color(std::string_view) const>(&Material::GetColor))
        .Method("GetVector", lua::Pick<Vector4(int) const>(&Material::GetVector))
        .Method("GetVector", lua::Pick<Vector4(std::string_view) const>(&Material::GetVector))
        .Method("GetTexture",
            lua::Pick<std::shared_ptr<Object>(int) const>(&Material::GetTexture))
        .Method("GetTexture",
            lua::Pick<std::shared_ptr<Object>(std::string_view) const>(&Material::GetTexture))
        .Method("HasProperty", lua::Pick<bool(int) const>(&Material::HasProperty))
        .Method("HasProperty", lua::Pick<bool(std::string_view) const>(&Material::HasProperty))
        .Method("EnableKeyword", &Material::EnableKeyword)
        .Method("DisableKeyword", &Material::DisableKeyword)
        .Method("IsKeywordEnabled", &Material::IsKeywordEnabled)
        .Property("shaderKeywords", [](const Material& m) { return m.shaderKeywords(); })
        .Method("CopyPropertiesFromMaterial", [](Material& m, const Material* other) {
            // Taken as a pointer so that a missing material can be reported as an error; the call
            // below needs a reference and would otherwise dereference null.
            if (!other)
                throw std::invalid_argument("a material is needed");
            m.CopyPropertiesFromMaterial(*other);
        });
}
