// Property tweens of engine objects: transforms (the rotation turning the shortest way),
// materials by property name, volume weights; and scene helpers they rely on.
#include <gtest/gtest.h>

#include <cmath>

#include "common/TestSupport.h"
#include "engine/ClassRegistry.h"
#include "engine/SceneManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "render/Volume.h"
#include "tween/Tween.h"

namespace {

using engine::Ease;
using engine::Tween;
using engine::Tweens;
using engine::Vector3;

// Raises the cap on one frame's game time to 10 s, so that a Step(0.5f) in these tests moves the
// tweens by the full half second.
engine::EngineConfig LongFrames()
{
    engine::EngineConfig c;
    c.maximumDeltaTime = 10;
    return c;
}

class ShorthandTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so every TEST_F starts with its own engine, which
    // is constructed before the body creates objects or tweens.
    engine::Engine eng{LongFrames()};
};

TEST_F(ShorthandTest, TransformTweensMoveScaleAndTurnTheShortestWay)
{
    auto parent = engine::GameObject::Create("parent");
    auto go = engine::GameObject::Create("child");
    go->transform()->SetParent(parent->transform(), false);
    // The child was attached with its local values kept, so it stays at local 0 and this move puts
    // it at world x 10.
    parent->transform()->set_localPosition({10, 0, 0});
    auto* t = go->transform();

    Tweens::LocalPosition(t, {4, 0, 0}, 1).SetEase(Ease::Linear);
    Tweens::LocalScale(t, {3, 3, 3}, 1).SetEase(Ease::Linear);
    eng.Step(0.5f);
    EXPECT_NEAR(t->localPosition().x, 2, 1e-4);
    EXPECT_NEAR(t->localScale().y, 2, 1e-4);
    // Finishes both tweens, leaving local x at 4. The world tween made next therefore starts at 10
    // + 4 = 14.
    eng.Step(0.5f);
    Tweens::Position(t, {0, 0, 0}, 1).SetEase(Ease::Linear); // world: from 14 to 0
    eng.Step(0.5f);
    EXPECT_NEAR(t->position().x, 7, 1e-4);
    // World x 7 under a parent at x 10 is local 7 - 10 = -3: the tween drives the world position
    // and the local one follows.
    EXPECT_NEAR(t->localPosition().x, -3, 1e-4);

    // z from 0 to 350 turns by -10, through -5 halfway.
    auto spin = engine::GameObject::Create("spin");
    Tweens::LocalRotation(spin->transform(), {0, 0, 350}, 1).SetEase(Ease::Linear);
    eng.Step(0.5f);
    // Halfway through the -10 turn the angle is -5, which reads back as 355. The long way round
    // would give 175 here.
    EXPECT_NEAR(spin->transform()->localEulerAngles().z, 355, 1e-2);
    eng.Step(0.5f);
    EXPECT_NEAR(spin->transform()->localEulerAngles().z, 350, 1e-2);

    // A null transform is refused when the tween is made, not at a later update.
    EXPECT_THROW(Tweens::LocalPosition(nullptr, {}, 1), std::invalid_argument);
    // A destroyed transform's tween dies without a write.
    Tweens::LocalPosition(spin->transform(), {5, 5, 5}, 1);
    engine::Object::DestroyImmediate(spin);
    eng.Step(0.5f);
    // The count also covers the earlier tweens. The world move had its two half seconds in the
    // steps above, so only the orphaned tween could still be counted.
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(ShorthandTest, MaterialPropertiesByNameAndVolumeWeights)
{
    auto mat = std::make_shared<engine::Material>(engine::Shader::Register("Test/Tween", {}, {{}}));
    mat->SetFloat("_Amount", 1);
    Tweens::MaterialFloat(mat.get(), "_Amount", 3, 1).SetEase(Ease::Linear);
    // Nothing sets _Tint beforehand. The 2 expected for w halfway to 4 shows that the tween starts
    // from 0.
    Tweens::MaterialVector(mat.get(), "_Tint", {1, 2, 3, 4}, 1).SetEase(Ease::Linear);
    auto go = engine::GameObject::Create("volume");
    auto vol = go->AddComponent<engine::Volume>();
    vol->weight = 0;
    Tweens::VolumeWeight(vol.get(), 1, 1).SetEase(Ease::Linear);
    eng.Step(0.5f);
    EXPECT_NEAR(mat->GetFloat("_Amount"), 2, 1e-4);
    EXPECT_NEAR(mat->GetVector("_Tint").w, 2, 1e-4);
    EXPECT_NEAR(vol->weight, 0.5f, 1e-4);
    // Killing by target finds them.
    EXPECT_EQ(Tweens::Kill(mat.get()), 2);
    // Completing jumps the weight from 0.5 to its end value without another Step.
    EXPECT_EQ(Tweens::Complete(vol.get()), 1);
    EXPECT_FLOAT_EQ(vol->weight, 1);
}

// A renderer with nothing of its own, for the base class.
class PlainRenderer : public engine::Renderer
{
};

TEST_F(ShorthandTest, RenderersCopyTheirSharedMaterialsOnFirstRead)
{
    auto shared = std::make_shared<engine::Material>(engine::Shader::Register("Test/R", {}, {{}}));
    shared->set_name("Shared");
    auto a = engine::GameObject::Create("a")->AddComponent<PlainRenderer>();
    auto b = engine::GameObject::Create("b")->AddComponent<PlainRenderer>();
    // The same material fills both slots on purpose, to show that copies are made per slot and not
    // per distinct material.
    a->set_sharedMaterials({shared, shared});
    b->set_sharedMaterial(shared);
    // This read must come before materials(), which replaces the shared slots with copies. Reading
    // the shared material makes no copy.
    EXPECT_EQ(a->sharedMaterial(), shared);
    auto mine = a->materials();
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_NE(mine[0], shared);
    EXPECT_NE(mine[0], mine[1]);
    EXPECT_EQ(mine[0]->name(), "Shared (Instance)");
    EXPECT_EQ(a->materials(), mine);       // made once
    EXPECT_EQ(a->sharedMaterials(), mine); // the copies replaced the shared slots
    EXPECT_EQ(b->sharedMaterial(), shared); // other renderers keep the shared one
    // Written back: a slot set by hand stays as set.
    mine[1] = shared;
    a->set_materials(mine);
    EXPECT_EQ(a->sharedMaterials()[1], shared);
    // The copies die with their renderer.
    engine::Object::DestroyImmediate(a->gameObjectPtr());
    // The vector still holds a pointer to the copy, so IsAlive reports destruction by the engine,
    // not freed memory. The shared material sat in slot 1 at that moment and survives, because it
    // is not one of the renderer's copies.
    EXPECT_FALSE(mine[0]->IsAlive());
    EXPECT_TRUE(shared->IsAlive());
}

TEST_F(ShorthandTest, TextFormOfObjects)
{
    auto go = engine::GameObject::Create("Panel");
    EXPECT_EQ(engine::TextOf(go), "Panel (GameObject)");
    EXPECT_EQ(engine::TextOf(go->transform()), "Panel (Transform)");
    EXPECT_EQ(engine::TextOf(static_cast<engine::Object*>(nullptr)), "");
    engine::Object::DestroyImmediate(go);
    // The pointer itself is not null here: a destroyed object gives the same empty text as a null
    // one.
    EXPECT_EQ(engine::TextOf(go), "");
}

} // namespace

