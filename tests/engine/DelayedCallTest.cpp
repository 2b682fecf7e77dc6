/*
 * Checks on which frame a call requested with CallMethodAfter arrives, and when it does not arrive
 * at all. The engine delivers the call through CallMethod, which Callee overrides to record the
 * name and the frame number; AsksInUpdate adds a single request made from inside Update. The tests
 * step the engine by a set frame time, so a delay maps to an exact frame, and then read the
 * recorded calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Records every call by name with the frame it came on.
class Callee : public Component
{
public:
    std::vector<std::pair<std::string, int>> calls;
    std::string askOnCall; // asks for this method again, delay 0, from inside a call
    bool CallMethod(const std::string& method, const std::string& text) override
    {
        calls.emplace_back(method, Time::frameCount());
        // The exchange empties askOnCall before the new request goes out, so the follow-up call
        // finds it empty and the chain ends there.
        if (!askOnCall.empty())
            CallMethodAfter(std::exchange(askOnCall, {}), 0);
        return true;
    }
};

// Asks for a call from inside Update.
class AsksInUpdate : public Callee
{
public:
    float delay = 0;
    bool asked = false;
    void Update() override
    {
        if (!std::exchange(asked, true))
            CallMethodAfter("fromUpdate", delay);
    }
};

} // namespace

TEST(CallMethodAfter, RunsOnTheFirstLaterFrameWhoseTimeHasComeInScaledTime)
{
    struct Case
    {
        // The request is made at 0.1 s. A delay of 0.25 is due at 0.35, which frame 3 (0.3) misses
        // and frame 4 (0.4) reaches. Negative and NaN delays behave like 0 and come on the next
        // frame.
        float delay;
        int frame; // of 0.1 s frames; the request comes from frame 1's Update
    };
    for (Case c : {Case{0, 2}, Case{-1, 2}, Case{0.05f, 2}, Case{0.1f, 2}, Case{0.25f, 4},
             Case{std::nanf(""), 2}})
    {
        Engine engine;
        auto go = GameObject::Create("x");
        auto callee = go->AddComponent<AsksInUpdate>();
        callee->delay = c.delay;
        for (int i = 0; i < 6; ++i)
            engine.Step(0.1f);
        ASSERT_EQ(callee->calls.size(), 1u) << c.delay;
        EXPECT_EQ(callee->calls[0].first, "fromUpdate");
        EXPECT_EQ(callee->calls[0].second, c.frame) << c.delay;
    }

    Engine engine;
    auto callee = GameObject::Create("x")->AddComponent<Callee>();
    // Requested at time 0, so due at 0.25. Five frames at scale 0 add nothing; the next three
    // reach 0.1, 0.2 and 0.3, which makes it frame 8.
    callee->CallMethodAfter("late", 0.25f);
    Time::set_timeScale(0); // game time stands still
    engine.Run(5, 0.1f);
    EXPECT_TRUE(callee->calls.empty());
    Time::set_timeScale(1);
    engine.Run(3, 0.1f);
    ASSERT_EQ(callee->calls.size(), 1u);
    EXPECT_EQ(callee->calls[0].second, 8);
}

TEST(CallMethodAfter, ComesWhileSwitchedOffAndDiesWithTheComponent)
{
    Engine engine;
    auto go = GameObject::Create("x");
    auto off = go->AddComponent<Callee>();
    auto destroyed = go->AddComponent<Callee>();
    auto other = GameObject::Create("y");
    auto withObject = other->AddComponent<Callee>();
    off->CallMethodAfter("a", 0);
    off->CallMethodAfter("b", 0);
    // A delay of 0.2 falls due on frame 2, while the destroys below take effect at the end of
    // frame 1, so both calls are still pending when their components die.
    destroyed->CallMethodAfter("c", 0.2f);
    withObject->CallMethodAfter("d", 0.2f);
    off->set_enabled(false);
    go->SetActive(false);
    Object::Destroy(destroyed);
    Object::Destroy(other);
    engine.Run(4, 0.1f);
    ASSERT_EQ(off->calls.size(), 2u);
    EXPECT_EQ(off->calls[0].first, "a"); // request order
    EXPECT_EQ(off->calls[1].first, "b");
    EXPECT_TRUE(destroyed->calls.empty());
    EXPECT_TRUE(withObject->calls.empty());
}

TEST(CallMethodAfter, ACallAskedForByACallWaitsForTheNextFrame)
{
    Engine engine;
    auto callee = GameObject::Create("x")->AddComponent<Callee>();
    callee->askOnCall = "again";
    // "first" arrives on frame 1 and asks for "again" with delay 0; that must not run in the same
    // frame, so it is recorded on frame 2.
    callee->CallMethodAfter("first", 0);
    engine.Step(0.1f);
    ASSERT_EQ(callee->calls.size(), 1u);
    engine.Step(0.1f);
    ASSERT_EQ(callee->calls.size(), 2u);
    EXPECT_EQ(callee->calls[1], (std::pair<std::string, int>{"again", 2}));
}
