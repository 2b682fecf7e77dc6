// MatAnim and MaterialProvider: the creation clone, finding renderers by path, swaps and
// rollbacks inside sequences and on disabling.
#include <gtest/gtest.h>

#include "Utils/MatAnim.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "ui/Image.h"

namespace {

using tessary::AnimStep;
using tessary::MatAnim;
using tessary::PropertyAnim;

// The raised cap lets a test advance a whole second in one Step without the frame time being cut
// short.
engine::EngineConfig LongFrames()
{
    engine::EngineConfig c;
    c.maximumDeltaTime = 10;
    return c;
}

// Gives the tests a renderer type to add with AddComponent, with nothing of its own beyond the
// base class.
class TestRenderer : public engine::Renderer
{
};

std::shared_ptr<engine::Material> NewMaterial(const std::string& name)
{
    auto m = std::make_shared<engine::Material>(engine::Shader::Register("Test/MatAnim", {}, {{}}));
    m->set_name(name);
    return m;
}

// Ease 1 is linear, so expected values can be worked out by hand: from 0 to 1 over 1 second, half
// a second gives 0.5.
std::shared_ptr<AnimStep> FloatStep(float from, float to, float d, bool hasStart = true)
{
    auto s = std::make_shared<AnimStep>();
    s->valueType = AnimStep::ValueType::Float;
    s->hasStartValue = hasStart;
    s->startValue = from;
    s->endValue = to;
    s->duration = d;
    s->ease = 1;
    return s;
}

std::shared_ptr<PropertyAnim> Prop(std::string name, std::vector<std::shared_ptr<AnimStep>> steps)
{
    auto p = std::make_shared<PropertyAnim>();
    p->propertyName = std::move(name);
    p->steps = std::move(steps);
    return p;
}

// Adds an inactive MatAnim, lets `setup` fill it, then activates it (Awake sees the settings).
template <class F>
std::shared_ptr<MatAnim> AddMatAnim(engine::GameObject& go, F&& setup)
{
    // The earlier state is put back, not forced to active: an object that was inactive stays so,
    // and Awake then waits. On an active object the switch also disables and enables the
    // components already there.
    bool was = go.activeSelf();
    go.SetActive(false);
    auto m = go.AddComponent<MatAnim>();
    setup(*m);
    go.SetActive(was);
    return m;
}

class MatAnimTest : public ::testing::Test
{
protected:
    engine::Engine eng{LongFrames()};
};

// Checks that the clone is shared by the components on one image, never by two images, and
// destroyed with its last user.
TEST_F(MatAnimTest, TwoComponentsOnOneImageCloneItsMaterialOnceAndCopiesGetTheirOwn)
{
    auto go = engine::GameObject::Create("Icon");
    auto image = go->AddComponent<engine::Image>();
    auto original = NewMaterial("Glow");
    image->set_material(original);
    auto setup = [&](MatAnim& m) { m.targetImage = image; };
    auto a = AddMatAnim(*go, setup);
    // Read only after the component has woken, because Awake is what puts the clone in the image's
    // place.
    auto clone = image->material();
    EXPECT_NE(clone, original);
    EXPECT_EQ(go->name(), "(CloneMat)Icon");
    auto b = AddMatAnim(*go, setup);
    EXPECT_EQ(image->material(), clone);
    // The prefix is there once, not twice, so the second component took the existing clone for
    // what it is and did not clone again.
    EXPECT_EQ(go->name(), "(CloneMat)Icon");

    // A copied object's image gets a copy of the clone: two images never share one.
    auto copy = engine::Instantiate(go);
    auto copyImage = copy->GetComponent<engine::Image>();
    ASSERT_TRUE(copyImage);
    EXPECT_NE(copyImage->material(), clone);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix
    // whatever follows it.
    EXPECT_EQ(copy->name().rfind("(CloneMat)", 0), 0u);

    // The clone goes with its last holder.
    engine::Object::DestroyImmediate(a);
    // b still uses the clone, so destroying a must leave it alive; the authored material outlives
    // both.
    EXPECT_TRUE(clone->IsAlive());
    engine::Object::DestroyImmediate(b);
    EXPECT_FALSE(clone->IsAlive());
    EXPECT_TRUE(original->IsAlive());
}

TEST_F(MatAnimTest, FindingPathsWithDotSlashAndRootsAndMissingPaths)
{
    engine::LogCapture log;
    // The missing path below logs a warning on purpose. Stderr is silenced to keep the test output
    // readable, while the capture still receives the line.
    engine::Debug::SetStderrEnabled(false);
    auto parent = engine::GameObject::Create("parent");
    auto self = engine::GameObject::Create("self");
    // self and fx are siblings under parent, and leaf lies below fx, so the path leads to an
    // object beside the component's own.
    self->transform()->SetParent(parent->transform(), false);
    auto fx = engine::GameObject::Create("fx");
    fx->transform()->SetParent(parent->transform(), false);
    auto leaf = engine::GameObject::Create("leaf");
    leaf->transform()->SetParent(fx->transform(), false);
    auto r1 = fx->AddComponent<TestRenderer>();
    auto r2 = leaf->AddComponent<TestRenderer>();
    r1->set_sharedMaterial(NewMaterial("a"));
    r2->set_sharedMaterial(NewMaterial("b"));

    auto all = AddMatAnim(*self, [](MatAnim& m) {
        m.targetType = MatAnim::TargetType::Find;
        m.findingPath = "./fx";
        m.findAllChildren = true;
    });
    EXPECT_EQ(all->findingPath, "fx"); // the field keeps the shortened path
    ASSERT_EQ(all->providers().size(), 2u);
    // The object found comes first and its descendants follow, so fx's renderer is index 0 and
    // leaf's is index 1.
    EXPECT_EQ(all->providers()[0]->renderer, r1);
    EXPECT_EQ(all->providers()[1]->renderer, r2);

    // With a root set the "./" is part of the path: not found, the root is searched.
    auto kept = AddMatAnim(*self, [&](MatAnim& m) {
        m.targetType = MatAnim::TargetType::Find;
        // shared_from_this gives a pointer to a base type that shares the transform's existing
        // ownership; the cast only restores the type. A new shared_ptr made from the raw pointer
        // would be a second, separate owner.
        m.findingRoot = std::static_pointer_cast<engine::Transform>(leaf->transform()->shared_from_this());
        m.findingPath = "./fx";
    });
    engine::Debug::SetStderrEnabled(true);
    EXPECT_EQ(kept->findingPath, "./fx");
    EXPECT_TRUE(log.contains("MatAnim路径找不到目标./fx"));
    ASSERT_TRUE(kept->provider());
    // leaf has no child at that path, so the search falls back to leaf itself and finds its
    // renderer.
    EXPECT_EQ(kept->provider()->renderer, r2);
    // The provider works on the renderer's own copies.
    EXPECT_NE(kept->provider()->GetMaterial(), nullptr);
    // This is the second call, and the name still carries a single suffix: asking again does not
    // copy the copy.
    EXPECT_EQ(kept->provider()->GetMaterial()->name(), "b (Instance)");
}

TEST_F(MatAnimTest, AFirstSwapIsAnimatedAndALaterRollbackPutsTheEarlierMaterialBack)
{
    auto go = engine::GameObject::Create("img");
    auto image = go->AddComponent<engine::Image>();
    image->set_material(NewMaterial("base"));
    auto swapIn = NewMaterial("swap");
    auto swap = std::make_shared<AnimStep>();
    swap->valueType = AnimStep::ValueType::ChangeMaterial;
    swap->changeMaterial = swapIn;
    auto back = std::make_shared<AnimStep>();
    back->valueType = AnimStep::ValueType::ChangeMaterial;
    back->rollbackMaterial = true;
    auto noop = std::make_shared<AnimStep>();
    noop->valueType = AnimStep::ValueType::ChangeMaterial; // later, without rollback: nothing
    auto m = AddMatAnim(*go, [&](MatAnim& a) {
        a.targetImage = image;
        // The order matters: the float step after the swap must animate the new material, and the
        // rollback comes only once that second is over.
        a.anims = {Prop("_Amount", {swap, FloatStep(0, 1, 1), noop, back})};
    });
    // What a rollback restores is this clone, not the material named base that the image was
    // given.
    auto clone = image->material();
    m->PlayAllSteps();
    EXPECT_EQ(image->material(), swapIn); // the first step swaps at once
    eng.Step(0.5f);
    EXPECT_NEAR(swapIn->GetFloat("_Amount"), 0.5f, 1e-4);
    // The time is now 1.5 s, past the float step's end at 1 s, so both the final value and the
    // steps after it can be checked.
    eng.Step(1);
    EXPECT_FLOAT_EQ(swapIn->GetFloat("_Amount"), 1);
    EXPECT_EQ(image->material(), clone); // rolled back at its point

    // A missing renderer slot changes and kills nothing.
    auto rgo = engine::GameObject::Create("r");
    auto r = rgo->AddComponent<TestRenderer>();
    auto only = NewMaterial("only");
    r->set_sharedMaterial(only);
    // The renderer has just one material, in slot 0, so index 3 names no slot. The change must
    // then record nothing, or a later rollback would act on a swap that never took place.
    tessary::MaterialProvider p(r, 3);
    p.ChangeMaterial(swapIn, true);
    EXPECT_EQ(p.lastMaterial, nullptr);
    EXPECT_FALSE(p.autoRollbackOnDisable);
    EXPECT_EQ(r->sharedMaterial(), only);
}

TEST_F(MatAnimTest, DisablingRollsBackEvenAfterPlayOnDisableRebuilt)
{
    auto go = engine::GameObject::Create("img");
    auto image = go->AddComponent<engine::Image>();
    image->set_material(NewMaterial("base"));
    auto swapIn = NewMaterial("swap");
    auto swap = std::make_shared<AnimStep>();
    swap->valueType = AnimStep::ValueType::ChangeMaterial;
    swap->changeMaterial = swapIn;
    // Without this flag, disabling would have no reason to undo the swap; no step here has
    // rollbackMaterial.
    swap->autoRollbackOnDisable = true;
    auto m = AddMatAnim(*go, [&](MatAnim& a) {
        a.targetImage = image;
        a.playOnDisable = true;
        a.anims = {Prop("_Amount", {swap, FloatStep(0, 1, 1)})};
    });
    auto clone = image->material();
    m->PlayAllSteps();
    EXPECT_EQ(image->material(), swapIn);
    m->set_enabled(false); // rebuilds (swapping again), then rolls back
    // Two swaps have run by now. Had the second recorded swapIn as the earlier material, the
    // rollback would end on swapIn and not on the clone.
    EXPECT_EQ(image->material(), clone);
    eng.Step(0.5f);
    // A tween that had survived and followed the image back to the clone would show 0.5 here.
    EXPECT_FLOAT_EQ(clone->GetFloat("_Amount"), 0); // the swapped-out material's tweens died
}

TEST_F(MatAnimTest, WithoutAMaterialSourceNothingPlays)
{
    engine::LogCapture log;
    auto go = engine::GameObject::Create("hero");
    auto m = AddMatAnim(*go, [](MatAnim& a) {
        a.targetType = MatAnim::TargetType::Hero;
        a.anims = {Prop("_X", {FloatStep(0, 1, 1)})};
    });
    m->PlayAllSteps();
    // A Hero target that yields no provider is silent, unlike the empty image below. The check has
    // to come before that part, which does write to the log.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0);

    // An image source without an image warns.
    engine::Debug::SetStderrEnabled(false);
    // No targetType is set, so the default, Image, applies with targetImage left empty.
    auto empty = AddMatAnim(*go, [](MatAnim& a) { a.anims = {Prop("_X", {FloatStep(0, 1, 1)})}; });
    empty->PlayAllSteps();
    engine::Debug::SetStderrEnabled(true);
    EXPECT_TRUE(log.contains("材质为空，无法播放动画 hero (GameObject),MaterialProvider"));
}

} // namespace
