// The skeleton stand-in's completion events, and the fade, auto-removal and flip-book helpers.
#include <gtest/gtest.h>

#include "Framework/UI/UISpineHelpers.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "skeleton/SkeletonUIGraphic.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"

using namespace engine;
using tessary::UISpineAlphaChange;
using tessary::UISpineAutoRemove;
using tessary::UISpriteAnimation;

namespace {

// Holds what the animation tests share: an engine, a canvas to put rectangles under, and a
// skeleton with animations of known length. The engine is declared first, so it exists before the
// canvas object is created and goes away after it.
struct World
{
    Engine engine{[] {
        EngineConfig c;
        // Raises the limit on a single frame's time, so that long steps such as 2 or 5 seconds are
        // taken whole.
        c.maximumDeltaTime = 10;
        return c;
    }()};
    std::shared_ptr<GameObject> canvas = GameObject::Create("Canvas");
    World()
    {
        Debug::SetStderrEnabled(false);
        canvas->AddComponent<Canvas>();
    }
    ~World() { Debug::SetStderrEnabled(true); }

    // The rectangle is added before parenting, because transform() is then the LayoutRect that has
    // to be placed under the canvas. Without a parent the object goes directly under the canvas.
    std::shared_ptr<GameObject> Ui(const std::string& name, Transform* parent = nullptr)
    {
        auto go = GameObject::Create(name);
        go->AddComponent<LayoutRect>();
        go->transform()->SetParent(parent ? parent : canvas->transform(), false);
        return go;
    }
    std::shared_ptr<SkeletonUIGraphic> Skeleton(const std::string& name, Transform* parent = nullptr)
    {
        auto g = Ui(name, parent)->AddComponent<SkeletonUIGraphic>();
        // The timings in the tests rest on these lengths: "idle" takes 1 second and "pop" half a
        // second.
        g->AddAnimation("idle", 1.0f);
        g->AddAnimation("pop", 0.5f);
        return g;
    }
};

} // namespace

// The steps add up to 0.4, 0.6, 1.1 and 3.1 seconds. "pop" ends once at 0.5; "idle" completes at
// 1, 2 and 3, and the last two fall in the same step yet are raised separately.
TEST(SkeletonUIGraphic, CompletionAtTheEndOfEachPlayAndLoop)
{
    World w;
    auto g = w.Skeleton("spine");
    std::vector<std::string> heard;
    g->animationState().Complete.Add([&](TrackEntry& e) {
        heard.push_back(e.animationName + "@" + std::to_string(e.trackIndex));
    });
    g->animationState().SetAnimation(0, "pop", false);
    g->animationState().SetAnimation(1, "idle", true);
    // An unknown animation name throws and leaves track 0 as it was: "pop" is still heard from it
    // below.
    EXPECT_THROW(g->animationState().SetAnimation(0, "walk", false), std::invalid_argument);

    w.engine.Step(0.4f);
    EXPECT_TRUE(heard.empty());
    w.engine.Step(0.2f); // pop ends at 0.5
    EXPECT_EQ(heard, (std::vector<std::string>{"pop@0"}));
    w.engine.Step(0.5f); // idle loops at 1.0; pop stays at its end
    EXPECT_EQ(heard, (std::vector<std::string>{"pop@0", "idle@1"}));
    w.engine.Step(2.0f); // two more loops in one step
    EXPECT_EQ(heard.size(), 4u);
    // A play that does not loop completes once, however long it then rests on its last frame.
    EXPECT_EQ(g->animationState().GetCurrent(0)->completions, 1);

    Time::set_timeScale(0);
    w.engine.Step(5.0f);
    EXPECT_EQ(heard.size(), 4u) << "scaled time";
    Time::set_timeScale(1);
    // RaiseComplete tells the same listeners without waiting for time to pass. It returns false
    // for a track that has no animation, such as 5.
    EXPECT_TRUE(g->animationState().RaiseComplete(0));
    EXPECT_FALSE(g->animationState().RaiseComplete(5));
    EXPECT_EQ(heard.back(), "pop@0");
}

// The authored alpha is first limited to 0..1, then multiplies the colour the graphic had at the
// start. With 0.5, (0.8, 0.6, 0.4, 1) becomes (0.4, 0.3, 0.2, 0.5).
TEST(UISpineAlphaChange, ClampedFadeReappliedEveryFrame)
{
    struct Case
    {
        float authored, used;
    } cases[] = {{1.7f, 1.0f}, {-0.3f, 0.0f}, {0.5f, 0.5f}};
    for (auto& c : cases)
    {
        World w;
        auto holder = w.Ui("holder");
        auto g = w.Skeleton("spine", holder->transform());
        g->set_color({0.8f, 0.6f, 0.4f, 1.0f});
        // The holder is switched off while the component is added, so that alpha is set before the
        // component wakes and clamps it.
        holder->SetActive(false);
        auto fade = holder->AddComponent<UISpineAlphaChange>();
        fade->alpha = c.authored;
        holder->SetActive(true); // created now: clamped, then the graphic below is found
        EXPECT_EQ(fade->alpha, c.used);
        ASSERT_EQ(fade->skeletonGraphic(), g);
        const Color expect{0.8f * c.used, 0.6f * c.used, 0.4f * c.used, c.used};
        EXPECT_EQ(g->color(), expect) << "all four channels";
        g->set_color({1, 1, 1, 1}); // another writer
        // The frame computes from the remembered start colour, not from the white just written;
        // otherwise alpha 0.5 would give 0.5 in all channels.
        w.engine.Step();
        EXPECT_EQ(g->color(), expect) << "re-applied over it";
    }
    World w;
    auto lone = w.Ui("lone")->AddComponent<UISpineAlphaChange>();
    w.engine.Step();
    EXPECT_EQ(lone->skeletonGraphic(), nullptr) << "nothing below: nothing happens";
}

