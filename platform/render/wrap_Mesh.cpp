// Engine.Mesh, Engine.MeshRenderer (also the scene component type "MeshRenderer") and the
// depth and stencil enums for the scripts. Bounds are tables {center, extents, min, max,
// size} of Vector3 values; a table given to a bounds setter needs center and extents.
//
// Ownership: a mesh made by a script is owned by the script and whoever it hands it to; a
// mesh renderer is a scene component owned by its game object.
#include <stdexcept>

#include "lua/Lua.h"
#include "render/Drawing.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace lua {

// Teaches the binding layer to pass Bounds by value as a plain table, which the bounds properties
// below rely on. The two directions differ: Push writes five fields, Check reads only center and
// extents, so changes a script makes to min, max or size are ignored when the table is assigned
// back.
template <>
struct Stack<engine::Bounds>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const engine::Bounds& b)
    {
        // Reserves room for the five named fields and no array part.
        lua_createtable(L, 0, 5);
        const std::pair<const char*, engine::Vector3> fields[] = {
            {"center", b.center}, {"extents", b.extents}, {"min", b.min()}, {"max", b.max()}, {"size", b.size()}};
        for (const auto& [name, v] : fields)
        {
            // The vector lands on top and the table moves to -2; lua_setfield then pops the
            // vector, so each turn ends with the table on top again.
            Stack<engine::Vector3>::Push(L, v);
            lua_setfield(L, -2, name);
        }
        // One value, the table, is left on the stack.
        return 1;
    }
    static engine::Bounds Check(lua_State* L, int idx)
    {
        if (lua_type(L, idx) != LUA_TTABLE)
            throw std::invalid_argument("bounds {center, extents} expected");
        engine::Bounds b;
        // The lookups below push values, which would shift what a relative index points at, so it
        // is made absolute first: with 4 values on the stack, -1 becomes 4 + -1 + 1 = 4.
        // Pseudo-indices, at or below LUA_REGISTRYINDEX, do not move and stay as they are.
        if (idx < 0 && idx > LUA_REGISTRYINDEX)
            idx = lua_gettop(L) + idx + 1;
        lua_getfield(L, idx, "center");
        b.center = Stack<engine::Vector3>::Check(L, -1);
        // Each field is popped once read, so the stack has its former height on return.
        lua_pop(L, 1);
        lua_getfield(L, idx, "extents");
        b.extents = Stack<engine::Vector3>::Check(L, -1);
        lua_pop(L, 1);
        return b;
    }
    // Looks at the type only, so any table passes; missing fields come up in Check.
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

} // namespace lua

namespace {

// Runs at static initialization, so the component type is known without a script having loaded
// these bindings.
[[maybe_unused]] const bool kMeshRendererTypeRegistered = [] {
    engine::MeshRenderer::RegisterType();
    return true;
}();

// Engine.Mesh() is empty; Engine.Mesh(other) copies other.
std::shared_ptr<engine::Mesh> MeshFrom(lua::Varargs args)
{
    // An explicit nil counts as no argument. The size is tested first, so argument 0 is only
    // inspected when it exists.
    if (args.size() == 0 || args.type(0) == LUA_TNIL)
        return std::make_shared<engine::Mesh>();
    auto m = args.get<std::shared_ptr<engine::Mesh>>(0);
    // Alive is used rather than a plain null test, since a shared pointer can still hold an object
    // that was destroyed.
    if (!engine::Alive(m))
        throw std::invalid_argument("a mesh to copy is needed");
    return m->Copy();
}

} // namespace

LUA_BINDINGS(Mesh)
{
    using namespace engine;
    // The getter lambdas return by value, because a deduced return type drops references. A script
    // therefore works on a copy, and has to assign a changed array or bounds back through the
    // setter for the mesh to see it.
    lua::Class<Mesh, Object>(L, "Engine.Mesh")
        .Factory(&MeshFrom)
        .Property("name", [](const Mesh& m) { return m.name(); }, [](Mesh& m, std::string n) { m.set_name(std::move(n)); })
        .Property("vertices", [](const Mesh& m) { return m.vertices(); }, &Mesh::set_vertices)
        .Property("normals", [](const Mesh& m) { return m.normals(); }, &Mesh::set_normals)
        .Property("tangents", [](const Mesh& m) { return m.tangents(); }, &Mesh::set_tangents)
        .Property("uv", [](const Mesh& m) { return m.uv(); }, &Mesh::set_uv)
        .Property("colors", [](const Mesh& m) { return m.colors(); }, &Mesh::set_colors)
        .Property("triangles", &Mesh::triangles, &Mesh::set_triangles)
        .Property("subMeshCount", &Mesh::subMeshCount, &Mesh::set_subMeshCount)
        .Property("vertexCount", &Mesh::vertexCount)
        .Property("bounds", [](const Mesh& m) { return m.bounds(); }, &Mesh::set_bounds)
        .Method("GetTriangles", [](const Mesh& m, int submesh) { return m.GetTriangles(submesh); })
        .Method("SetTriangles", &Mesh::SetTriangles)
        .Method("RecalculateBounds", &Mesh::RecalculateBounds)
        .Method("RecalculateNormals", &Mesh::RecalculateNormals)
        .Method("Clear", &Mesh::Clear);

    lua::Enum<CompareFunction>(L, "Engine.CompareFunction",
        {{"Disabled", CompareFunction::Disabled}, {"Never", CompareFunction::Never},
            {"Less", CompareFunction::Less}, {"Equal", CompareFunction::Equal},
            {"LessEqual", CompareFunction::LessEqual}, {"Greater", CompareFunction::Greater},
            {"NotEqual", CompareFunction::NotEqual}, {"GreaterEqual", CompareFunction::GreaterEqual},
            {"Always", CompareFunction::Always}});
    lua::Enum<StencilOp>(L, "Engine.StencilOp",
        {{"Keep", StencilOp::Keep}, {"Zero", StencilOp::Zero}, {"Replace", StencilOp::Replace},
            {"IncrementSaturate", StencilOp::IncrementSaturate},
            {"DecrementSaturate", StencilOp::DecrementSaturate}, {"Invert", StencilOp::Invert},
            {"IncrementWrap", StencilOp::IncrementWrap}, {"DecrementWrap", StencilOp::DecrementWrap}});

    // No factory, since a renderer comes from its game object. Its bounds are read-only, unlike
    // those of a mesh.
    lua::Class<MeshRenderer, Renderer>(L, "Engine.MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("renderingLayerMask", &MeshRenderer::renderingLayerMask)
        .Field("sortingLayerID", &MeshRenderer::sortingLayerID)
        .Field("sortingOrder", &MeshRenderer::sortingOrder)
        .Property("bounds", &MeshRenderer::bounds);
}
