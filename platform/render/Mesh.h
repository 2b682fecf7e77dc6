#pragma once
// Meshes and the mesh renderer.
//
// A mesh holds vertices with optional per-vertex normals, tangents, texture coordinates and
// colours (each either empty or one per vertex), and triangle indices grouped in submeshes.
// Its bounds are kept as set: setting triangles recalculates them, RecalculateBounds does it
// on demand, and `set_bounds` sets them directly. Index lists must hold whole triangles of
// indices within the vertices, and attribute lists must match the vertex count; otherwise
// the setter raises std::invalid_argument and the mesh is unchanged.
//
// Scenes author a mesh inline (Mesh::FromSettings): {"name", "vertices": [[x, y, z], ...],
// "normals", "tangents" [[x, y, z, w]], "uv" [[u, v]], "colors" [[r, g, b, a]], and either
// "triangles" [i, ...] or "submeshes" [[i, ...], ...]; "recalculateNormals": true computes
// the normals}. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"
#include "engine/Object.h"
#include "render/Renderer.h"

namespace engine {

// An axis-aligned box by centre and half size.
struct Bounds
{
    Vector3 center;
    Vector3 extents;
    friend bool operator==(const Bounds&, const Bounds&) = default;

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 lo, Vector3 hi)
    {
        extents = (hi - lo) * 0.5f;
        center = lo + extents;
    }
    static Bounds FromMinMax(Vector3 lo, Vector3 hi)
    {
        Bounds b;
        b.SetMinMax(lo, hi);
        return b;
    }
    void Encapsulate(Vector3 p);
};

class Mesh : public Object
{
public:
    Mesh() = default;
    // A copy of every array, the submeshes and the bounds, under the same name.
    std::shared_ptr<Mesh> Copy() const;

    const std::vector<Vector3>& vertices() const { return m_vertices; }
    // Keeps the other arrays when their count still matches, else empties them; triangles
    // that no longer fit the vertices raise.
    void set_vertices(std::vector<Vector3> v);
    int vertexCount() const { return int(m_vertices.size()); }

    const std::vector<Vector3>& normals() const { return m_normals; }
    void set_normals(std::vector<Vector3> n);
    const std::vector<Vector4>& tangents() const { return m_tangents; }
    void set_tangents(std::vector<Vector4> t);
    const std::vector<Vector2>& uv() const { return m_uv; }
    void set_uv(std::vector<Vector2> uv);
    const std::vector<Color>& colors() const { return m_colors; }
    void set_colors(std::vector<Color> c);

    // Every submesh's indices, in submesh order. Setting replaces all submeshes by one.
    std::vector<int> triangles() const;
    void set_triangles(std::vector<int> t);
    int subMeshCount() const { return int(m_submeshes.size()); }
    // Grows with empty submeshes or drops the last ones.
    void set_subMeshCount(int n);
    const std::vector<int>& GetTriangles(int submesh) const;
    void SetTriangles(std::vector<int> t, int submesh);

    const Bounds& bounds() const { return m_bounds; }
    void set_bounds(Bounds b) { m_bounds = b; }
    // The box around every vertex (zero without vertices).
    void RecalculateBounds();
    // Per vertex, the normalised sum of the normals of its triangles weighted by their areas,
    // triangle (a, b, c) facing along (b - a) x (c - a); a vertex in no triangle gets zero.
    void RecalculateNormals();
    // Empties every array and submesh; the bounds become zero.
    void Clear();

    static std::shared_ptr<Mesh> FromSettings(const nlohmann::ordered_json& s);

private:
    void checkIndices(const std::vector<int>& t) const;
    template <class T>
    void checkCount(const std::vector<T>& a, const char* what) const;

    std::vector<Vector3> m_vertices, m_normals;
    std::vector<Vector4> m_tangents;
    std::vector<Vector2> m_uv;
    std::vector<Color> m_colors;
    std::vector<std::vector<int>> m_submeshes;
    Bounds m_bounds;
};

// Draws a mesh with its materials (one per submesh). The layer it is culled by is its object's.
// Enabled mesh renderers of active objects are listed in the order they were enabled
// (RenderWorld::meshRenderers). Scenes author it as type "MeshRenderer" with "mesh" (an
// inline mesh, see Mesh), "material" or "materials" ({"shader": name} each),
// "renderingLayerMask", "sortingLayerID" and "sortingOrder".
class MeshRenderer : public Renderer
{
public:
    MeshRenderer() = default;

    std::shared_ptr<Mesh> mesh;
    uint32_t renderingLayerMask = 1;
    // The sorting layer's value orders before `sortingOrder` (lower first).
    int sortingLayerID = 0;
    int sortingOrder = 0;

    // The mesh's bounds through the object's transform (the box around the eight moved
    // corners); zero without a mesh. Kept until a transform, the mesh or its bounds change.
    Bounds bounds() const
    {
        // The kept box while no transform anywhere changed and the mesh and its bounds are the
        // same (checked here, so drawing many renderers makes no call per renderer).
        const Mesh* m = mesh.get();
        if (m && m == m_cache.mesh && m_cache.epoch == Transform::changeEpoch() && m->IsAlive() &&
            m_cache.local == m->bounds() && transform())
            return m_cache.world;
        return computeBounds();
    }
    // Its object's layer (0 when unattached).
    int layer() const;

    void OnEnable() override;
    void OnDisable() override;
    std::shared_ptr<Component> Clone() const override;

    static void RegisterType();

protected:
    MeshRenderer(const MeshRenderer& o);

private:
    struct BoundsCache
    {
        uint64_t epoch = ~uint64_t(0);
        const Mesh* mesh = nullptr;
        Bounds local, world;
    };
    mutable BoundsCache m_cache;
    Bounds computeBounds() const;
};

} // namespace engine
