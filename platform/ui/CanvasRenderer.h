#pragma once
// What a canvas would draw for one graphic: its mesh, material, tint (colour and alpha), cull
// flag and clipping rectangle. The headless engine only holds them, and counts the meshes set.
// Main thread only.
#include <memory>

#include "engine/GameObject.h"
#include "ui/UIVertex.h"

namespace engine {

class Material;
class Mesh;

class CanvasRenderer : public Component
{
public:
    const UIMesh& mesh() const { return m_mesh; }
    void SetMesh(const UIMesh& mesh);
    // A mesh object drawn in place of the built UI mesh (a UI mesh renderer's scaled copy).
    const std::shared_ptr<Mesh>& GetMesh() const { return m_meshObject; }
    void SetMesh(std::shared_ptr<Mesh> mesh)
    {
        m_meshObject = std::move(mesh);
        ++m_meshUpdates;
    }
    void Clear()
    {
        m_mesh.Clear();
        m_meshObject.reset();
    }
    int meshUpdates() const { return m_meshUpdates; }

    const std::shared_ptr<Material>& GetMaterial() const { return m_material; }
    void SetMaterial(std::shared_ptr<Material> m) { m_material = std::move(m); }
    // The texture drawn with the material (none by default).
    const std::shared_ptr<Object>& GetTexture() const { return m_texture; }
    void SetTexture(std::shared_ptr<Object> t) { m_texture = std::move(t); }

    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    float GetAlpha() const { return m_color.a; }
    void SetAlpha(float a) { m_color.a = a; }

    bool cull = false;
    void EnableRectClipping(Rect r)
    {
        m_clipping = true;
        m_clipRect = r;
    }
    void DisableRectClipping() { m_clipping = false; }
    bool hasRectClipping() const { return m_clipping; }
    Rect clipRect() const { return m_clipRect; }
    Vector2 clippingSoftness;

    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<CanvasRenderer>(new CanvasRenderer(*this));
    }
    CanvasRenderer() = default;

protected:
    CanvasRenderer(const CanvasRenderer& o) : Component(o), cull(o.cull), m_color(o.m_color) {}

private:
    UIMesh m_mesh;
    std::shared_ptr<Mesh> m_meshObject;
    std::shared_ptr<Material> m_material;
    std::shared_ptr<Object> m_texture;
    Color m_color{1, 1, 1, 1};
    int m_meshUpdates = 0;
    bool m_clipping = false;
    Rect m_clipRect;
};

} // namespace engine
