#pragma once
// The base of components that draw with materials (a mesh renderer is one).
//
// `sharedMaterials` are the materials as set, shared with whoever else uses them. Reading
// `materials` gives this renderer its own copies: on the first read each shared slot is
// replaced by a copy named "<name> (Instance)"; later reads (and `sharedMaterials`) give those
// copies. Writing either array replaces the slots as given. The copies a renderer made are
// destroyed with it; a renderer copied by Instantiate shares its source's materials and makes
// its own copies on its own first read.
//
// Per-renderer property overrides (MaterialPropertyBlock.h) are the renderer's own copy:
// GetPropertyBlock reads them into a block (replacing what it held), SetPropertyBlock writes a
// block's values as the new overrides (an empty block clears them). A copy made by
// Instantiate takes its source's overrides. Main thread only.
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "render/MaterialPropertyBlock.h"

namespace engine {

class Material;

class Renderer : public Component
{
public:
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_materials; }
    void set_sharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // Slot 0, or null.
    std::shared_ptr<Material> sharedMaterial() const;
    void set_sharedMaterial(std::shared_ptr<Material> material);

    // This renderer's own copies (made on the first read of each slot).
    std::vector<std::shared_ptr<Material>> materials();
    void set_materials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> material();
    void set_material(std::shared_ptr<Material> material);

    bool HasPropertyBlock() const { return !m_block.isEmpty(); }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = m_block; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { m_block = block; }
    const MaterialPropertyBlock& propertyBlock() const { return m_block; }

    void OnDestroy() override;

protected:
    Renderer() = default;
    Renderer(const Renderer& o) : Component(o), m_materials(o.m_materials), m_block(o.m_block) {}

private:
    bool owns(const Material* m) const;
    std::vector<std::shared_ptr<Material>> m_materials;
    std::vector<std::weak_ptr<Material>> m_instances; // the copies made here
    MaterialPropertyBlock m_block;
};

} // namespace engine
