#pragma once
// Collects the vertices and triangles of one graphic's mesh. Quads added as four vertices
// s..s+3 become the triangles (s, s+1, s+2) and (s+2, s+3, s). Main thread only.
#include <vector>

#include "ui/UIVertex.h"

namespace engine {

class VertexBuilder
{
public:
    VertexBuilder() = default;
    explicit VertexBuilder(const UIMesh& mesh) : m_mesh(mesh) {}

    void Clear() { m_mesh.Clear(); }
    int currentVertCount() const { return int(m_mesh.vertices.size()); }
    int currentIndexCount() const { return int(m_mesh.indices.size()); }

    void AddVert(const UIVertex& v) { m_mesh.vertices.push_back(v); }
    void AddVert(Vector3 position, Color32 color, Vector4 uv0);
    // Throws std::out_of_range for an index that names no vertex.
    void AddTriangle(int a, int b, int c);
    void AddUIVertexQuad(const UIVertex (&quad)[4]);
    // A stream of vertices with its own indices (relative to the stream's first vertex).
    void AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices);
    // A stream of triangles, three vertices each (a trailing partial triangle is dropped).
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& verts);
    // The mesh as a triangle stream: three vertices per triangle.
    void GetUIVertexStream(std::vector<UIVertex>& out) const;

    void PopulateUIVertex(UIVertex& v, int i) const { v = m_mesh.vertices.at(size_t(i)); }
    void SetUIVertex(const UIVertex& v, int i) { m_mesh.vertices.at(size_t(i)) = v; }

    void FillMesh(UIMesh& mesh) const { mesh = m_mesh; }
    const UIMesh& mesh() const { return m_mesh; }

private:
    UIMesh m_mesh;
};

} // namespace engine
