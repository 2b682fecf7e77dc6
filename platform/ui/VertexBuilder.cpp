/*
 * Appends shapes to one growing mesh, turning indices that are relative to a shape into mesh
 * indices by adding the vertex count from before the append. Indices passed in are checked before
 * anything is stored, so a call that throws for a bad index leaves the mesh as it was.
 */
#include "ui/VertexBuilder.h"

#include <stdexcept>
#include <string>

namespace engine {

void VertexBuilder::AddVert(Vector3 position, Color32 color, Vector4 uv0)
{
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    m_mesh.vertices.push_back(v);
}

void VertexBuilder::AddTriangle(int a, int b, int c)
{
    const int n = currentVertCount();
    for (int i : {a, b, c})
        if (i < 0 || i >= n)
            throw std::out_of_range("AddTriangle: vertex " + std::to_string(i) + " of " + std::to_string(n));
    m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
}

void VertexBuilder::AddUIVertexQuad(const UIVertex (&quad)[4])
{
    // Read before the vertices go in: with 10 vertices present, the quad's indices are 10, 11, 12,
    // 12, 13, 10.
    const int s = currentVertCount();
    for (auto& v : quad)
        m_mesh.vertices.push_back(v);
    m_mesh.indices.insert(m_mesh.indices.end(), {s, s + 1, s + 2, s + 2, s + 3, s});
}

void VertexBuilder::AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices)
{
    const int s = currentVertCount();
    const int n = int(verts.size());
    for (int i : indices)
        if (i < 0 || i >= n)
            throw std::out_of_range("AddUIVertexStream: index " + std::to_string(i) + " of " + std::to_string(n));
    m_mesh.vertices.insert(m_mesh.vertices.end(), verts.begin(), verts.end());
    // One or two left-over indices are dropped, though the check above covers them too. Writing i
    // + 2 < size avoids the unsigned wrap that size - 2 has for an empty list.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        m_mesh.indices.insert(m_mesh.indices.end(), {s + indices[i], s + indices[i + 1], s + indices[i + 2]});
}

void VertexBuilder::AddUIVertexTriangleStream(const std::vector<UIVertex>& verts)
{
    for (size_t i = 0; i + 2 < verts.size(); i += 3)
    {
        const int s = currentVertCount();
        m_mesh.vertices.insert(m_mesh.vertices.end(), verts.begin() + long(i), verts.begin() + long(i + 3));
        m_mesh.indices.insert(m_mesh.indices.end(), {s, s + 1, s + 2});
    }
}

void VertexBuilder::GetUIVertexStream(std::vector<UIVertex>& out) const
{
    // Earlier contents of out are lost. Shared vertices are repeated, so a quad of 4 vertices
    // yields 6.
    out.clear();
    out.reserve(m_mesh.indices.size());
    for (int i : m_mesh.indices)
        out.push_back(m_mesh.vertices[size_t(i)]);
}

} // namespace engine