namespace {

// A component with a reference to a later object's component, read from a scene file.
struct Holder : engine::Component
{
    std::shared_ptr<engine::Volume> volume;
    std::shared_ptr<engine::Transform> root;
    // Tells three outcomes apart: -1 if Awake never ran, -2 if it ran without a volume, otherwise
    // the volume's weight at that moment.
    float weightAtAwake = -1;
    void Awake() override { weightAtAwake = volume ? volume->weight : -2; }
};

TEST(SceneReferenceTest, ComponentTypedReferencesNameAnyObjectsComponent)
{
    test_support::TempDir dir;
    // The holder comes first and refers forward to id 2, so its references can't be resolved by
    // reading objects strictly one by one. No object has id 9.
    test_support::WriteFile(dir.path() / "Refs.json", R"({"objects": [
        {"id": 1, "name": "holder", "components": [{"type": "TestHolder", "settings":
            {"volume": {"$ref": 2}, "root": {"$ref": 2}, "missing": {"$ref": 9}}}]},
        {"id": 2, "name": "later", "components": [{"type": "Volume", "settings": {"weight": 0.25}}]}
    ]})");
    engine::EngineConfig config;
    config.scenesPath = dir.path();
    engine::Engine eng(config);
    // Both component types are registered before LoadScene, which looks them up by the names used
    // in the JSON.
    engine::Volume::RegisterType();
    engine::ComponentType type;
    type.name = "TestHolder";
    type.create = [] { return std::make_shared<Holder>(); };
    // Runs during LoadScene, so the expectations inside are checked then. Indexing a const
    // nlohmann object requires the key to exist, so the scene text must keep all three keys.
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver& resolve) {
        auto& h = static_cast<Holder&>(c);
        h.volume = engine::ResolveComponent<engine::Volume>(resolve, s["volume"]);
        // Both settings name the same object; the template argument picks which of its components
        // comes back.
        h.root = engine::ResolveComponent<engine::Transform>(resolve, s["root"]);
        EXPECT_EQ(engine::ResolveComponent<engine::Volume>(resolve, s["missing"]), nullptr);
        // A value that is not a reference object, here a bare 3, resolves to null just as an
        // unknown id does.
        EXPECT_EQ(engine::ResolveComponent<engine::Volume>(resolve, nlohmann::ordered_json(3)), nullptr);
    };
    engine::ClassRegistry::Register(std::move(type));
    engine::SceneManager::LoadScene("Refs");
    auto holder = engine::FindObjectOfType<Holder>();
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->volume);
    EXPECT_EQ(holder->volume->gameObject()->name(), "later");
    EXPECT_FLOAT_EQ(holder->weightAtAwake, 0.25f); // settings were all read before any Awake
    ASSERT_TRUE(holder->root);
    EXPECT_EQ(holder->root.get(), holder->volume->transform());
}

} // namespace
