// UIAnim: building sequences from authored steps, bases taken at build time, steps applied at
// once, the lifecycle (first frame, enabling, disabling), buttons and failures.
#include <gtest/gtest.h>

#include "Utils/UIAnim.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "render/Volume.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/Selectable.h"

namespace {

using tessary::UIAnim;
using AT = UIAnim::AnimType;

// Without the raised cap, a Step of 1 or 2 seconds could be cut short and the tweens would not
// reach the values expected below.
engine::EngineConfig LongFrames()
{
    engine::EngineConfig c;
    c.maximumDeltaTime = 10;
    return c;
}

// start is used only if a test also sets hasStartValue or firstFrame; otherwise the tween sets out
// from the object's current value. A float type such as Alpha ignores both vectors and reads
// startValue and endValue.
std::shared_ptr<UIAnim::Step> MakeStep(AT type, engine::Vector3 start, engine::Vector3 end, float d)
{
    auto s = std::make_shared<UIAnim::Step>();
    s->animType = type;
    s->startVector = start;
    s->endVector = end;
    s->duration = d;
    s->ease = 1; // linear
    return s;
}

class UIAnimTest : public ::testing::Test
{
protected:
    engine::Engine eng{LongFrames()};
    std::shared_ptr<engine::GameObject> go = engine::GameObject::Create("Panel");
    // Declared after go, because members are initialized in the order of declaration and this one
    // needs the object.
    std::shared_ptr<engine::LayoutRect> rect = go->AddComponent<engine::LayoutRect>();
    std::shared_ptr<UIAnim> anim;

