#pragma once
// Per-renderer property overrides: values by shader property identifier (or name) that a
// renderer applies over its materials' own without changing them, so renderers sharing a
// material can differ. A renderer keeps its own copy: GetPropertyBlock fills a block with the
// renderer's overrides, SetPropertyBlock replaces them with a block's.
//
// One value per identifier; setting it with another kind replaces it. Getters answer zero
// (null for textures) for an identifier not set, or set with another kind.
//
// Ownership: a plain value (copies are independent); scripts own the ones they make.
// Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Object;

class MaterialPropertyBlock
{
public:
    enum class Kind : uint8_t
    {
        Float,
        Color,
        Vector,
        Texture,
    };
    struct Entry
    {
        int id = 0;
        Kind kind = Kind::Float;
        Vector4 v;                       // a float in x, a colour as r, g, b, a
        std::shared_ptr<Object> texture; // texture values
    };

    void SetFloat(int id, float value);
    void SetColor(int id, Color value);
    void SetVector(int id, Vector4 value);
    void SetTexture(int id, std::shared_ptr<Object> texture);
    float GetFloat(int id) const;
    Color GetColor(int id) const;
    Vector4 GetVector(int id) const;
    std::shared_ptr<Object> GetTexture(int id) const;
    bool HasFloat(int id) const { return has(id, Kind::Float); }
    bool HasColor(int id) const { return has(id, Kind::Color); }
    bool HasVector(int id) const { return has(id, Kind::Vector); }
    bool HasTexture(int id) const { return has(id, Kind::Texture); }
    // Any value under this identifier.
    bool HasProperty(int id) const { return find(id) != nullptr; }

    // The same by name (through Shader::PropertyToID).
    void SetFloat(std::string_view name, float value);
    void SetColor(std::string_view name, Color value);
    void SetVector(std::string_view name, Vector4 value);
    void SetTexture(std::string_view name, std::shared_ptr<Object> texture);
    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    std::shared_ptr<Object> GetTexture(std::string_view name) const;

    void Clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.empty(); }
    // In the order first set.
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    Entry& slot(int id, Kind kind);
    const Entry* find(int id) const;
    bool has(int id, Kind kind) const
    {
        const Entry* e = find(id);
        return e && e->kind == kind;
    }
    std::vector<Entry> m_entries;
};

} // namespace engine
