/*
 * Stores a material's values as a flat list of entries keyed by property identifier, next to its
 * shader and keywords. Setters go through slot, which finds or adds the entry, and then logSet,
 * which records the stored value if logging is on. Getters go through find and fall back to the
 * shader globals when the material has no entry. The name overloads resolve the identifier and
 * forward. Construction, destruction and OnObjectDestroyed share the world's live-material count
 * through a weak pointer.
 */
#include "render/Material.h"

#include <algorithm>

#include "render/RenderWorld.h"
#include "render/Shader.h"

namespace engine {

namespace {

Vector4 ToVector(Color c) { return {c.r, c.g, c.b, c.a}; }
Color ToColor(Vector4 v) { return {v.x, v.y, v.z, v.w}; }

} // namespace

Material::Material(std::shared_ptr<Shader> shader) : m_shader(std::move(shader))
{
    if (m_shader)
        set_name(m_shader->name());
    // Without a world the material is not counted, and the empty m_counts keeps the destructor
    // from counting down.
    if (auto* w = RenderWorld::TryCurrent())
    {
        ++w->counts->materials;
        m_counts = w->counts;
    }
}

// Delegating counts the copy as a material of its own. A null source gives a material without a
// shader; texture values are shared with the source, not duplicated.
Material::Material(const std::shared_ptr<Material>& source) : Material(source ? source->m_shader : nullptr)
{
    if (source)
    {
        set_name(source->name());
        m_values = source->m_values;
        m_keywords = source->m_keywords;
    }
}

Material::~Material()
{
    if (auto c = m_counts.lock())
        --c->materials;
}

void Material::OnObjectDestroyed()
{
    if (auto c = m_counts.lock())
        --c->materials;
    // Dropping the reference stops the destructor from subtracting the same material a second
    // time.
    m_counts.reset();
}

// Values, keywords and the name taken from the former shader stay as they are.
void Material::set_shader(std::shared_ptr<Shader> shader)
{
    m_shader = std::move(shader);
}

int Material::passCount() const
{
    return m_shader ? m_shader->passCount() : 0;
}

// Keeps one entry per identifier, in the order first set. The reference points into m_values, so
// adding another entry can invalidate it.
Material::Value& Material::slot(int id, ValueKind kind)
{
    for (auto& v : m_values)
        if (v.id == id)
        {
            v.kind = kind;
            return v;
        }
    m_values.push_back({id, kind, {}, nullptr});
    return m_values.back();
}

const Material::Value* Material::find(int id) const
{
    for (auto& v : m_values)
        if (v.id == id)
            return &v;
    return nullptr;
}

void Material::logSet(int id, ValueKind kind, const Value& v)
{
    auto* w = RenderWorld::TryCurrent();
    if (!w || !w->logEnabled)
        return;
    // A texture is logged as its instance ID in x, or 0 for null; other kinds log their four
    // numbers. The value must therefore be stored before this call.
    w->Record(RenderCommandKind::MaterialSet, 0, 0, {}, {}, GetInstanceID(), -1, id,
        kind == ValueKind::Texture ? Vector4{v.texture ? float(v.texture->GetInstanceID()) : 0.0f, 0, 0, 0}
                                   : v.v);
}

void Material::SetFloat(int id, float value)
{
    auto& s = slot(id, ValueKind::Float);
    s.v = {value, 0, 0, 0};
    logSet(id, s.kind, s);
}

void Material::SetInt(int id, int value)
{
    auto& s = slot(id, ValueKind::Int);
    // Kept as a float, which holds whole numbers exactly up to 16777216 in magnitude.
    s.v = {float(value), 0, 0, 0};
    logSet(id, s.kind, s);
}

void Material::SetColor(int id, Color value)
{
    auto& s = slot(id, ValueKind::Color);
    s.v = ToVector(value);
    logSet(id, s.kind, s);
}

void Material::SetVector(int id, Vector4 value)
{
    auto& s = slot(id, ValueKind::Vector);
    s.v = value;
    logSet(id, s.kind, s);
}

void Material::SetTexture(int id, std::shared_ptr<Object> texture)
{
    auto& s = slot(id, ValueKind::Texture);
    s.texture = std::move(texture);
    // Clears numbers left by an earlier kind: after SetFloat(id, 3) and then SetTexture, GetFloat
    // answers 0.
    s.v = {};
    logSet(id, s.kind, s);
}

// The entry's kind is not checked: for a colour this answers its red component.
float Material::GetFloat(int id) const
{
    if (auto* v = find(id))
        return v->v.x;
    return RenderWorld::TryCurrent() ? Shader::GetGlobalFloat(id) : 0.0f;
}

int Material::GetInt(int id) const
{
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    return int(GetFloat(id));
}

Color Material::GetColor(int id) const
{
    return ToColor(GetVector(id));
}

// After SetFloat(id, 2) this answers (2, 0, 0, 0). GetColor reads through here too.
Vector4 Material::GetVector(int id) const
{
    if (auto* v = find(id))
        return v->v;
    return RenderWorld::TryCurrent() ? Shader::GetGlobalVector(id) : Vector4{};
}

std::shared_ptr<Object> Material::GetTexture(int id) const
{
    // An entry hides the global even when its texture is null, so setting null does not bring the
    // global texture back.
    if (auto* v = find(id))
        return v->texture;
    return RenderWorld::TryCurrent() ? Shader::GetGlobalTexture(id) : nullptr;
}

// A value set under an identifier the shader does not list still answers false, as does a material
// without a shader.
bool Material::HasProperty(int id) const
{
    return m_shader && m_shader->FindProperty(id);
}

void Material::SetFloat(std::string_view n, float v) { SetFloat(Shader::PropertyToID(n), v); }
void Material::SetInt(std::string_view n, int v) { SetInt(Shader::PropertyToID(n), v); }
void Material::SetColor(std::string_view n, Color v) { SetColor(Shader::PropertyToID(n), v); }
void Material::SetVector(std::string_view n, Vector4 v) { SetVector(Shader::PropertyToID(n), v); }
void Material::SetTexture(std::string_view n, std::shared_ptr<Object> t)
{
    SetTexture(Shader::PropertyToID(n), std::move(t));
}
float Material::GetFloat(std::string_view n) const { return GetFloat(Shader::PropertyToID(n)); }
int Material::GetInt(std::string_view n) const { return GetInt(Shader::PropertyToID(n)); }
Color Material::GetColor(std::string_view n) const { return GetColor(Shader::PropertyToID(n)); }
Vector4 Material::GetVector(std::string_view n) const { return GetVector(Shader::PropertyToID(n)); }
std::shared_ptr<Object> Material::GetTexture(std::string_view n) const
{
    return GetTexture(Shader::PropertyToID(n));
}
bool Material::HasProperty(std::string_view n) const { return HasProperty(Shader::PropertyToID(n)); }

void Material::EnableKeyword(const std::string& keyword)
{
    // Keeps a keyword from being listed twice; the list stays in the order of enabling.
    if (!IsKeywordEnabled(keyword))
        m_keywords.push_back(keyword);
}

void Material::DisableKeyword(const std::string& keyword)
{
    std::erase(m_keywords, keyword);
}

bool Material::IsKeywordEnabled(const std::string& keyword) const
{
    return std::find(m_keywords.begin(), m_keywords.end(), keyword) != m_keywords.end();
}

void Material::CopyPropertiesFromMaterial(const Material& other)
{
    if (&other == this)
        return;
    // Assigned directly rather than through the setters, so this adds no MaterialSet records to
    // the log.
    m_values = other.m_values;
    m_keywords = other.m_keywords;
}

} // namespace engine
