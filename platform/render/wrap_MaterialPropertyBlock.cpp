// Engine.MaterialPropertyBlock: per-renderer overrides, by property name or identifier.
//
// Ownership: a block made by a script belongs to the script; a renderer copies it.
#include "lua/Lua.h"
#include "render/MaterialPropertyBlock.h"
#include "render/Shader.h"

// The offered value kinds are float, colour, vector and texture. Unlike Engine.Material there is
// no SetInt or GetInt, so a script that moves integer values over to a block has to choose another
// accessor.
LUA_BINDINGS(MaterialPropertyBlock)
{
    using engine::Color;
    using engine::Object;
    using engine::Vector4;
    using B = engine::MaterialPropertyBlock;
    using Tex = std::shared_ptr<Object>;
    // Set and Get have a C++ overload for names, so lua::Pick binds both forms directly. The Has
    // queries turn a name into an identifier with Shader::PropertyToID and then ask by identifier,
    // so HasFloat("_Fade") and HasFloat(Engine.Shader.PropertyToID("_Fade")) give the same answer.
    // Keep both entries in step when adding a query, or scripts can use only one kind of key for
    // it. isEmpty has no setter; a script empties a block with Clear.
    lua::Class<B>(L, "Engine.MaterialPropertyBlock")
        .Factory([] { return std::make_shared<B>(); })
        .Method("SetFloat", lua::Pick<void(int, float)>(&B::SetFloat))
        .Method("SetFloat", lua::Pick<void(std::string_view, float)>(&B::SetFloat))
        .Method("SetColor", lua::Pick<void(int, Color)>(&B::SetColor))
        .Method("SetColor", lua::Pick<void(std::string_view, Color)>(&B::SetColor))
        .Method("SetVector", lua::Pick<void(int, Vector4)>(&B::SetVector))
        .Method("SetVector", lua::Pick<void(std::string_view, Vector4)>(&B::SetVector))
        .Method("SetTexture", lua::Pick<void(int, Tex)>(&B::SetTexture))
        .Method("SetTexture", lua::Pick<void(std::string_view, Tex)>(&B::SetTexture))
        .Method("GetFloat", lua::Pick<float(int) const>(&B::GetFloat))
        .Method("GetFloat", lua::Pick<float(std::string_view) const>(&B::GetFloat))
        .Method("GetColor", lua::Pick<Color(int) const>(&B::GetColor))
        .Method("GetColor", lua::Pick<Color(std::string_view) const>(&B::GetColor))
        .Method("GetVector", lua::Pick<Vector4(int) const>(&B::GetVector))
        .Method("GetVector", lua::Pick<Vector4(std::string_view) const>(&B::GetVector))
        .Method("GetTexture", lua::Pick<Tex(int) const>(&B::GetTexture))
        .Method("GetTexture", lua::Pick<Tex(std::string_view) const>(&B::GetTexture))
        .Method("HasFloat", [](const B& b, int id) { return b.HasFloat(id); })
        .Method("HasFloat",
            [](const B& b, std::string_view n) { return b.HasFloat(engine::Shader::PropertyToID(n)); })
        .Method("HasColor", [](const B& b, int id) { return b.HasColor(id); })
        .Method("HasColor",
            [](const B& b, std::string_view n) { return b.HasColor(engine::Shader::PropertyToID(n)); })
        .Method("HasVector", [](const B& b, int id) { return b.HasVector(id); })
        .Method("HasVector",
            [](const B& b, std::string_view n) { return b.HasVector(engine::Shader::PropertyToID(n)); })
        .Method("HasTexture", [](const B& b, int id) { return b.HasTexture(id); })
        .Method("HasTexture",
            [](const B& b, std::string_view n) { return b.HasTexture(engine::Shader::PropertyToID(n)); })
        .Method("HasProperty", [](const B& b, int id) { return b.HasProperty(id); })
        .Method("HasProperty",
            [](const B& b, std::string_view n) { return b.HasProperty(engine::Shader::PropertyToID(n)); })
        .Method("Clear", &B::Clear)
        .Property("isEmpty", &B::isEmpty);
}