// The remover subscribes to the skeleton's completion event in its first frame, which is why a
// step comes before each check or raise. Without a chosen object it removes the object it sits on.
TEST(UISpineAutoRemove, RemovesTheChosenObjectOrItsOwn)
{
    {
        World w;
        auto g = w.Skeleton("own");
        auto remover = g->gameObject()->AddComponent<UISpineAutoRemove>();
        g->animationState().SetAnimation(0, "pop", false);
        w.engine.Step(0.1f);
        EXPECT_TRUE(remover->subscribed());
        w.engine.Step(0.5f); // completes; the destroy is deferred to the frame's end
        // After the destroy the component may no longer give an object at all, so both a null and
        // a dead object are accepted.
        EXPECT_FALSE(g->gameObject() && g->gameObject()->IsAlive());
    }
    {
        World w;
        auto g = w.Skeleton("spine");
        auto target = w.Ui("target");
        auto remover = g->gameObject()->AddComponent<UISpineAutoRemove>();
        remover->set_destoryObject(target);
        w.engine.Step(0.1f);
        // With no animation set on the track there is nothing to complete, so the target must
        // survive this call.
        g->animationState().RaiseComplete(0); // nothing on track 0 yet
        g->animationState().SetAnimation(0, "pop", false);
        g->animationState().RaiseComplete(0);
        EXPECT_TRUE(target->IsAlive()) << "deferred";
        w.engine.Step(0.01f);
        EXPECT_FALSE(target->IsAlive());
        EXPECT_TRUE(g->IsAlive());
        // Once a target has been chosen, the remover does not fall back to its own object, even
        // when that target no longer exists.
        g->animationState().RaiseComplete(0); // the chosen object is gone: nothing else goes
        w.engine.Step(0.01f);
        EXPECT_TRUE(g->IsAlive());
    }
    {
        World w;
        auto plain = w.Ui("plain");
        auto remover = plain->AddComponent<UISpineAutoRemove>();
        w.engine.Step();
        EXPECT_FALSE(remover->subscribed()) << "no skeleton graphic: a warning, nothing subscribed";
        EXPECT_TRUE(plain->IsAlive());
    }
}

TEST(UISpriteAnimation, FlipBookFrames)
{
    World w;
    auto tex = std::make_shared<Object>();
    std::vector<std::shared_ptr<Sprite>> sprites;
    // The widths 10 to 13 differ, so the rectangle's width after a step also shows which sprite is
    // in use.
    for (int i = 0; i < 4; ++i)
        sprites.push_back(Sprite::Create(tex, {0, 0, float(10 + i), 20}));
    auto make = [&](float rate, bool unscaled) {
        auto go = w.Ui("flip");
        // Kept inactive until the fields are filled, because activation resets the flip-book and
        // shows the first sprite of the list.
        go->SetActive(false);
        auto a = go->AddComponent<UISpriteAnimation>();
        a->frameRate = rate;
        a->useUnscaleTime = unscaled;
        a->spriteList = sprites;
        go->SetActive(true);
        return a;
    };
    // The frame is rate times seconds, rounded down and wrapped to the four sprites: 3.5 gives 3,
    // 4.5 gives 4 and wraps to 0. At rate -10, -1.5 rounds down to -2 and wraps to 2. A rate of 0
    // stays on the first frame, and the huge rate must also end on a valid index.
    struct Case
    {
        float rate, seconds;
        int frame;
    } cases[] = {{10, 0.35f, 3}, {10, 0.45f, 0}, {0, 0.45f, 0}, {-10, 0.15f, 2}, {1e30f, 1.0f, 0}};
    for (auto& c : cases)
    {
        auto a = make(c.rate, false);
        EXPECT_TRUE(a->isPlaying());
        EXPECT_EQ(a->image->sprite(), sprites[0]) << "reset shows the first sprite";
        w.engine.Step(c.seconds);
        EXPECT_EQ(a->currFrameIndex, c.frame) << c.rate << " " << c.seconds;
        EXPECT_EQ(a->image->sprite(), sprites[size_t(c.frame)]);
        EXPECT_EQ(a->image->rectTransform()->sizeDelta().x, float(10 + c.frame)) << "native size";
    }

    Time::set_timeScale(0);
    auto unscaled = make(10, true);
    auto scaled = make(10, false);
    // At time scale 0 the unscaled one still advances by 10 * 0.25 = 2.5, so it shows frame 2.
    w.engine.Step(0.25f);
    EXPECT_EQ(unscaled->currFrameIndex, 2) << "unscaled time runs at time scale 0";
    EXPECT_EQ(scaled->currFrameIndex, 0);
    Time::set_timeScale(1);

    auto empty = make(10, false);
    auto keep = Sprite::Create(tex, {0, 0, 7, 7});
    // Set after activation, since the reset would have put the first sprite over it. The list is
    // then emptied while the component is playing.
    empty->image->set_sprite(keep);
    empty->spriteList.clear();
    w.engine.Step(0.35f);
    EXPECT_EQ(empty->image->sprite(), keep) << "an empty list changes nothing";

    empty->set_enabled(false);
    EXPECT_FALSE(empty->isPlaying());
}
