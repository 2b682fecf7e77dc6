// The UI mesh renderer: scaling, stencil materials, clipping, the property copy and the
// ownership of its copies.
#include <gtest/gtest.h>

#include <cmath>

#include "Rendering/UIMeshRenderer.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Shader.h"
#include "ui/Canvas.h"
#include "ui/CanvasRenderer.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/RectMask2D.h"
#include "ui/UIWorld.h"

using namespace engine;
using tessary::UIMeshRenderer;
using Prop = UIMeshRenderer::AnimatableProperty;

namespace {

// Ids rather than names, because the stencil test compares them with the id of each entry in a
// material's values().
const int kStencil = Shader::PropertyToID("_Stencil");
const int kStencilComp = Shader::PropertyToID("_StencilComp");
const int kStencilOp = Shader::PropertyToID("_StencilOp");
const int kReadMask = Shader::PropertyToID("_StencilReadMask");
const int kWriteMask = Shader::PropertyToID("_StencilWriteMask");
const int kColorMask = Shader::PropertyToID("_ColorMask");

// Vertex 0 lies at lo and vertex 2 at hi, which is why the tests read those two indices. The z of
// the two lower vertices comes from lo and that of the two upper ones from hi, so a quad with
// different z values is tilted and its bounds still span lo to hi.
std::shared_ptr<Mesh> Quad(Vector3 lo, Vector3 hi)
{
    auto m = std::make_shared<Mesh>();
    m->set_vertices({{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}});
    m->set_triangles({0, 1, 2, 2, 3, 0});
    return m;
}

// Members are initialised in declaration order, so the engine exists before the shaders are
// registered and before the constructor creates objects, and it is destroyed after them. Keep it
// first.
struct Rig
{
    Engine engine;
    // These four declarations are what the property copy test relies on; its fifth name, _Missing,
    // is absent here, so a material on this shader does not have it.
    std::shared_ptr<Shader> shader = Shader::Register("Test/UIMesh",
        {{"_Tint", ShaderPropertyType::Color}, {"_Amount", ShaderPropertyType::Float},
            {"_Offset", ShaderPropertyType::Vector}, {"_MainTex", ShaderPropertyType::Texture}},
        {{}});
    // Registered so that the stencil test can compare a masked child's shader with it.
    std::shared_ptr<Shader> uiDefault = Shader::Register("UI/Default", {}, {{}});
    std::shared_ptr<GameObject> canvasObject;

    Rig()
    {
        canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<LayoutRect>();
        canvasObject->AddComponent<Canvas>();
    }

    // A null parent puts the object directly under the canvas. The size is set after parenting,
    // through sizeDelta.
    std::shared_ptr<GameObject> UIObject(const std::string& name, Transform* parent, Vector2 size)
    {
        auto go = GameObject::Create(name);
        auto r = go->AddComponent<LayoutRect>();
        go->transform()->SetParent(parent ? parent : canvasObject->transform(), false);
        r->set_sizeDelta(size);
        return go;
    }

