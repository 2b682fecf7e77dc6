// Step routines: every kind of wait, and the ways a routine dies.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Probe.h"
#include "engine/Engine.h"
#include "engine/Time.h"

using namespace engine;
using enginetest::Journal;

namespace {

// Records one journal line per LateUpdate, such as "LateUpdate@7". The handler uses j unchecked,
// so a test has to set it before the first Step.
class Host : public Component
{
public:
    Journal* j = nullptr;
    void LateUpdate() override { j->push_back("LateUpdate@" + std::to_string(Time::frameCount())); }
};

void Mark(Journal& j, const std::string& what) { j.push_back(what + "@" + std::to_string(Time::frameCount())); }

// The journal and flag are held by reference across the waits, so the caller's variables have to
// outlive the routine; op is held by value, which keeps the operation alive while it is awaited.
Routine EveryWait(Journal& j, bool& flag, std::shared_ptr<AsyncOperation> op)
{
    Mark(j, "start");
    co_await NextFrame{};
    Mark(j, "next");
    co_await WaitForSeconds{0.25f}; // scaled
    Mark(j, "seconds");
    co_await WaitForSecondsRealtime{0.25f};
    Mark(j, "realtime");
    co_await WaitForEndOfFrame{};
    Mark(j, "endOfFrame");
    // Capturing by reference lets the check see the flag change later; a copy would stay false and
    // the routine would hang here.
    co_await WaitUntil{[&] { return flag; }};
    Mark(j, "until");
    co_await op;
    Mark(j, "operation");
}

// Sets a flag when its frame is destroyed, so a test sees the routine die.
struct Witness
{
    bool* destroyed;
    ~Witness() { *destroyed = true; }
};

// The loop has no way out, so the Witness in the routine's frame can report only a destruction
// from outside. The count goes up after each wait, so the run up to the first wait leaves it at 0.
Routine Forever(bool& destroyed, int& resumes)
{
    Witness w{&destroyed};
    for (;;)
    {
        co_await NextFrame{};
        ++resumes;
    }
}

// Waiting once first makes the exception rise inside a later Step and not inside StartCoroutine.
Routine FailsLater()
{
    co_await NextFrame{};
    throw std::runtime_error("routine failed");
}

} // namespace

TEST(CoroutineTest, EveryKindOfWait)
{
    Engine engine;
    Journal j;
    auto host = GameObject::Create("Host")->AddComponent<Host>();
    host->j = &j;
    Time::set_timeScale(0.5f); // 0.125 s frames: 0.0625 s of game time each
    bool flag = false;
    auto op = std::make_shared<AsyncOperation>();
    auto co = host->StartCoroutine(EveryWait(j, flag, op));
    EXPECT_EQ(j, (Journal{"start@0"})) << "a routine runs at once up to its first wait";
    for (int f = 1; f <= 12; ++f)
    {
        // Both triggers are set before Step, so the routine sees them in that same frame:
        // "until@9" and "operation@11".
        if (f == 9)
            flag = true;
        if (f == 11)
            op->Complete();
        engine.Step(0.125f);
    }
    // Keeps just frame 7's LateUpdate line, the one that shows endOfFrame coming after it.
    std::erase_if(j, [](const std::string& s) { return s.starts_with("LateUpdate") && s != "LateUpdate@7"; });
    // next: frame 1. seconds: 0.0625 + 0.25 of game time is reached on frame 5. realtime:
    // 0.625 + 0.25 real seconds on frame 7, whose end follows its LateUpdate.
    EXPECT_EQ(j, (Journal{"start@0", "next@1", "seconds@5", "realtime@7", "LateUpdate@7", "endOfFrame@7",
                     "until@9", "operation@11"}));
    EXPECT_FALSE(co->isRunning());
}

TEST(CoroutineTest, RoutinesDieWithTheirOwnerAndOnStop)
{
    Debug::SetStderrEnabled(false);
    Engine engine;
    struct Case
    {
        const char* name;
        std::function<void(Component&, const std::shared_ptr<Coroutine>&)> kill;
    };
    std::vector<Case> cases{
        {"StopCoroutine", [](Component& c, auto& co) { c.StopCoroutine(co); }},
        {"StopAllCoroutines", [](Component& c, auto&) { c.StopAllCoroutines(); }},
        {"object deactivated", [](Component& c, auto&) { c.gameObject()->SetActive(false); }},
        {"object destroyed", [](Component& c, auto&) { Object::DestroyImmediate(c.gameObjectPtr()); }},
        {"component destroyed", [](Component& c, auto&) { Object::DestroyImmediate(c.shared_from_this()); }},
    };
    // The hosts' LateUpdate needs a journal to write to; what lands in this one is not checked.
    Journal sink;
    for (auto& k : cases)
    {
        auto host = GameObject::Create(k.name)->AddComponent<Host>();
        host->j = &sink;
        bool destroyed = false;
        int resumes = 0;
        auto co = host->StartCoroutine(Forever(destroyed, resumes));
        engine.Step();
        // By now the routine has run to its first wait and been resumed once. The two steps that
        // follow would raise resumes to 3 if it had survived.
        k.kill(*host, co);
        engine.Step();
        engine.Step();
        EXPECT_TRUE(destroyed) << k.name;
        EXPECT_EQ(resumes, 1) << k.name;
        EXPECT_FALSE(co->isRunning()) << k.name;
    }

    // A disabled component starts nothing; a failing routine is logged and ends alone.
    auto host = GameObject::Create("Host")->AddComponent<Host>();
    Journal j;
    host->j = &j;
    host->set_enabled(false);
    bool destroyed = false;
    int resumes = 0;
    EXPECT_EQ(host->StartCoroutine(Forever(destroyed, resumes)), nullptr);
    host->set_enabled(true);
    LogCapture log;
    auto failing = host->StartCoroutine(FailsLater());
    engine.Step();
    EXPECT_FALSE(failing->isRunning());
    EXPECT_TRUE(log.contains("routine failed"));
    engine.Step();
    // Two steps ran since the host got this journal, one of them with the failure in it, and each
    // left a LateUpdate line.
    EXPECT_EQ(j.size(), 2u) << "the host goes on updating";
    Debug::SetStderrEnabled(true);
}
