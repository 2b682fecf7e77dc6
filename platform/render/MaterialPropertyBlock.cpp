/*
 * Keeps a small list of override values, one entry per property identifier, searched linearly.
 * Setters obtain their entry from slot and write into it at once; getters use find and also
 * require the matching kind. Unlike a Material, a block has no fallback to shader globals and logs
 * nothing.
 */
#include "render/MaterialPropertyBlock.h"

#include "engine/Object.h"
#include "render/Shader.h"

namespace engine {

MaterialPropertyBlock::Entry& MaterialPropertyBlock::slot(int id, Kind kind)
{
    for (auto& e : m_entries)
        if (e.id == id)
        {
            // Resets the whole entry on a change of kind, so no old number or texture survives,
            // while its place in the list stays the same.
            if (e.kind != kind)
                e = Entry{id, kind, {}, nullptr};
            return e;
        }
    // May reallocate the list, so references handed out earlier must not be kept across a call.
    return m_entries.emplace_back(Entry{id, kind, {}, nullptr});
}

const MaterialPropertyBlock::Entry* MaterialPropertyBlock::find(int id) const
{
    for (auto& e : m_entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

void MaterialPropertyBlock::SetFloat(int id, float value) { slot(id, Kind::Float).v = {value, 0, 0, 0}; }

void MaterialPropertyBlock::SetColor(int id, Color value)
{
    slot(id, Kind::Color).v = {value.r, value.g, value.b, value.a};
}

void MaterialPropertyBlock::SetVector(int id, Vector4 value) { slot(id, Kind::Vector).v = value; }

void MaterialPropertyBlock::SetTexture(int id, std::shared_ptr<Object> texture)
{
    // A null texture still leaves an entry, so HasTexture answers true while GetTexture answers
    // null.
    slot(id, Kind::Texture).texture = std::move(texture);
}

float MaterialPropertyBlock::GetFloat(int id) const
{
    const Entry* e = find(id);
    // A colour stored under this identifier answers 0 here, not its red component.
    return e && e->kind == Kind::Float ? e->v.x : 0.0f;
}

Color MaterialPropertyBlock::GetColor(int id) const
{
    const Entry* e = find(id);
    if (!e || e->kind != Kind::Color)
        return {0, 0, 0, 0};
    return {e->v.x, e->v.y, e->v.z, e->v.w};
}

Vector4 MaterialPropertyBlock::GetVector(int id) const
{
    const Entry* e = find(id);
    return e && e->kind == Kind::Vector ? e->v : Vector4{};
}

std::shared_ptr<Object> MaterialPropertyBlock::GetTexture(int id) const
{
    const Entry* e = find(id);
    // A destroyed texture also reads as null, though its entry stays in the block.
    return e && e->kind == Kind::Texture && Alive(e->texture) ? e->texture : nullptr;
}

// The name overloads resolve the identifier on each call and forward, so name and identifier reach
// the same entry.
void MaterialPropertyBlock::SetFloat(std::string_view n, float v) { SetFloat(Shader::PropertyToID(n), v); }
void MaterialPropertyBlock::SetColor(std::string_view n, Color v) { SetColor(Shader::PropertyToID(n), v); }
void MaterialPropertyBlock::SetVector(std::string_view n, Vector4 v) { SetVector(Shader::PropertyToID(n), v); }
void MaterialPropertyBlock::SetTexture(std::string_view n, std::shared_ptr<Object> t)
{
    SetTexture(Shader::PropertyToID(n), std::move(t));
}
float MaterialPropertyBlock::GetFloat(std::string_view n) const { return GetFloat(Shader::PropertyToID(n)); }
Color MaterialPropertyBlock::GetColor(std::string_view n) const { return GetColor(Shader::PropertyToID(n)); }
Vector4 MaterialPropertyBlock::GetVector(std::string_view n) const { return GetVector(Shader::PropertyToID(n)); }
std::shared_ptr<Object> MaterialPropertyBlock::GetTexture(std::string_view n) const
{
    return GetTexture(Shader::PropertyToID(n));
}

} // namespace engine