    // A renderer with its canvas renderer, configured before it is enabled.
    std::shared_ptr<UIMeshRenderer> Renderer(std::shared_ptr<GameObject> go, std::shared_ptr<Mesh> mesh,
        std::function<void(UIMeshRenderer&)> configure = {})
    {
        // While the object is inactive the new components are not set up. The first setup happens
        // in SetActive(true) below and so sees the mesh, the material and the flags together; that
        // is why rebuilds() is already 1 when this method returns. Configuring an active object
        // would run the setup with default flags.
        go->SetActive(false);
        go->AddComponent<CanvasRenderer>();
        auto r = go->AddComponent<UIMeshRenderer>();
        r->mesh = std::move(mesh);
        // Each renderer gets a fresh material, so a test can tell the authored one from a copy by
        // comparing pointers.
        r->Material = std::make_shared<Material>(shader);
        // Runs after the mesh and material are assigned, so a callback may replace either. An
        // empty function tests false and is skipped.
        if (configure)
            configure(*r);
        go->SetActive(true);
        return r;
    }
};

// Dereferences without a check, so it fits only objects that have a CanvasRenderer, such as those
// set up by Rig::Renderer. The reference points into the game object and must not outlive it.
CanvasRenderer& CR(const UIMeshRenderer& r) { return *r.gameObject()->GetComponent<CanvasRenderer>(); }

// The scale brings the maximum corner of the source bounds to half the rectangle. For 300 x 100
// and a maximum of 1, x is scaled by 150 and y by 50, and z follows the width. With preserveAspect
// the smaller factor serves both axes: the tall mesh in a 100 x 100 rectangle has 50/1 and 50/2,
// so 25 is used and the corner lands at (25, 50).
TEST(UIMeshRenderer, ScalesTheCopyToTheRectangle)
{
    struct Case
    {
        const char* what;
        Vector3 lo, hi;
        Vector2 size;
        bool preserve;
        // Compared with vertices 0 and 2 of the copy, where Quad puts lo and hi.
        Vector3 expectLo, expectHi;
    } cases[] = {
        {"2x2 stretched", {-1, -1, -1}, {1, 1, 1}, {300, 100}, false, {-150, -50, -150}, {150, 50, 150}},
        {"2x2 kept square", {-1, -1, 0}, {1, 1, 0}, {300, 100}, true, {-50, -50, 0}, {50, 50, 0}},
        {"tall kept", {-1, -2, 0}, {1, 2, 0}, {100, 100}, true, {-25, -50, 0}, {25, 50, 0}},
        // Not centred: the maximum corner lands at half the size, the minimum does not mirror it.
        {"bounds 0..2", {0, 0, 0}, {2, 2, 2}, {300, 100}, false, {0, 0, 0}, {150, 50, 150}},
        // A maximum of 0 on x gives an infinite scale: taken as 0.
        {"max x 0", {-2, -1, 0}, {0, 1, 0}, {300, 100}, false, {0, -50, 0}, {0, 50, 0}},
        // 0 over 0 on a zero-size rectangle.
        {"0 over 0", {-1, -2, 0}, {1, 0, 0}, {0, 0}, false, {0, 0, 0}, {0, 0, 0}},
    };
    // A new rig for each row keeps one row's objects and meshes out of the next.
    for (const auto& c : cases)
    {
        Rig rig;
        auto go = rig.UIObject("m", nullptr, c.size);
        auto r = rig.Renderer(go, Quad(c.lo, c.hi), [&](UIMeshRenderer& m) { m.preserveAspect = c.preserve; });
        // No frame has run yet: activating the object is enough to hand over the scaled copy.
        auto copy = CR(*r).GetMesh();
        ASSERT_TRUE(copy) << c.what;
        EXPECT_NE(copy, r->mesh) << c.what;
        const auto& v = copy->vertices();
        // Fatal, since vertices 0 and 2 are indexed next.
        ASSERT_EQ(v.size(), 4u);
        for (auto [got, want] : {std::pair{v[0], c.expectLo}, std::pair{v[2], c.expectHi}})
        {
            EXPECT_FLOAT_EQ(got.x, want.x) << c.what;
            EXPECT_FLOAT_EQ(got.y, want.y) << c.what;
            EXPECT_FLOAT_EQ(got.z, want.z) << c.what;
        }
        // Vertices 1 and 3 are not compared with exact values, so this loop is what catches an
        // infinity or a NaN in them.
        for (const auto& p : v)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what;
        EXPECT_TRUE(std::isfinite(copy->bounds().extents.x)) << c.what;
        // The bounds have to follow the scaled vertices: in the first row they end at 150, not at
        // the source's 1.
        EXPECT_EQ(copy->bounds().max().x, std::max(c.expectLo.x, c.expectHi.x)) << c.what;
        EXPECT_EQ(r->baseVertices()[2].x, c.hi.x) << c.what; // unscaled
        EXPECT_EQ(r->mesh->vertices()[2].x, c.hi.x) << c.what; // the source is never changed
    }
}

// With mask set, the material gets comparison 8 and operation 2, and showMaskGraphic chooses
// between colour mask 15 and 0. With maskable alone it gets 3 and 0, a read mask of 1, a write
// mask of 0 and no colour mask. When both flags are set, the mask values apply.
TEST(UIMeshRenderer, StencilMaterialsPerMode)
{
    struct Case
    {
        const char* what;
        bool mask, show, maskable;
        int comp, op, colorMask; // colorMask -1: not set
        // True where the renderer is a mask: only then are the child images collected and given
        // stencil materials.
        bool childMasked;
    } cases[] = {
        {"mask, shown", true, true, false, 8, 2, 15, true},
        {"mask, hidden", true, false, false, 8, 2, 0, true},
        {"mask and maskable: mask wins", true, false, true, 8, 2, 0, true},
        {"maskable", false, false, true, 3, 0, -1, false},
    };
    for (const auto& c : cases)
    {
        Rig rig;
        auto go = rig.UIObject("m", nullptr, {100, 100});
        // The children and their images must exist before the renderer is enabled, because its
        // setup is what collects them.
        auto child = rig.UIObject("child", go->transform(), {10, 10});
        auto childImage = child->AddComponent<Image>();
        auto plain = rig.UIObject("plain", go->transform(), {10, 10});
        auto plainImage = plain->AddComponent<Image>();
        // An image that is not maskable still counts among the two collected children, but its
        // material must remain ownMaterial.
        plainImage->maskable = false;
        auto ownMaterial = std::make_shared<Material>(rig.shader);
        plainImage->set_material(ownMaterial);
        auto hidden = rig.UIObject("hidden", go->transform(), {10, 10});
        auto hiddenImage = hidden->AddComponent<Image>();
        // Deactivated before the setup runs, so the image is passed over and its stencil
        // comparison reads 0 afterwards.
        hidden->SetActive(false);

        auto r = rig.Renderer(go, Quad({-1, -1, 0}, {1, 1, 0}), [&](UIMeshRenderer& m) {
            m.mask = c.mask;
            m.showMaskGraphic = c.show;
            m.maskable = c.maskable;
        });
        auto mat = CR(*r).GetMaterial();
        ASSERT_TRUE(mat) << c.what;
        // The stencil values go onto a copy, so that the authored material is not changed.
        EXPECT_NE(mat, r->Material) << c.what;
        EXPECT_EQ(mat->GetInt(kStencil), 1) << c.what;
        EXPECT_EQ(mat->GetInt(kStencilComp), c.comp) << c.what;
        EXPECT_EQ(mat->GetInt(kStencilOp), c.op) << c.what;
        // Scanning the entries tells a colour mask that was set to 0, as for a hidden mask, from
        // one that was not set at all.
        bool colorMaskSet = false;
        for (auto& v : mat->values())
            colorMaskSet |= v.id == kColorMask;
        EXPECT_EQ(colorMaskSet, c.colorMask >= 0) << c.what;
        if (c.colorMask >= 0)
            EXPECT_EQ(mat->GetInt(kColorMask), c.colorMask) << c.what;
        if (!c.mask)
        {
            EXPECT_EQ(mat->GetInt(kReadMask), 1) << c.what;
            EXPECT_EQ(mat->GetInt(kWriteMask), 0) << c.what;
        }

        if (c.childMasked)
        {
            // This image had no material assigned, so its masked one is expected on UI/Default,
            // with the same four stencil values as a maskable renderer: 3, 0, 1 and 0.
            auto cm = childImage->material();
            ASSERT_TRUE(cm);
            EXPECT_EQ(cm->shader(), rig.uiDefault) << c.what;
            EXPECT_EQ(cm->GetInt(kStencilComp), 3) << c.what;
            EXPECT_EQ(cm->GetInt(kStencilOp), 0) << c.what;
            EXPECT_EQ(cm->GetInt(kReadMask), 1) << c.what;
            EXPECT_EQ(cm->GetInt(kWriteMask), 0) << c.what;
            EXPECT_EQ(r->childImage().size(), 2u) << c.what; // the inactive one is not collected
        }
        else
            EXPECT_TRUE(r->childImage().empty()) << c.what;
        EXPECT_EQ(plainImage->material(), ownMaterial) << c.what;
        EXPECT_NE(hiddenImage->material()->shader(), nullptr);
        EXPECT_EQ(hiddenImage->material()->GetInt(kStencilComp), 0) << c.what;
    }

    // Plain mode hands over the authored material itself.
    Rig rig;
    auto r = rig.Renderer(rig.UIObject("m", nullptr, {10, 10}), Quad({-1, -1, 0}, {1, 1, 0}));
    EXPECT_EQ(CR(*r).GetMaterial(), r->Material);
    EXPECT_FALSE(CR(*r).GetTexture());
}

// One renderer passes through a valid mask, a mask without area, a disabled mask, opting out and
// being disabled. Each stage starts from the state the last one left, and raised is a running
// total (0, 1, 2), so a step inserted in the middle shifts the later expectations.
TEST(UIMeshRenderer, RectangularClippingCullsOnlyOnAnInvalidRectangle)
{
    Rig rig;
    auto maskObject = rig.UIObject("mask", nullptr, {50, 50});
    auto mask = maskObject->AddComponent<RectMask2D>();
    mask->softness = {3, 4};
    auto go = rig.UIObject("m", maskObject->transform(), {20, 20});
    go->transform()->asLayoutRect()->set_anchoredPosition({400, 0}); // far outside the mask
    // Enabled after the mask is in place, so the renderer finds it during its own setup and
    // parentMask() is right before any frame has run.
    auto r = rig.Renderer(go, Quad({-1, -1, 0}, {1, 1, 0}));
    int raised = 0;
    bool last = false;
    // Added after the renderer is enabled, so only changes from here on are counted.
    r->onCullStateChanged().Add([&](bool culled) {
        ++raised;
        last = culled;
    });
    EXPECT_EQ(r->parentMask(), mask.get());
    // The clip rectangle, the softness and the cull state reach the canvas renderer during the
    // frame step.
    rig.engine.Step();
    EXPECT_FALSE(CR(*r).cull); // a valid rectangle that misses the mesh does not cull it
    EXPECT_TRUE(CR(*r).hasRectClipping());
    EXPECT_EQ(CR(*r).clipRect().width, 50);
    EXPECT_EQ(CR(*r).clippingSoftness, (Vector2{3, 4}));
    EXPECT_EQ(raised, 0);

    // Taken as a baseline because only the increase matters: one change of state adds exactly one
    // marker.
    const int markers = UIWorld::Current().markerCount("MaskableGraphic.cullingChanged");
    maskObject->transform()->asLayoutRect()->set_sizeDelta({0, 50}); // no area
    rig.engine.Step();
    EXPECT_TRUE(CR(*r).cull);
    EXPECT_FALSE(CR(*r).hasRectClipping());
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(last);
    EXPECT_EQ(UIWorld::Current().markerCount("MaskableGraphic.cullingChanged"), markers + 1);
    rig.engine.Step(); // the same state again raises nothing
    EXPECT_EQ(raised, 1);

    // Leaving the mask unculls it; a renderer out of clipping is not registered.
    mask->set_enabled(false);
    // No step in between: disabling the mask unculls the renderer and clears its parent at once,
    // and the change back raises the event a second time.
    EXPECT_FALSE(CR(*r).cull);
    EXPECT_EQ(r->parentMask(), nullptr);
    EXPECT_EQ(raised, 2);
    // Registering does not depend on the mask's area, which is still 0 wide here.
    mask->set_enabled(true);
    EXPECT_EQ(r->parentMask(), mask.get());
    // The flag takes effect when RecalculateClipping runs, so the two belong together.
    r->maskableForClip = false;
    r->RecalculateClipping();
    EXPECT_TRUE(mask->clippables().empty());
    // Registers the renderer again first; otherwise the empty list after disabling would prove
    // nothing.
    r->maskableForClip = true;
    r->RecalculateClipping();
    r->set_enabled(false); // disabling removes it and culls it
    EXPECT_TRUE(mask->clippables().empty());
    EXPECT_TRUE(CR(*r).cull);
    // Disabling also takes the mesh away from the canvas renderer.
    EXPECT_FALSE(CR(*r).GetMesh());
}

// Without a mesh there is nothing to scale or draw, but finding the mask and the cull state on
// disable and enable work as usual.
TEST(UIMeshRenderer, WithoutASourceMesh)
{
    Rig rig;
    auto go = rig.UIObject("m", nullptr, {30, 30});
    // The mask sits on the renderer's own object and still counts as its parent mask.
    auto mask = go->AddComponent<RectMask2D>();
    auto r = rig.Renderer(go, nullptr);
    EXPECT_FALSE(CR(*r).GetMesh());
    EXPECT_FALSE(CR(*r).GetMaterial());
    EXPECT_EQ(r->parentMask(), mask.get());
    r->set_enabled(false);
    EXPECT_TRUE(CR(*r).cull);
    r->set_enabled(true);
    EXPECT_FALSE(CR(*r).cull);
    // With a mesh, a new size would cause a rebuild on the next frame; here the count must stay at
    // 0.
    go->transform()->asLayoutRect()->set_sizeDelta({60, 60});
    rig.engine.Step();
    EXPECT_FALSE(CR(*r).GetMesh());
    EXPECT_EQ(r->rebuilds(), 0);
}

TEST(UIMeshRenderer, RebuildsOnceOnTheFirstFrameThenOnlyOnSizeChanges)
{
    Rig rig;
    auto go = rig.UIObject("m", nullptr, {30, 30});
    auto r = rig.Renderer(go, Quad({-1, -1, 0}, {1, 1, 0}));
    EXPECT_EQ(r->rebuilds(), 1);
    // Holding the pointer keeps the object readable after it is replaced, so IsAlive() reports an
    // explicit destruction and not merely a dropped reference.
    auto first = CR(*r).GetMesh();
    rig.engine.Step();
    EXPECT_EQ(r->rebuilds(), 2); // the remembered size starts at 0
    EXPECT_FALSE(first->IsAlive()); // the replaced copy is freed
    rig.engine.Step();
    rig.engine.Step();
    EXPECT_EQ(r->rebuilds(), 2);
    // Changing the width alone is enough for a rebuild. The maximum corner of 1 then lands at 60 /
    // 2 = 30.
    go->transform()->asLayoutRect()->set_sizeDelta({60, 30});
    rig.engine.Step();
    EXPECT_EQ(r->rebuilds(), 3);
    EXPECT_FLOAT_EQ(CR(*r).GetMesh()->vertices()[2].x, 30);
    EXPECT_EQ(r->cachedWidth(), 60);
}

// Once a frame the listed properties are taken from the property block of the MeshRenderer on the
// same object and written to the material the canvas renderer uses. Zero values and names the
// material lacks are skipped.
TEST(UIMeshRenderer, CopiesAnimatedValuesOntoTheMaterialInUse)
{
    Rig rig;
    auto go = rig.UIObject("m", nullptr, {30, 30});
    auto meshRenderer = go->AddComponent<MeshRenderer>();
    auto r = rig.Renderer(go, Quad({-1, -1, 0}, {1, 1, 0}), [](UIMeshRenderer& m) {
        m.maskable = true; // the copy is the material in use
        m._animatableProperties = {Prop::Make("_Tint", Prop::Type::Color), Prop::Make("_Amount", Prop::Type::Range),
            Prop::Make("_Offset", Prop::Type::Vector), Prop::Make("_MainTex", Prop::Type::Texture),
            Prop::Make("_Missing", Prop::Type::Float)};
    });
    auto mat = CR(*r).GetMaterial();
    // Values other than zero to start from, so that a zero copied by mistake would show.
    mat->SetColor("_Tint", {0.1f, 0.2f, 0.3f, 1});
    mat->SetFloat("_Amount", 7);
    mat->SetVector("_Offset", {1, 1, 1, 1});

    rig.engine.Step(); // no block: nothing copied
    EXPECT_EQ(mat->GetFloat("_Amount"), 7);

    MaterialPropertyBlock block;
    block.SetColor("_Tint", {0, 0, 0, 0}); // the zero colour is not copied
    block.SetFloat("_Amount", 0);           // nor a zero float
    // The zero test covers the vector as a whole: one component other than 0 is enough, and then
    // the zeros are copied too, turning (1, 1, 1, 1) into (0, 2, 0, 0).
    block.SetVector("_Offset", {0, 2, 0, 0});
    auto tex = std::make_shared<Material>(rig.shader); // any object serves as a texture value
    block.SetTexture("_MainTex", tex);
    block.SetFloat("_Missing", 5); // the material has no such property
    meshRenderer->SetPropertyBlock(block);
    rig.engine.Step();
    EXPECT_EQ(mat->GetColor("_Tint"), (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(mat->GetFloat("_Amount"), 7);
    EXPECT_EQ(mat->GetVector("_Offset"), (Vector4{0, 2, 0, 0}));
    EXPECT_EQ(mat->GetTexture("_MainTex"), tex);
    EXPECT_FALSE(mat->HasProperty("_Missing"));
    EXPECT_EQ(mat->GetFloat("_Missing"), 0);

    block.SetColor("_Tint", {0.5f, 0, 0, 1});
    block.SetFloat("_Amount", 0.25f);
    meshRenderer->SetPropertyBlock(block);
    rig.engine.Step();
    EXPECT_EQ(mat->GetColor("_Tint"), (Color{0.5f, 0, 0, 1}));
    EXPECT_EQ(mat->GetFloat("_Amount"), 0.25f);
    EXPECT_EQ(r->Material->GetFloat("_Amount"), 0); // the authored material is untouched
}

// Three kinds of copy are followed: the renderer's own material, the materials given to child
// images, and the scaled mesh. Disabling gives the children their materials back, the next enable
// frees the old material copies, and destroying the renderer frees whatever it still holds.
TEST(UIMeshRenderer, OwnsItsCopiesAndGivesChildMaterialsBack)
{
    Rig rig;
    auto go = rig.UIObject("m", nullptr, {30, 30});
    auto child = rig.UIObject("child", go->transform(), {10, 10});
    auto image = child->AddComponent<Image>();
    auto before = std::make_shared<Material>(rig.shader);
    image->set_material(before);
    auto other = rig.UIObject("other", go->transform(), {10, 10});
    auto otherImage = other->AddComponent<Image>();
    auto r = rig.Renderer(go, Quad({-1, -1, 0}, {1, 1, 0}), [](UIMeshRenderer& m) { m.mask = true; });
    auto self1 = CR(*r).GetMaterial();
    auto given = image->material();
    EXPECT_NE(given, before);
    auto replaced = std::make_shared<Material>(rig.shader);
    otherImage->set_material(replaced); // changed by someone else since the setup

    r->set_enabled(false);
    EXPECT_EQ(image->material(), before); // still held the setup's: given back
    // Giving back applies only where the image still holds the material from the setup, so a later
    // assignment is not overwritten.
    EXPECT_EQ(otherImage->material(), replaced);
    r->set_enabled(true); // collects again, freeing the earlier copies
    // The local pointers still refer to both objects, so only an explicit destruction makes them
    // report not alive.
    EXPECT_FALSE(self1->IsAlive());
    EXPECT_FALSE(given->IsAlive());
    auto self2 = CR(*r).GetMaterial();
    auto given2 = image->material();
    auto mesh = CR(*r).GetMesh();
    EXPECT_NE(given2, before);

    // The local pointer r stays usable after the component is destroyed, which lets the last line
    // read its Material.
    Object::DestroyImmediate(r);
    EXPECT_FALSE(self2->IsAlive());
    EXPECT_FALSE(given2->IsAlive());
    EXPECT_FALSE(mesh->IsAlive());
    EXPECT_EQ(image->material(), before);
    EXPECT_TRUE(r->Material->IsAlive()); // the authored material is not its own
}

TEST(UIMeshRenderer, MissingCompanions)
{
    Rig rig;
    LogCapture log;
    // No canvas renderer: nothing happens, one warning when enabled.
    auto go = rig.UIObject("bare", nullptr, {10, 10});
    // The object is already active, so adding the component, switching it off and on and running a
    // frame together may log just one warning, and the log has to mention the object's name.
    auto r = go->AddComponent<UIMeshRenderer>();
    r->mesh = Quad({-1, -1, 0}, {1, 1, 0});
    r->set_enabled(false);
    r->set_enabled(true);
    rig.engine.Step();
    EXPECT_EQ(log.count(LogType::Warning), 1u);
    EXPECT_TRUE(log.contains("bare"));

    // No mesh renderer: the late update copies nothing and does not fail.
    auto r2 = rig.Renderer(rig.UIObject("m", nullptr, {10, 10}), Quad({-1, -1, 0}, {1, 1, 0}),
        [](UIMeshRenderer& m) { m._animatableProperties = {Prop::Make("_Amount", Prop::Type::Float)}; });
    rig.engine.Step();
    // The authored material never had the value set, so it still reads 0.
    EXPECT_EQ(r2->Material->GetFloat("_Amount"), 0);
    EXPECT_EQ(log.count(LogType::Exception), 0u);
}

} // namespace
