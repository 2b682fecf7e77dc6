/*
 * Holds triangle meshes, reads them and their renderers from JSON scene settings, and works out
 * where a renderer's mesh lies in the world. Mesh setters validate their input before storing it,
 * so indices stay within the vertices and optional arrays are either empty or one value per
 * vertex. Setting triangles refreshes the local bounds, which MeshRenderer::computeBounds turns
 * into a cached world box. Enabled renderers list themselves in RenderWorld, and RegisterType
 * supplies the factory and settings reader for the component.
 */
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "engine/SceneSettings.h"
#include "render/Material.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"

namespace engine {

void Bounds::Encapsulate(Vector3 p)
{
    Vector3 lo = min(), hi = max();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    SetMinMax(lo, hi);
}

// The arrays are duplicated, so later edits to either mesh leave the other alone. The bounds are
// carried over, not recomputed.
std::shared_ptr<Mesh> Mesh::Copy() const
{
    auto m = std::make_shared<Mesh>();
    m->set_name(name());
    m->m_vertices = m_vertices;
    m->m_normals = m_normals;
    m->m_tangents = m_tangents;
    m->m_uv = m_uv;
    m->m_colors = m_colors;
    m->m_submeshes = m_submeshes;
    m->m_bounds = m_bounds;
    return m;
}

template <class T>
void Mesh::checkCount(const std::vector<T>& a, const char* what) const
{
    // An empty array is accepted for any vertex count; that is how a setter removes an optional
    // array.
    if (!a.empty() && a.size() != m_vertices.size())
        throw std::invalid_argument("Mesh '" + name() + "': " + std::to_string(a.size()) + " " + what +
            " for " + std::to_string(m_vertices.size()) + " vertices");
}

void Mesh::checkIndices(const std::vector<int>& t) const
{
    if (t.size() % 3 != 0)
        throw std::invalid_argument(
            "Mesh '" + name() + "': the index count " + std::to_string(t.size()) + " is not a multiple of 3");
    for (int i : t)
        if (i < 0 || i >= int(m_vertices.size()))
            throw std::invalid_argument("Mesh '" + name() + "': index " + std::to_string(i) +
                " is outside the " + std::to_string(m_vertices.size()) + " vertices");
}

// Existing triangles are tested before anything is replaced, so a throw leaves the mesh unchanged.
// Negative indices need no test, as checkIndices refused them earlier. The bounds keep their old
// value until triangles are set or RecalculateBounds is called.
void Mesh::set_vertices(std::vector<Vector3> v)
{
    for (const auto& sub : m_submeshes)
        for (int i : sub)
            if (i >= int(v.size()))
                throw std::invalid_argument("Mesh '" + name() + "': the triangles use index " +
                    std::to_string(i) + ", beyond the " + std::to_string(v.size()) + " vertices given");
    const size_t n = v.size();
    m_vertices = std::move(v);
    // Optional arrays survive only if their length still fits: going from 4 to 6 vertices drops 4
    // normals, while moving the same 4 vertices keeps them.
    if (m_normals.size() != n)
        m_normals.clear();
    if (m_tangents.size() != n)
        m_tangents.clear();
    if (m_uv.size() != n)
        m_uv.clear();
    if (m_colors.size() != n)
        m_colors.clear();
}

void Mesh::set_normals(std::vector<Vector3> n)
{
    checkCount(n, "normals");
    m_normals = std::move(n);
}

void Mesh::set_tangents(std::vector<Vector4> t)
{
    checkCount(t, "tangents");
    m_tangents = std::move(t);
}

void Mesh::set_uv(std::vector<Vector2> uv)
{
    checkCount(uv, "texture coordinates");
    m_uv = std::move(uv);
}

void Mesh::set_colors(std::vector<Color> c)
{
    checkCount(c, "colours");
    m_colors = std::move(c);
}

// Builds a new list, joining the submeshes in order; changing the result does not affect the mesh.
std::vector<int> Mesh::triangles() const
{
    std::vector<int> all;
    for (const auto& sub : m_submeshes)
        all.insert(all.end(), sub.begin(), sub.end());
    return all;
}

void Mesh::set_triangles(std::vector<int> t)
{
    checkIndices(t);
    // Replaces whatever submeshes there were with a single one, even when the list is empty.
    m_submeshes.assign(1, std::move(t));
    RecalculateBounds();
}

void Mesh::set_subMeshCount(int n)
{
    if (n < 0)
        throw std::invalid_argument("Mesh '" + name() + "': a submesh count of 0 or more is needed");
    // Growing adds empty submeshes; shrinking discards the triangles of the last ones. Vertices
    // and bounds are untouched.
    m_submeshes.resize(size_t(n));
}

// The reference points into the mesh and is valid until its submeshes are changed.
const std::vector<int>& Mesh::GetTriangles(int submesh) const
{
    if (submesh < 0 || submesh >= subMeshCount())
        throw std::out_of_range("Mesh '" + name() + "': no submesh " + std::to_string(submesh) + " of " +
            std::to_string(subMeshCount()));
    return m_submeshes[size_t(submesh)];
}

// Does not add submeshes: on a new or cleared mesh, call set_subMeshCount first or this throws.
void Mesh::SetTriangles(std::vector<int> t, int submesh)
{
    if (submesh < 0 || submesh >= subMeshCount())
        throw std::out_of_range("Mesh '" + name() + "': no submesh " + std::to_string(submesh) + " of " +
            std::to_string(subMeshCount()));
    checkIndices(t);
    m_submeshes[size_t(submesh)] = std::move(t);
    RecalculateBounds();
}

// Covers the whole vertex list, including vertices no triangle uses.
void Mesh::RecalculateBounds()
{
    if (m_vertices.empty())
    {
        m_bounds = {};
        return;
    }
    // Starts from a real vertex rather than zero, so a mesh with x from 5 to 7 gets 5..7 and not
    // 0..7.
    Vector3 lo = m_vertices.front(), hi = lo;
    for (const Vector3& p : m_vertices)
    {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    m_bounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals()
{
    std::vector<Vector3> n(m_vertices.size());
    // Sums over all submeshes, so a vertex shared between two of them blends the faces of both.
    // Vertices duplicated at the same position stay separate and keep a hard edge.
    for (const auto& sub : m_submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3)
        {
            const Vector3 a = m_vertices[size_t(sub[i])], b = m_vertices[size_t(sub[i + 1])],
                          c = m_vertices[size_t(sub[i + 2])];
            // The cross product's length is twice the area: larger faces weigh more.
            const Vector3 face = Vector3::Cross(b - a, c - a);
            for (int k = 0; k < 3; ++k)
                n[size_t(sub[i + k])] = n[size_t(sub[i + k])] + face;
        }
    // Normalising has to wait until the sums are complete, or the weighting by area would be lost.
    for (auto& v : n)
        v = v.normalized();
    m_normals = std::move(n);
}

void Mesh::Clear()
{
    m_vertices.clear();
    m_normals.clear();
    m_tangents.clear();
    m_uv.clear();
    m_colors.clear();
    // Leaves no submeshes at all; set_triangles creates one itself, but SetTriangles needs a count
    // set first. The name is kept.
    m_submeshes.clear();
    m_bounds = {};
}

namespace {

using Json = nlohmann::ordered_json;

// [a, b, ...] of `n` finite numbers.
template <class T, size_t N>
std::vector<T> Tuples(const Json& s, const char* key, const char* expected)
{
    std::vector<T> out;
    const Json* list = FindSetting(s, key);
    // A missing key reads as an empty list, which the mesh setters take as "no such array".
    if (!list)
        return out;
    if (!list->is_array())
        BadSetting("Mesh", key, expected);
    out.reserve(list->size());
    for (const Json& e : *list)
    {
        if (!e.is_array() || e.size() != N)
            BadSetting("Mesh", key, expected);
        float f[N];
        for (size_t i = 0; i < N; ++i)
        {
            if (!e[i].is_number() || !std::isfinite(e[i].get<double>()))
                BadSetting("Mesh", key, expected);
            f[i] = e[i].get<float>();
        }
        T v;
        // The bytes are copied straight across, so T must consist of exactly N floats in the order
        // the setting lists them. The assertion covers the size, not the order.
        static_assert(sizeof(T) == sizeof(f));
        std::memcpy(&v, f, sizeof f);
        out.push_back(v);
    }
    return out;
}

std::vector<int> Indices(const Json& list, const char* key)
{
    if (!list.is_array())
        BadSetting("Mesh", key, "a list of vertex indices");
    std::vector<int> out;
    out.reserve(list.size());
    for (const Json& e : list)
    {
        // The upper limit, 1073741824, fits an int, so the conversion below cannot overflow. A
        // number written as 2.0 is refused because it is not stored as an integer. Whether the
        // vertex exists is left to checkIndices.
        if (!e.is_number_integer() || e.get<int64_t>() < 0 || e.get<int64_t>() > (1 << 30))
            BadSetting("Mesh", key, "a list of vertex indices");
        out.push_back(e.get<int>());
    }
    return out;
}

// Null gives an empty material slot. Otherwise a new Material is made per call, so two renderers
// naming the same shader do not share one.
std::shared_ptr<Material> MaterialSetting(const Json& v, const char* key)
{
    if (v.is_null())
        return nullptr;
    if (!v.is_object() || !v.contains("shader") || !v["shader"].is_string())
        BadSetting("MeshRenderer", key, "{\"shader\": \"<name>\"}");
    const auto name = v["shader"].get<std::string>();
    auto shader = Shader::Find(name);
    if (!shader)
        throw std::invalid_argument("MeshRenderer setting '" + std::string(key) + "': no shader named '" +
            name + "'");
    return std::make_shared<Material>(shader);
}

} // namespace

std::shared_ptr<Mesh> Mesh::FromSettings(const Json& s)
{
    if (!s.is_object())
        BadSetting("MeshRenderer", "mesh", "an object with \"vertices\" and \"triangles\"");
    auto m = std::make_shared<Mesh>();
    std::string name = "Mesh";
    ReadSetting(s, "Mesh", "name", name);
    m->set_name(std::move(name));
    // Vertices come first because the setters below compare their counts and indices against them.
    // Direct assignment is enough, as the new mesh has no triangles or other arrays yet.
    m->m_vertices = Tuples<Vector3, 3>(s, "vertices", "a list of [x, y, z]");
    m->set_normals(Tuples<Vector3, 3>(s, "normals", "a list of [x, y, z]"));
    m->set_tangents(Tuples<Vector4, 4>(s, "tangents", "a list of [x, y, z, w]"));
    m->set_uv(Tuples<Vector2, 2>(s, "uv", "a list of [u, v]"));
    m->set_colors(Tuples<Color, 4>(s, "colors", "a list of [r, g, b, a]"));
    if (const Json* t = FindSetting(s, "triangles"))
        m->set_triangles(Indices(*t, "triangles"));
    // Read after "triangles", so when both are given the submesh lists win: the count is resized
    // and then each slot is overwritten.
    if (const Json* subs = FindSetting(s, "submeshes"))
    {
        if (!subs->is_array())
            BadSetting("Mesh", "submeshes", "a list of index lists");
        m->set_subMeshCount(int(subs->size()));
        for (size_t i = 0; i < subs->size(); ++i)
            m->SetTriangles(Indices((*subs)[i], "submeshes"), int(i));
    }
    // Needed for a mesh given without triangles, where no setter above has computed the bounds.
    m->RecalculateBounds();
    bool recalc = false;
    ReadSetting(s, "Mesh", "recalculateNormals", recalc);
    // Runs after the triangles are in place, since they supply the faces; the result replaces
    // normals given in the settings.
    if (recalc)
        m->RecalculateNormals();
    return m;
}

// ---- MeshRenderer

MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Renderer(o), mesh(o.mesh), renderingLayerMask(o.renderingLayerMask), sortingLayerID(o.sortingLayerID),
      sortingOrder(o.sortingOrder)
{
}

// The clone shares the mesh with its source. The copy constructor leaves out the bounds cache, and
// registration in the world is left to OnEnable.
std::shared_ptr<Component> MeshRenderer::Clone() const
{
    return std::shared_ptr<MeshRenderer>(new MeshRenderer(*this));
}

int MeshRenderer::layer() const { return gameObject() ? gameObject()->layer : 0; }

// A missing or destroyed mesh gives default bounds, and a renderer without a transform gives the
// mesh's local ones.
Bounds MeshRenderer::computeBounds() const
{
    if (!Alive(mesh))
        return {};
    const Bounds& b = mesh->bounds();
    const Transform* t = transform();
    if (!t)
        return b;
    // Kept while no transform anywhere changed and the mesh and its bounds are the same.
    if (m_cache.epoch == Transform::changeEpoch() && m_cache.mesh == mesh.get() && m_cache.local == b)
        return m_cache.world;
    // The transform is affine: the centre moves as a point, and each world half size is the
    // sum of the moved axes' lengths along it, scaled by the local half sizes.
    const Vector3 o = t->TransformPoint({});
    const Vector3 c = t->TransformPoint(b.center);
    // Subtracting the moved origin removes the translation and leaves the axes with their rotation
    // and scale.
    const Vector3 ax = t->TransformPoint({1, 0, 0}) - o, ay = t->TransformPoint({0, 1, 0}) - o,
                  az = t->TransformPoint({0, 0, 1}) - o;
    const Vector3 e = b.extents;
    // Absolute values keep opposing axes from cancelling. Turned 90 degrees about z, the x axis
    // becomes (0, 1, 0) and the y axis (-1, 0, 0), so half sizes (2, 1, 0) become (1, 2, 0). At
    // other angles the box may be larger than the mesh, but still encloses the local box.
    const Vector3 we{std::fabs(ax.x) * e.x + std::fabs(ay.x) * e.y + std::fabs(az.x) * e.z,
        std::fabs(ax.y) * e.x + std::fabs(ay.y) * e.y + std::fabs(az.y) * e.z,
        std::fabs(ax.z) * e.x + std::fabs(ay.z) * e.y + std::fabs(az.z) * e.z};
    // Stores the inputs along with the result; the local bounds are kept by value, so changed
    // bounds on the same mesh are noticed.
    m_cache = {Transform::changeEpoch(), mesh.get(), b, {c, we}};
    return m_cache.world;
}

void MeshRenderer::OnEnable()
{
    auto& list = RenderWorld::Current().meshRenderers;
    // Appending keeps the order of enabling, which drawing uses to settle ties; the search
    // prevents a second entry, which would draw the renderer twice.
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void MeshRenderer::OnDisable()
{
    // The list holds raw pointers, so a renderer has to leave it before it dies. TryCurrent allows
    // for the world being gone already.
    if (auto* w = RenderWorld::TryCurrent())
        std::erase(w->meshRenderers, this);
}

void MeshRenderer::RegisterType()
{
    ComponentType type;
    type.name = "MeshRenderer";
    type.create = [] { return std::make_shared<MeshRenderer>(); };
    type.settingKeys = {"mesh", "material", "materials", "renderingLayerMask", "sortingLayerID", "sortingOrder"};
    type.applySettings = [](Component& c, const Json& s, const SceneRefResolver&) {
        auto& r = static_cast<MeshRenderer&>(c);
        // An absent key leaves the current mesh alone, while an explicit null removes it.
        if (const Json* m = FindSetting(s, "mesh"))
            r.mesh = m->is_null() ? nullptr : Mesh::FromSettings(*m);
        if (const Json* m = FindSetting(s, "material"))
            r.set_sharedMaterial(MaterialSetting(*m, "material"));
        // Applied after "material", so the list has the last word when both are present. Null
        // entries stay in it as empty slots, which keeps later materials lined up with their
        // submeshes.
        if (const Json* list = FindSetting(s, "materials"))
        {
            if (!list->is_array())
                BadSetting("MeshRenderer", "materials", "a list of {\"shader\": \"<name>\"}");
            std::vector<std::shared_ptr<Material>> mats;
            for (const Json& m : *list)
                mats.push_back(MaterialSetting(m, "materials"));
            r.set_sharedMaterials(std::move(mats));
        }
        ReadSetting(s, "MeshRenderer", "renderingLayerMask", r.renderingLayerMask);
        ReadSetting(s, "MeshRenderer", "sortingLayerID", r.sortingLayerID);
        ReadSetting(s, "MeshRenderer", "sortingOrder", r.sortingOrder);
    };
    ClassRegistry::Register(std::move(type));
}

} // namespace engine