    // The component is added with the first sequence, so a test can prepare the object before
    // that. Each call appends, so the first sequence has index 0 and the next index 1.
    std::shared_ptr<UIAnim::TweenSequence> AddSequence(std::vector<std::shared_ptr<UIAnim::Step>> steps)
    {
        auto s = std::make_shared<UIAnim::TweenSequence>();
        s->steps = std::move(steps);
        if (!anim)
            anim = go->AddComponent<UIAnim>();
        anim->sequences.push_back(s);
        return s;
    }
};

TEST_F(UIAnimTest, AddOnBasesAreTakenWhenTheSequenceIsBuilt)
{
    auto step = MakeStep(AT::Position, {0, 0, 0}, {10, 0, 0}, 1);
    step->isAddOn = true;
    AddSequence({step});
    // Moved after the sequence was authored but before it is built, so the result shows which
    // moment the base comes from.
    rect->set_anchoredPosition({5, 0});
    anim->GetSequence(0);
    anim->GetSequence(0); // built again before playing: the same base
    eng.Step(1);
    // Base 5 plus the offset 10. Adding the offset twice for the two builds would give 25.
    EXPECT_NEAR(rect->anchoredPosition().x, 15, 1e-4);
    EXPECT_EQ(step->rect, rect); // the empty target was filled in
    EXPECT_EQ(step->go, go);
    anim->GetSequence(0); // after playing: from where the first run left it
    eng.Step(1);
    // The new base is 15, where the first run ended, and 15 plus 10 makes 25.
    EXPECT_NEAR(rect->anchoredPosition().x, 25, 1e-4);
}

TEST_F(UIAnimTest, RotationTweensIgnoreAddOnWhileStepsAppliedAtOnceHonourIt)
{
    rect->set_localEulerAngles({0, 0, 30});
    auto now = MakeStep(AT::Rotation, {0, 0, 10}, {}, 0);
    now->firstFrame = true;
    now->isAddOn = true;
    AddSequence({now});
    anim->GetSequence(0);
    // The start value 10 is added to the current 30. No frame has been stepped, so the change came
    // from the building itself.
    EXPECT_NEAR(rect->localEulerAngles().z, 40, 1e-3); // applied before GetSequence returned

    auto turn = MakeStep(AT::Rotation, {}, {0, 0, 90}, 1);
    turn->isAddOn = true;
    AddSequence({turn});
    anim->GetSequence(1);
    eng.Step(2);
    // The tween ends at 90 as an absolute angle; with the add-on honoured it would be 40 plus 90,
    // or 130.
    EXPECT_NEAR(rect->localEulerAngles().z, 90, 1e-3);
}

TEST_F(UIAnimTest, FirstFrameStepsApplyEveryStartValueInOrderAndAddNoTween)
{
    auto group = go->AddComponent<engine::CanvasGroup>();
    auto alpha = MakeStep(AT::Alpha, {}, {}, 0);
    alpha->firstFrame = true;
    // Steps applied at once take the start value, not the end value, and do so without
    // hasStartValue being set.
    alpha->startValue = 0.25f;
    auto scale = MakeStep(AT::Scale, {2, 2, 2}, {}, 0);
    scale->firstFrame = true;
    auto size = MakeStep(AT::RectSize, {30, 40, 0}, {}, 0);
    size->firstFrame = true;
    size->delay = 0.5f; // a stored delay still adds its pause
    AddSequence({alpha, scale, size});
    auto seq = anim->GetSequence(0);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    // The group was found on the object and written back into the step.
    EXPECT_EQ(alpha->canvasGroup, group);
    EXPECT_EQ(rect->localScale(), (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{30, 40}));
    eng.Step(0.25f);
    // 0.25 s of the 0.5 s pause has passed. The next step brings the time to 0.75 s, and with no
    // tween left the sequence ends.
    EXPECT_TRUE(seq.IsActive()); // the pause
    eng.Step(0.5f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(UIAnimTest, DisablingCompletesAndEnablingReplaysThePlayOnEnableSequences)
{
    auto group = go->AddComponent<engine::CanvasGroup>();
    auto fade = MakeStep(AT::Alpha, {}, {}, 1);
    // The fixed start value is what makes the replay visible: without it, the second run would go
    // from 1 to 1.
    fade->hasStartValue = true;
    fade->startValue = 0;
    fade->endValue = 1;
    auto seq = AddSequence({fade});
    seq->playOnEnable = true;
    eng.Step(0); // first frame: built; the tween starts at the next update
    eng.Step(0.5f);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4);
    anim->set_enabled(false);
    // Disabling jumps to the end value, 1, and does not leave the fade at 0.5.
    EXPECT_FLOAT_EQ(group->alpha, 1); // completed
    anim->set_enabled(true);          // built again, from the start value
    eng.Step(0.25f);
    // A quarter of the new run from 0 to 1; a resumed or skipped sequence would give some other
    // value.
    EXPECT_NEAR(group->alpha, 0.25f, 1e-4);
}

TEST_F(UIAnimTest, AVolumeStepWithoutAVolumeStopsTheBuilding)
{
    engine::LogCapture log;
    engine::Debug::SetStderrEnabled(false);
    auto first = MakeStep(AT::Scale, {}, {3, 3, 3}, 1);
    auto weight = MakeStep(AT::VolumeWeight, {}, {}, 1);
    weight->firstFrame = true; // stops also when applied at once
    auto never = MakeStep(AT::Pivot, {}, {1, 1, 0}, 1);
    // The faulty step stands in the middle to show both sides: the step before it stays in the
    // sequence, the one after it is never reached.
    auto seq = AddSequence({first, weight, never});
    seq->loop = true;
    seq->loops = 3;
    auto built = anim->GetSequence(0);
    engine::Debug::SetStderrEnabled(true);
    EXPECT_TRUE(log.contains("volume is null"));
    EXPECT_TRUE(built.IsActive());
    eng.Step(1);
    EXPECT_NEAR(rect->localScale().x, 3, 1e-4);
    eng.Step(1);
    // Two seconds have passed. Three loops of one second would still be running, so the building
    // stopped before the loop settings were applied.
    EXPECT_FALSE(built.IsActive()); // no loops were applied
    EXPECT_EQ(rect->pivot(), (engine::Vector2{0.5f, 0.5f}));
    // go is filled in as each step is reached, so an empty one shows that this step was not
    // touched.
    EXPECT_EQ(never->go, nullptr);

    // With a volume the weight tweens.
    auto vgo = engine::GameObject::Create("volume");
    auto vol = vgo->AddComponent<engine::Volume>();
    auto w = MakeStep(AT::VolumeWeight, {}, {}, 1);
    w->volume = vol;
    w->hasStartValue = true;
    w->startValue = 0;
    w->endValue = 1;
    AddSequence({w});
    // The new sequence has index 1; building it is not affected by the failed one at index 0.
    anim->GetSequence(1);
    eng.Step(0.5f);
    EXPECT_NEAR(vol->weight, 0.5f, 1e-4);
}

TEST_F(UIAnimTest, FailuresAreLoggedWithTheObjectsTextForm)
{
    engine::LogCapture log;
    engine::Debug::SetStderrEnabled(false);
    auto alpha = MakeStep(AT::Alpha, {}, {}, 1); // no canvas group, no graphic
    AddSequence({alpha});
    anim->GetSequence(0);
    // One sequence exists, so only index 0 is valid. Both sides of the range give an inactive
    // tween and a log line with the index as it was passed.
    EXPECT_FALSE(anim->GetSequence(5).IsActive());
    EXPECT_FALSE(anim->GetSequence(-1).IsActive());
    engine::Debug::SetStderrEnabled(true);
    EXPECT_TRUE(log.contains("设置透明度动画要有Image组件或画布 Panel (GameObject)"));
    EXPECT_TRUE(log.contains("Panel (GameObject) idx越界 idx=5"));
    EXPECT_TRUE(log.contains("Panel (GameObject) idx越界 idx=-1"));
    // The step failed before its go was filled in.
    EXPECT_EQ(alpha->go, nullptr);
}

TEST_F(UIAnimTest, ButtonsPlayTheirOwnSequenceAndNothingOnceTheComponentIsGone)
{
    auto b1 = engine::GameObject::Create("b1")->AddComponent<engine::Button>();
    auto b2 = engine::GameObject::Create("b2")->AddComponent<engine::Button>();
    auto s1 = AddSequence({MakeStep(AT::RectSize, {}, {10, 10, 0}, 0)});
    auto s2 = AddSequence({MakeStep(AT::Pivot, {}, {1, 1, 0}, 0)});
    // A sequence with neither steps nor a button must not disturb the setting up of the others.
    auto s3 = AddSequence({});
    s1->playOnButtonClick = b1;
    s2->playOnButtonClick = b2;
    s3->name = "none";
    eng.Step(0); // first frame: listeners added once
    EXPECT_EQ(b1->onClick->listenerCount(), 1u);
    b2->onClick->Invoke();
    // Even a tween of zero duration takes effect only when the engine updates, so a frame is
    // needed after the click.
    eng.Step(0);
    EXPECT_EQ(rect->pivot(), (engine::Vector2{1, 1}));
    // The first button's sequence did not run, so each listener plays its own index and not the
    // first or last one.
    EXPECT_NE(rect->sizeDelta(), (engine::Vector2{10, 10}));
    engine::Object::DestroyImmediate(anim);
    // Moved away from the sequence's end value, so that a click that still played would show.
    rect->set_pivot({0, 0});
    b2->onClick->Invoke();
    eng.Step(0);
    EXPECT_EQ(rect->pivot(), (engine::Vector2{0, 0}));
}

TEST_F(UIAnimTest, ByNameTheFirstMatchPlaysAndForceCompleteFinishesIt)
{
    auto a = AddSequence({MakeStep(AT::RectSize, {}, {10, 10, 0}, 1)});
    auto b = AddSequence({MakeStep(AT::RectSize, {}, {50, 50, 0}, 1)});
    a->name = b->name = "twin";
    // Both sequences animate the size, to 10 and to 50, so the final size tells which one was
    // chosen.
    anim->PlaySequence("twin");
    anim->PlaySequence("Twin"); // case matters: nothing
    anim->ForceCompleteSequenceByIndex(1); // never built: nothing
    anim->ForceCompleteSequenceByIndex(0);
    // No frame has been stepped: the size comes from the forced completion alone. 50 would mean
    // that the second sequence was played or completed.
    EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{10, 10}));
}

TEST_F(UIAnimTest, ADeactivationThatSwitchesOffItsOwnObjectCompletesTheRestOnce)
{
    int callbacks = 0;
    auto off = MakeStep(AT::RectSize, {}, {10, 10, 0}, 0.5f);
    off->disableAfterPlay = true; // go is the panel: OnDisable completes the sequence
    auto next = MakeStep(AT::Pivot, {}, {1, 1, 0}, 1);
    auto seq = AddSequence({off, next});
    auto built = anim->GetSequence(0);
    // Added to the handle GetSequence returned, so it counts completions of the very sequence the
    // component holds.
    built.OnComplete([&] { ++callbacks; });
    // At 0.75 s the first step is over and the second, which would run until 1.5 s, has barely
    // begun.
    eng.Step(0.75f);
    // The completion starts inside the sequence's own update, when the object is switched off. The
    // count shows that the update does not then complete it a second time.
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(rect->pivot(), (engine::Vector2{1, 1}));
    EXPECT_FALSE(built.IsActive());
}

} // namespace
