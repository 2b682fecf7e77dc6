/*
 * Checks the rules a mesh keeps for its arrays and the component that places a mesh in the render
 * world. The mesh tests start from one small helper shape and compare recalculated bounds,
 * normals, refused arrays and deep copies with values worked out by hand. The renderer tests
 * construct an Engine first, then follow one component through transform, enabling, copying and
 * destruction by watching the world's list of mesh renderers. The last test goes through the class
 * registry instead, turning JSON settings into a mesh and materials.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"

using namespace engine;

namespace {

// Compares with an absolute tolerance for each component, because normalising and rotating leave
// small float errors that exact equality would reject.
void ExpectNear(Vector3 a, Vector3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Two triangles sharing vertex 0: a right triangle of area 2 in the xy plane and one of area
// 0.5 in the xz plane.
std::shared_ptr<Mesh> TwoFaces()
{
    auto m = std::make_shared<Mesh>();
    m->set_name("faces");
    // Vertex 5 belongs to no triangle. It stretches the bounds to 5 on each axis and gives the
    // normals test a vertex without a face.
    m->set_vertices({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}});
    m->set_triangles({0, 1, 2, 0, 3, 4});
    return m;
}

} // namespace

TEST(Mesh, BoundsAndNormalsAreRecalculated)
{
    auto m = TwoFaces();
    // Setting triangles recalculates the bounds over every vertex, used or not.
    EXPECT_EQ(m->bounds(), Bounds::FromMinMax({0, 0, 0}, {5, 5, 5}));
    // The second triple is the extents, not a maximum corner, and a box set by hand stands until
    // the bounds are recalculated.
    m->set_bounds({{1, 1, 1}, {9, 9, 9}});
    EXPECT_EQ(m->bounds().extents, (Vector3{9, 9, 9}));
    m->RecalculateBounds();
    ExpectNear(m->bounds().center, {2.5f, 2.5f, 2.5f});

    m->RecalculateNormals();
    const auto& n = m->normals();
    // Fatal on a wrong size, since the lines below index up to 5.
    ASSERT_EQ(n.size(), 6u);
    // (b - a) x (c - a): (0,2,0) x (2,0,0) = (0,0,-4); (1,0,0) x (0,0,1) = (0,-1,0).
    ExpectNear(n[1], {0, 0, -1});
    ExpectNear(n[3], {0, -1, 0});
    // The shared vertex weighs the larger face four times as much.
    ExpectNear(n[0], Vector3{0, -1, -4}.normalized());
    ExpectNear(n[5], {0, 0, 0}); // in no triangle

    // Clearing drops the submeshes as well as the vertices, and the box goes back to the default
    // one.
    m->Clear();
    EXPECT_EQ(m->vertexCount(), 0);
    EXPECT_EQ(m->subMeshCount(), 0);
    EXPECT_EQ(m->bounds(), Bounds{});
}

// Runs each refused call on a fresh mesh and checks that the throw left the vertices, triangles
// and uv as they were.
TEST(Mesh, RefusedArraysLeaveTheMeshUnchanged)
{
    struct Case
    {
        const char* what;
        void (*apply)(Mesh&);
    } cases[] = {
        {"not whole triangles", [](Mesh& m) { m.set_triangles({0, 1}); }},
        {"index past the vertices", [](Mesh& m) { m.set_triangles({0, 1, 6}); }},
        {"negative index", [](Mesh& m) { m.SetTriangles({0, -1, 2}, 0); }},
        {"no such submesh", [](Mesh& m) { m.SetTriangles({0, 1, 2}, 1); }},
        {"normals for other vertices", [](Mesh& m) { m.set_normals({{0, 0, 1}}); }},
        {"uv for other vertices", [](Mesh& m) { m.set_uv(std::vector<Vector2>(7)); }},
        {"colours for other vertices", [](Mesh& m) { m.set_colors(std::vector<Color>(2)); }},
        {"vertices the triangles outgrow", [](Mesh& m) { m.set_vertices({{0, 0, 0}, {1, 1, 1}}); }},
        {"negative submesh count", [](Mesh& m) { m.set_subMeshCount(-1); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto m = TwoFaces();
        // Six entries match the six vertices, so a setter that dropped attributes before it threw
        // would show up in the uv size.
        m->set_uv(std::vector<Vector2>(6));
        EXPECT_ANY_THROW(c.apply(*m));
        EXPECT_EQ(m->vertexCount(), 6);
        EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2, 0, 3, 4}));
        EXPECT_EQ(m->uv().size(), 6u);
    }
    // New vertices of another count drop the attributes that no longer match.
    auto m = TwoFaces();
    m->set_uv(std::vector<Vector2>(6));
    // Eight vertices still cover the highest index in use, 4, so the call is accepted, unlike the
    // two vertices in the table above.
    m->set_vertices(std::vector<Vector3>(8));
    EXPECT_TRUE(m->uv().empty());
}

TEST(Mesh, SubmeshesAndCopies)
{
    auto m = TwoFaces();
    // Raising the count keeps the triangles of submesh 0 and makes index 1 valid for the next
    // call.
    m->set_subMeshCount(2);
    m->SetTriangles({3, 4, 5}, 1);
    EXPECT_EQ(m->GetTriangles(0), (std::vector<int>{0, 1, 2, 0, 3, 4}));
    // The whole-mesh list is the submeshes joined in index order: six indices from submesh 0, then
    // three from submesh 1.
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2, 0, 3, 4, 3, 4, 5}));
    EXPECT_THROW(m->GetTriangles(2), std::out_of_range);

    m->set_colors(std::vector<Color>(6, Color{1, 0, 0, 1}));
    auto copy = m->Copy();
    EXPECT_EQ(copy->name(), "faces");
    EXPECT_NE(copy->GetInstanceID(), m->GetInstanceID());
    // Overwriting the source after the copy shows that the copy owns its arrays; shared storage
    // would turn vertex 5 into zero.
    m->set_vertices(std::vector<Vector3>(6));
    m->set_triangles({0, 1, 2});
    EXPECT_EQ(copy->vertices()[5], (Vector3{5, 5, 5}));
    EXPECT_EQ(copy->subMeshCount(), 2);
    EXPECT_EQ(copy->GetTriangles(1), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(copy->colors()[0], (Color{1, 0, 0, 1}));
    EXPECT_EQ(copy->bounds(), Bounds::FromMinMax({0, 0, 0}, {5, 5, 5}));
}

TEST(MeshRenderer, WorldBoundsListingAndCopies)
{
    Engine engine;
    auto go = GameObject::Create("r");
    go->layer = 5;
    // The position is applied last and adds 10 to x, so the turned range [-2, 1] ends up as [8,
    // 11] in the bounds below.
    go->transform()->set_localPosition({10, 0, 0});
    go->transform()->set_localScale({2, 1, 1});
    go->transform()->set_localEulerAngles({0, 0, 90});
    auto r = go->AddComponent<MeshRenderer>();
    EXPECT_EQ(r->renderingLayerMask, 1u);
    EXPECT_EQ(r->bounds(), Bounds{}); // no mesh
    r->mesh = std::make_shared<Mesh>();
    r->mesh->set_vertices({{-1, -1, 0}, {1, 2, 0}, {0, 0, 3}});
    r->mesh->set_triangles({0, 1, 2});
    // Scaled along x to [-2, 2], then turned a quarter about z: y becomes [-2, 2], x [-2, 1].
    const Bounds b = r->bounds();
    ExpectNear(b.min(), {8, -2, 0});
    ExpectNear(b.max(), {11, 2, 3});
    EXPECT_EQ(r->layer(), 5);

    // Held by reference, so each later check sees the list as it is at that moment without
    // fetching it again.
    auto& list = RenderWorld::Current().meshRenderers;
    EXPECT_EQ(list, (std::vector<MeshRenderer*>{r.get()}));
    r->set_enabled(false);
    EXPECT_TRUE(list.empty());
    r->set_enabled(true);
    // The component stays enabled here; an inactive game object alone is enough to take it off the
    // list.
    go->SetActive(false);
    EXPECT_TRUE(list.empty());
    go->SetActive(true);

    r->sortingOrder = 3;
    // Instantiating a component copies its game object too, which is why the copy reports layer 5.
    // The mesh pointer is shared, not cloned.
    auto copy = Instantiate(r);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->mesh, r->mesh);
    EXPECT_EQ(copy->sortingOrder, 3);
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(list, (std::vector<MeshRenderer*>{r.get(), copy.get()}));
    // Takes effect at once, so the list can be checked without stepping the engine.
    Object::DestroyImmediate(copy->gameObjectPtr());
    EXPECT_EQ(list, (std::vector<MeshRenderer*>{r.get()}));
}

TEST(MeshRenderer, SceneSettingsAuthorTheMeshInline)
{
    Engine engine;
    Shader::Register("Test/Unlit", {}, {ShaderPass{"SRPDefaultUnlit", 2000, nullptr}});
    // Registration has to come before the lookup by class name, which the test needs for the
    // settings function.
    MeshRenderer::RegisterType();
    const ComponentType* type = ClassRegistry::Find("MeshRenderer");
    ASSERT_TRUE(type);
    auto r = GameObject::Create("r")->AddComponent<MeshRenderer>();
    type->applySettings(*r, nlohmann::ordered_json::parse(R"({
        "mesh": {"name": "quad", "vertices": [[0,0,0],[0,1,0],[1,1,0],[1,0,0]],
                 "uv": [[0,0],[0,1],[1,1],[1,0]], "colors": [[1,1,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,0.5]],
                 "submeshes": [[0,1,2],[0,2,3]], "recalculateNormals": true},
        "materials": [{"shader": "Test/Unlit"}, {"shader": "Test/Unlit"}],
        "renderingLayerMask": -1, "sortingLayerID": 2, "sortingOrder": -4})"),
        {});
    ASSERT_TRUE(r->mesh);
    EXPECT_EQ(r->mesh->name(), "quad");
    EXPECT_EQ(r->mesh->subMeshCount(), 2);
    EXPECT_EQ(r->mesh->GetTriangles(1), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(r->mesh->bounds(), Bounds::FromMinMax({0, 0, 0}, {1, 1, 0}));
    // Vertex 3 is only in triangle 0, 2, 3: (1,1,0) x (1,0,0) = (0,0,-1).
    ExpectNear(r->mesh->normals()[3], {0, 0, -1});
    EXPECT_EQ(r->mesh->colors()[3].a, 0.5f);
    EXPECT_EQ(r->sharedMaterials().size(), 2u);
    // The -1 in the JSON becomes the unsigned mask with all 32 bits set.
    EXPECT_EQ(r->renderingLayerMask, 0xFFFFFFFFu);
    EXPECT_EQ(r->sortingLayerID, 2);
    EXPECT_EQ(r->sortingOrder, -4);

    // One fault each: a vertex with two components, index 1 with a single vertex, two uvs for one
    // vertex, an unregistered shader and a fractional integer.
    for (const char* bad : {R"({"mesh": {"vertices": [[0,0]]}})", R"({"mesh": {"vertices": [[0,0,0]], "triangles": [0,0,1]}})",
             R"({"mesh": {"vertices": [[0,0,0]], "uv": [[0,0],[1,1]]}})", R"({"material": {"shader": "Nope"}})",
             R"({"sortingOrder": 1.5})"})
    {
        SCOPED_TRACE(bad);
        EXPECT_THROW(type->applySettings(*r, nlohmann::ordered_json::parse(bad), {}), std::invalid_argument);
    }
}
