#pragma once
// A material: a shader and named property values (float, int, colour, vector, texture),
// plus shader keywords.
//
// Properties are addressed by name or by Shader::PropertyToID. Setting one takes effect at
// once (outside any command buffer) and is recorded in the render log as an immediate set.
// A getter answers the material's own value, else the global shader value of that
// identifier, else zero (null for textures). `HasProperty` answers from
// the shader's property list.
//
// Ownership: an engine object held by std::shared_ptr; whoever makes a material owns it
// (a render pass owns the copy it makes). Object::Destroy / DestroyImmediate kill it at
// once and the ledger stops counting it. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "render/RenderWorld.h"

namespace engine {

class Shader;

class Material : public Object
{
public:
    explicit Material(std::shared_ptr<Shader> shader);
    // A copy of another material: its shader, values and keywords.
    explicit Material(const std::shared_ptr<Material>& source);
    ~Material() override;

    const std::shared_ptr<Shader>& shader() const { return m_shader; }
    void set_shader(std::shared_ptr<Shader> shader);
    int passCount() const;

    void SetFloat(int id, float value);
    void SetInt(int id, int value);
    void SetColor(int id, Color value);
    void SetVector(int id, Vector4 value);
    void SetTexture(int id, std::shared_ptr<Object> texture);
    float GetFloat(int id) const;
    int GetInt(int id) const;
    Color GetColor(int id) const;
    Vector4 GetVector(int id) const;
    std::shared_ptr<Object> GetTexture(int id) const;
    bool HasProperty(int id) const;

    // The same by name.
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value);
    void SetColor(std::string_view name, Color value);
    void SetVector(std::string_view name, Vector4 value);
    void SetTexture(std::string_view name, std::shared_ptr<Object> texture);
    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    std::shared_ptr<Object> GetTexture(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    const std::vector<std::string>& shaderKeywords() const { return m_keywords; }

    // Takes the values and keywords of another material (the shader stays).
    void CopyPropertiesFromMaterial(const Material& other);

    void OnObjectDestroyed() override;

    enum class ValueKind : uint8_t
    {
        Float,
        Int,
        Color,
        Vector,
        Texture,
    };
    struct Value
    {
        int id = 0;
        ValueKind kind = ValueKind::Float;
        Vector4 v;                       // float and int in x, colour as r, g, b, a
        std::shared_ptr<Object> texture; // texture values
    };
    const std::vector<Value>& values() const { return m_values; }

private:
    Value& slot(int id, ValueKind kind);
    const Value* find(int id) const;
    void logSet(int id, ValueKind kind, const Value& v);

    std::shared_ptr<Shader> m_shader;
    std::vector<Value> m_values;
    std::vector<std::string> m_keywords;
    std::weak_ptr<RenderWorld::Counts> m_counts; // set while counted as alive
    friend class CommandBuffer;
    KeptMark m_kept;
};

} // namespace engine
