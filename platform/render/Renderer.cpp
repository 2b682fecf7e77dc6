/*
 * Holds a renderer's material slots and makes its private copies on demand. Reading through
 * materials() swaps each foreign slot for a copy and remembers that copy by weak pointer, which
 * later marks the slot as owned and lets OnDestroy find it.
 */
#include "render/Renderer.h"

#include <algorithm>

#include "render/Material.h"

namespace engine {

void Renderer::set_sharedMaterials(std::vector<std::shared_ptr<Material>> materials)
{
    m_materials = std::move(materials);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const
{
    return m_materials.empty() ? nullptr : m_materials.front();
}

void Renderer::set_sharedMaterial(std::shared_ptr<Material> material)
{
    if (m_materials.empty())
        m_materials.push_back(std::move(material));
    else
        m_materials.front() = std::move(material);
}

// m must not be null: an expired entry locks to null and would match it.
bool Renderer::owns(const Material* m) const
{
    return std::any_of(m_instances.begin(), m_instances.end(),
        [m](const std::weak_ptr<Material>& w) { return w.lock().get() == m; });
}

std::vector<std::shared_ptr<Material>> Renderer::materials()
{
    for (auto& slot : m_materials)
    {
        // Two slots that share one material each get a copy of their own.
        if (!Alive(slot) || owns(slot.get()))
            continue;
        auto copy = std::make_shared<Material>(slot);
        copy->set_name(slot->name() + " (Instance)");
        m_instances.push_back(copy);
        slot = std::move(copy);
    }
    std::erase_if(m_instances, [](auto& w) { return w.expired(); });
    return m_materials;
}

void Renderer::set_materials(std::vector<std::shared_ptr<Material>> materials)
{
    m_materials = std::move(materials);
}

std::shared_ptr<Material> Renderer::material()
{
    if (m_materials.empty())
        return nullptr;
    // Goes through materials(), so every live slot gets its copy, not just slot 0.
    return materials().front();
}

void Renderer::set_material(std::shared_ptr<Material> material) { set_sharedMaterial(std::move(material)); }

void Renderer::OnDestroy()
{
    // Copies replaced in their slot but still held elsewhere are destroyed too.
    for (auto& w : m_instances)
        if (auto m = w.lock())
            Object::DestroyImmediate(m);
    m_instances.clear();
}

} // namespace engine
