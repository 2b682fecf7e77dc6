// The scene helper components: following, offset tweens and text commands, delayed actions,
// sprite overrides, trail widths, the particle material position, and their scene files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Utils/DelayAction.h"
#include "Utils/FollowSceneObject.h"
#include "Utils/ParticleMaterialPositionSetter.h"
#include "Utils/RestoreMaterialInfo.h"
#include "Utils/SpriteModifier.h"
#include "Utils/TrailRendererScaler.h"
#include "common/TestSupport.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "render/TrailRenderer.h"
#include "tween/Tween.h"
#include "ui/Image.h"

using namespace engine;
using namespace tessary;

namespace {

// Start of the warning about a missing target; the target's name follows directly, and the tests
// compare the whole message.
const std::string kMissing = "目前找不到目标对象：";

void ExpectNear(Vector3 a, Vector3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Counts exact matches of type Warning, so a changed wording or another log level shows up as a
// wrong count.
size_t Warnings(const LogCapture& log, const std::string& text)
{
    size_t n = 0;
    for (auto& l : log.lines())
        if (l.type == LogType::Warning && l.message == text)
            ++n;
    return n;
}

// Gives each test its own engine. The stderr switch is static and shared between tests, so the
// destructor turns it back on.
class SceneHelpers : public ::testing::Test
{
protected:
    SceneHelpers() { Debug::SetStderrEnabled(false); }
    ~SceneHelpers() override { Debug::SetStderrEnabled(true); }
    Engine engine;
};

} // namespace

TEST_F(SceneHelpers, FollowWarnsEachFrameUntilTheTargetExistsThenFollowsFromTheNextFrame)
{
    LogCapture log;
    auto go = GameObject::Create("follower");
    auto f = go->AddComponent<FollowSceneObject>();
    f->targetName = "hero";
    f->offset = {1, 2, 3};
    engine.Run(3);
    EXPECT_EQ(Warnings(log, kMissing + "hero"), 3u);

    auto hero = GameObject::Create("hero");
    hero->transform()->set_position({10, 0, 0});
    engine.Step(); // found this frame: warned once more, not moved yet
    EXPECT_EQ(Warnings(log, kMissing + "hero"), 4u);
    ExpectNear(go->transform()->position(), {0, 0, 0});
    engine.Step();
    // The follower stands at the target's position plus the offset: 10 + 1, 0 + 2, 0 + 3.
    ExpectNear(go->transform()->position(), {11, 2, 3});
    hero->transform()->set_position({20, 5, 0});
    engine.Step();
    ExpectNear(go->transform()->position(), {21, 7, 3});
    EXPECT_EQ(Warnings(log, kMissing + "hero"), 4u);

    // A destroyed target counts as missing: the warning and the lookup resume.
    Object::Destroy(hero); // at the end of this frame
    engine.Step();
    engine.Step();
    engine.Step();
    // Of the three steps, the first still has its target, since the destroy takes effect at its
    // end. The other two warn once each, 4 + 2 = 6.
    EXPECT_EQ(Warnings(log, kMissing + "hero"), 6u);
    EXPECT_EQ(f->target(), nullptr);
    auto again = GameObject::Create("hero");
    again->transform()->set_position({-4, 0, 0});
    // Again one step to find the target and one to move: -4 + 1 = -3.
    engine.Step();
    engine.Step();
    ExpectNear(go->transform()->position(), {-3, 2, 3});
}

// The target's y and z of -1 and the offsets of 100 are there to show up at once if onlyX let them
// through.
TEST_F(SceneHelpers, FollowOnlyXAndTheStopBound)
{
    auto target = GameObject::Create("target");
    auto go = GameObject::Create("follower");
    go->transform()->set_position({0, 7, 8});
    auto f = go->AddComponent<FollowSceneObject>();
    f->targetName = "target";
    f->onlyX = true;
    f->offset = {0.5f, 100, 100};
    f->willStop = true;
    f->stopAtX = 5;
    // As the finding frame does not move the follower, the frames below all start from a known
    // target.
    engine.Step(); // finds the target
    struct Frame
    {
        float targetX;
        float expectedX; // y and z stay the follower's own (onlyX)
    };
    // Follows up to the bound, stays there while at or past it, follows again once moved
    // below it by something else.
    for (Frame fr : {Frame{1, 1.5f}, Frame{4.5f, 5}, Frame{9, 5}, Frame{2, 5}})
    {
        // With the offset of 0.5, a target at 4.5 puts the follower exactly on the bound of 5. The
        // bound is judged by where the follower stands, so a target back at 2 does not pull it
        // away again.
        target->transform()->set_position({fr.targetX, -1, -1});
        engine.Step();
        ExpectNear(go->transform()->position(), {fr.expectedX, 7, 8});
    }
    // Once below 5 it follows again; the target is still at 2, so x becomes 2 + 0.5.
    go->transform()->set_position({4.9f, 7, 8});
    engine.Step();
    ExpectNear(go->transform()->position(), {2.5f, 7, 8});
}

// The text holds the three offset parts and then the duration. The tween advances through
// Tweens::ManualUpdate, so the test decides how much time passes.
TEST_F(SceneHelpers, SetOffsetToMovesOnManualUpdatesOnlyAndRestartsFromWhereItStands)
{
    auto go = GameObject::Create("follower");
    auto f = go->AddComponent<FollowSceneObject>();
    f->SetOffsetTo("1,2,3,0.5");
    engine.Run(60); // frames alone do not move a manual-update tween
    ExpectNear(f->offset, {0, 0, 0});
    // The tween layer's default ease: 3/4 of the way at half the time.
    Tweens::ManualUpdate(0.25f, 0.25f);
    // 0.25 of 0.5 seconds is half the time, so each part has covered 3/4 of its way: 0.75 of 1, 2
    // and 3.
    ExpectNear(f->offset, {0.75f, 1.5f, 2.25f});
    Tweens::ManualUpdate(0.25f, 0.25f);
    ExpectNear(f->offset, {1, 2, 3});
    EXPECT_FALSE(f->offsetTween().IsActive());

    f->offset = {0, 0, 0};
    // Spaces around the parts are accepted. Half of the one second gives 3/4 of 2, which is 1.5.
    f->SetOffsetTo(" 2 , 2 ,2, 1 ");
    Tweens::ManualUpdate(0.5f, 0.5f);
    ExpectNear(f->offset, {1.5f, 1.5f, 1.5f});
    // Also covers a leading plus, exponents and a bare fraction. The new tween starts from 1.5, so
    // at half its time x is 1.5 + 0.75 * 8.5 = 7.875 and y is 1.5 - 0.75 * 3.5 = -1.125. Were the
    // first tween still running, it would pull the offset towards 2.
    f->SetOffsetTo("+1e1,-2,1.5E0,.5"); // the first tween stops where it is
    Tweens::ManualUpdate(0.25f, 0.25f);
    ExpectNear(f->offset, {7.875f, -1.125f, 1.5f});
    Tweens::ManualUpdate(0.25f, 0.25f);
    ExpectNear(f->offset, {10, -2, 1.5f});

    // Destroying the component kills its tween.
    f->SetOffsetTo("0,0,0,1");
    // The destroy is deferred, so a step has to pass before the tween is gone. The update after it
    // would otherwise finish the one-second tween and bring the offset to zero. The pointer f
    // still keeps the object readable.
    Object::Destroy(f);
    engine.Step();
    Tweens::ManualUpdate(1, 1);
    ExpectNear(f->offset, {10, -2, 1.5f});
}

TEST_F(SceneHelpers, BadTextsFailAndMoveNothing)
{
    auto go = GameObject::Create("follower");
    go->transform()->set_position({1, 1, 1});
    auto f = go->AddComponent<FollowSceneObject>();
    // The texts cover missing and empty parts, a wrong separator, words, values that are not
    // finite, trailing letters, hexadecimal, a doubled sign, a number too large for a float and a
    // space inside a part.
    for (const char* bad : {"", "1,2", "1,x,3", "1;2;3", "1,2,NaN", "1,2,inf", "1,,3", "1,2,3x",
             "1,2,0x3", "1,2,++3", "1,2,1e999", "1 2,3,4"})
    {
        SCOPED_TRACE(bad);
        // A valid tween is started first and run halfway, so that the bad text has something to
        // stop.
        f->SetOffsetTo("5,5,5,1");
        Tweens::ManualUpdate(0.5f, 0.5f);
        // Taken in mid-tween. The second half second would carry the offset on to 5, so an
        // unchanged value below shows that the tween stopped although the call threw.
        Vector3 before = f->offset;
        EXPECT_THROW(f->AddToPosition(bad), std::invalid_argument);
        // The position is untouched even where the first parts were valid, as in "1,x,3": nothing
        // is added until the whole text has been read.
        ExpectNear(go->transform()->position(), {1, 1, 1});
        EXPECT_THROW(f->SetOffsetTo(bad), std::invalid_argument);
        // The running tween was stopped, and nothing started.
        Tweens::ManualUpdate(0.5f, 0.5f);
        ExpectNear(f->offset, before);
    }
    try
    {
        f->AddToPosition("1,x,3");
        FAIL();
    }
    catch (const std::invalid_argument& e)
    {
        // The message counts parts from 1 and quotes the text it could not read.
        EXPECT_NE(std::string(e.what()).find("part 2 (\"x\")"), std::string::npos) << e.what();
    }
    // Parts after the third are not read here, even when they are no numbers. From (1, 1, 1) the
    // sum is 1 + 1, 1 - 2 and 1 + 0.5.
    f->AddToPosition("1, -2 ,0.5,ignored");
    ExpectNear(go->transform()->position(), {2, -1, 1.5f});
}

// Each action runs with and without a delay. The value 7 is no named action and must leave the
// object as it was.
TEST_F(SceneHelpers, DelayActionEachValue)
{
    struct Case
    {
        DelayActionEnum action;
        float delay;
    };
    for (Case c : {Case{DelayActionEnum::Disable, 0}, Case{DelayActionEnum::DisactiveGameObject, 0},
             Case{DelayActionEnum::DestroyGameObject, 0}, Case{DelayActionEnum::Disable, 0.5f},
             Case{DelayActionEnum::DisactiveGameObject, 0.5f},
             Case{DelayActionEnum::DestroyGameObject, 0.5f}, Case{DelayActionEnum(7), 0}})
    {
        SCOPED_TRACE(int(c.action));
        auto go = GameObject::Create("delayed");
        auto a = go->AddComponent<DelayAction>();
        // Both fields are set before the first step, because the component starts in that step and
        // asks for its call then.
        a->delayActionEnum = c.action;
        a->delayTime = c.delay;
        engine.Step(0.1f); // starts: asks for the call
        // Delay 0: the action comes on the next frame, whole at its end (a destroy is
        // deferred to the end of the frame).
        int frames = c.delay == 0 ? 1 : 5;
        // With a delay of 0.5 and steps of 0.1, four steps reach 0.4 and nothing may have happened
        // yet; the fifth reaches the delay.
        for (int i = 0; i < frames - 1; ++i)
            engine.Step(0.1f);
        EXPECT_TRUE(a->enabled() && go->activeSelf() && go->IsAlive());
        engine.Step(0.1f);
        // Each line compares with the action of the case, so the three together also prove that
        // the other two effects stayed away. For 7 all three must be true.
        EXPECT_EQ(a->enabled(), c.action != DelayActionEnum::Disable);
        EXPECT_EQ(go->activeSelf(), c.action != DelayActionEnum::DisactiveGameObject);
        EXPECT_EQ(go->IsAlive(), c.action != DelayActionEnum::DestroyGameObject);
        Object::Destroy(go);
        engine.Step(0.1f);
    }
}

TEST_F(SceneHelpers, SpriteModifierWritesTheOverridesWithAndWithoutDither)
{
    for (bool dither : {false, true})
    {
        SCOPED_TRACE(dither);
        auto go = GameObject::Create("sprite");
        go->SetActive(false); // wakes with its settings made
        auto r = go->AddComponent<TrailRenderer>();
        // The renderer already has a property block, so the test can tell whether the modifier
        // adds to it or replaces it.
        MaterialPropertyBlock earlier;
        earlier.SetFloat("_DitherScale", 3);
        earlier.SetFloat("_Other", 4);
        r->SetPropertyBlock(earlier);
        auto m = go->AddComponent<SpriteModifier>();
        m->hasDither = dither;
        m->extraColor1 = {1, 0, 0, 1};
        go->SetActive(true);
        auto& b = r->propertyBlock();
        EXPECT_EQ(b.GetColor("_ExtraColor1"), (Color{1, 0, 0, 1}));
        // The second colour was not set on the component, and its default of white is written all
        // the same.
        EXPECT_EQ(b.GetColor("_ExtraColor2"), (Color{1, 1, 1, 1}));
        EXPECT_FLOAT_EQ(b.GetFloat("_Other"), 4);
        // With dither, the defaults 550 and 10 overwrite what was there. Without it, the earlier 3
        // survives and the offset, never written, reads as 0.
        EXPECT_FLOAT_EQ(b.GetFloat("_DitherScale"), dither ? 550 : 3);
        EXPECT_FLOAT_EQ(b.GetFloat("_DitherOffset"), dither ? 10 : 0);
    }
    // A renderer of some kind must be there first.
    auto bare = GameObject::Create("bare");
    // The refused component must not stay behind on the object either, which the next line checks.
    EXPECT_THROW(bare->AddComponent<SpriteModifier>(), std::logic_error);
    EXPECT_FALSE(bare->GetComponent<SpriteModifier>());
}

// The width is the scaler's x scale multiplied up through its parents: 2 * 1.5 = 3. The parent's y
// scale of 5 would show if the wrong axis were read.
TEST_F(SceneHelpers, TrailWidthsTakeTheLossyScaleX)
{
    auto parent = GameObject::Create("parent");
    parent->transform()->set_localScale({2, 5, 1});
    auto go = GameObject::Create("scaler");
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->set_localScale({1.5f, 1, 1});
    auto own = go->AddComponent<TrailRenderer>();
    auto child = GameObject::Create("child");
    child->transform()->SetParent(go->transform(), false);
    child->transform()->set_localScale({10, 10, 10}); // the scaler's own scale counts
    auto childTrail = child->AddComponent<TrailRenderer>();
    auto offChild = GameObject::Create("off");
    offChild->transform()->SetParent(go->transform(), false);
    auto offTrail = offChild->AddComponent<TrailRenderer>();
    // Switched off before the scaler starts; an inactive child keeps its width of 1.
    offChild->SetActive(false);
    // This trail is on the scaler's parent, so it lies outside the part of the tree that the
    // scaler changes.
    auto outside = parent->AddComponent<TrailRenderer>();
    go->AddComponent<TrailRendererScaler>();
    engine.Step();
    EXPECT_FLOAT_EQ(own->widthMultiplier, 3);
    EXPECT_FLOAT_EQ(childTrail->widthMultiplier, 3);
    EXPECT_FLOAT_EQ(offTrail->widthMultiplier, 1);
    EXPECT_FLOAT_EQ(outside->widthMultiplier, 1);
}

TEST_F(SceneHelpers, ParticleMaterialPositionReachesEveryRendererOfTheSharedMaterial)
{
    LogCapture log;
    auto shader = Shader::Register("Test/Particles", {}, {{}});
    auto shared = std::make_shared<Material>(shader);
    auto go = GameObject::Create("fx");
    auto setter = go->AddComponent<ParticleMaterialPositionSetter>();
    ASSERT_TRUE(go->GetComponent<ParticleSystem>()); // brought with its renderer
    auto renderer = go->GetComponent<ParticleSystemRenderer>();
    ASSERT_TRUE(renderer);
    // A renderer on an unrelated object with the same material: it sees the position only if the
    // setter writes to the shared material and not to a copy of its own.
    auto second = GameObject::Create("other")->AddComponent<TrailRenderer>();
    second->set_sharedMaterial(shared);

    engine.Step(); // no root, no material: nothing written, nothing logged
    auto root = GameObject::Create("root");
    root->transform()->set_position({1, 2, 3});
    // The field takes a shared pointer, while transform() gives a plain one, so the pointer is
    // taken from the object itself.
    setter->root = std::static_pointer_cast<Transform>(root->transform()->shared_from_this());
    engine.Step();
    // The root is set by now, but the particle renderer has no material yet, so the shared one
    // still reads as zero.
    EXPECT_EQ(shared->GetVector("_ParticleSystemObjPos"), (Vector4{0, 0, 0, 0}));
    renderer->set_sharedMaterial(shared);
    engine.Step();
    // The root's position fills x, y and z, and w is 0.
    EXPECT_EQ(second->sharedMaterial()->GetVector("_ParticleSystemObjPos"), (Vector4{1, 2, 3, 0}));
    root->transform()->set_position({4, 5, 6});
    engine.Step();
    EXPECT_EQ(shared->GetVector("_ParticleSystemObjPos"), (Vector4{4, 5, 6, 0}));
    Object::Destroy(root);
    // The root goes at the end of the first step, and the second runs without it. The last
    // position stays in the material and nothing is logged.
    engine.Step();
    engine.Step();
    EXPECT_EQ(shared->GetVector("_ParticleSystemObjPos"), (Vector4{4, 5, 6, 0}));
    EXPECT_TRUE(log.lines().empty());
}

// Uses no fixture, because this engine needs a configuration that points at the folder with the
// scene file.
TEST(SceneHelperScenes, AuthoredSettingsAndRefusedValues)
{
    Debug::SetStderrEnabled(false);
    DelayAction::RegisterType();
    FollowSceneObject::RegisterType();
    ParticleMaterialPositionSetter::RegisterType();
    RestoreMaterialInfo::RegisterType();
    SpriteModifier::RegisterType();
    TrailRendererScaler::RegisterType();
    TrailRenderer::RegisterType();
    ParticleSystem::RegisterType();
    test_support::TempDir dir;
    // Some vectors and colours are given in part, to show what the left-out members become. The
    // object "bad" holds two components with one refused setting each.
    test_support::WriteFile(dir.path() / "Helpers.json", R"({"objects": [
        {"id": 1, "name": "root"},
        {"id": 2, "name": "helpers", "components": [
            {"type": "DelayAction", "settings": {"delayActionEnum": "DisactiveGameObject", "delayTime": 2}},
            {"type": "FollowSceneObject", "settings": {"targetName": "root", "offset": {"x": 1, "z": 2},
                "onlyX": true, "willStop": true, "stopAtX": 9}},
            {"type": "ParticleMaterialPositionSetter", "settings": {"root": {"$ref": 1}}},
            {"type": "RestoreMaterialInfo"}]},
        {"id": 4, "name": "sprite", "components": [
            {"type": "TrailRenderer", "settings": {"widthMultiplier": 0.5}},
            {"type": "SpriteModifier", "settings": {"extraColor1": {"r": 0, "g": 0.5},
                "hasDither": true, "ditherScale": 100, "ditherOffset": 2}},
            {"type": "TrailRendererScaler"}]},
        {"id": 3, "name": "bad", "components": [
            {"type": "DelayAction", "settings": {"delayActionEnum": 3}},
            {"type": "FollowSceneObject", "settings": {"stopAtX": "far"}}]}
    ]})");
    EngineConfig config;
    config.scenesPath = dir.path();
    Engine engine(config);
    // Created before the scene loads, so that the refusals written during loading are caught.
    LogCapture log;
    SceneManager::LoadScene("Helpers");
    engine.Step();
    auto go = GameObject::Find("helpers");
    ASSERT_TRUE(go);
    auto a = go->GetComponent<DelayAction>();
    ASSERT_TRUE(a);
    // The action was given by its name in the scene file.
    EXPECT_EQ(a->delayActionEnum, DelayActionEnum::DisactiveGameObject);
    EXPECT_FLOAT_EQ(a->delayTime, 2);
    auto f = go->GetComponent<FollowSceneObject>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->targetName, "root");
    // The offset left out y, which is 0.
    ExpectNear(f->offset, {1, 0, 2});
    EXPECT_TRUE(f->onlyX && f->willStop);
    EXPECT_FLOAT_EQ(f->stopAtX, 9);
    auto p = go->GetComponent<ParticleMaterialPositionSetter>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->root.get(), GameObject::Find("root")->transform());
    // Neither this renderer nor the Image is listed for "helpers" in the scene file.
    EXPECT_TRUE(go->GetComponent<ParticleSystemRenderer>());
    EXPECT_TRUE(go->GetComponent<Image>()); // the companions came with them
    auto sprite = GameObject::Find("sprite");
    ASSERT_TRUE(sprite);
    auto s = sprite->GetComponent<SpriteModifier>();
    ASSERT_TRUE(s);
    // Red and green come from the file; blue and alpha were left out and keep the 1 of the default
    // white.
    EXPECT_EQ(s->extraColor1, (Color{0, 0.5f, 1, 1}));
    EXPECT_TRUE(s->hasDither);
    auto trail = sprite->GetComponent<TrailRenderer>();
    // The authored 100 and 2 reach the renderer in place of the defaults 550 and 10.
    EXPECT_FLOAT_EQ(trail->propertyBlock().GetFloat("_DitherScale"), 100);
    EXPECT_FLOAT_EQ(trail->propertyBlock().GetFloat("_DitherOffset"), 2);
    EXPECT_FLOAT_EQ(trail->widthMultiplier, 1); // set to the scale at start
    auto bad = GameObject::Find("bad");
    ASSERT_TRUE(bad);
    // A refused value is logged, naming the setting; the component keeps its default.
    EXPECT_EQ(bad->GetComponent<DelayAction>()->delayActionEnum, DelayActionEnum::Disable);
    EXPECT_FLOAT_EQ(bad->GetComponent<FollowSceneObject>()->stopAtX, 0);
    EXPECT_TRUE(log.contains("DelayAction setting 'delayActionEnum'"));
    EXPECT_TRUE(log.contains("FollowSceneObject setting 'stopAtX'"));
}
