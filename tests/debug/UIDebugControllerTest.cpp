// The frame-rate overlay on the fixed clock, with the display stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Modules/Debug/UIDebugController.h"
#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace {

using tessary::UIDebugController;

class UIDebugControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UIDebugController::set_cacheFPS(false);
        engine::Screen::SetCurrentResolution({1920, 1080, {60, 1}});
    }
    void TearDown() override { UIDebugController::set_cacheFPS(false); }

    // A started overlay; its start frame is the first frame of its first period.
    std::shared_ptr<UIDebugController> Make(bool strict = false, int frameRange = 60)
    {
        auto go = engine::GameObject::Create("Overlay");
        overlay = go->AddComponent<UIDebugController>();
        overlay->strict = strict;
        overlay->frameRange = frameRange;
        overlay->textFPS = go->AddComponent<engine::MeshText>();
        overlay->textAverageFPS = go->AddComponent<engine::MeshText>();
        overlay->textMinFPS = go->AddComponent<engine::MeshText>();
        overlay->textMaxFPS = go->AddComponent<engine::MeshText>();
        periodStart = engine::Time::realtimeSinceStartup();
        eng.Step(0);
        return overlay;
    }
    // `steps` frames, short ones and then the one that ends the period `seconds` after it
    // began (just after, unless `exact`: the divisor is then exactly `seconds`).
    void Period(int steps, double seconds, bool exact = false)
    {
        for (int i = 0; i < steps - 1; ++i)
            eng.Step(1.0f / 1024);
        double end = periodStart + seconds + (exact ? 0.0 : 1.0 / (1 << 20));
        eng.Step(float(end - engine::Time::realtimeSinceStartup()));
        periodStart = engine::Time::realtimeSinceStartup();
    }
    std::string fps() const { return overlay->textFPS->text(); }

    engine::Engine eng;
    std::shared_ptr<UIDebugController> overlay;
    double periodStart = 0;
};

TEST_F(UIDebugControllerTest, NormalModeWritesRateResolutionAndRefreshRate)
{
    Make();
    Period(30, 0.5); // 31 frames with the start frame
    EXPECT_EQ(fps(), "FPS: 62 | RES: 1920x1080 @ 60 Hz");

    engine::Screen::SetCurrentResolution({2400, 1080, {60000, 1001}});
    Period(41, 0.5);
    EXPECT_EQ(fps(), "FPS: 82 | RES: 2400x1080 @ 59.94005994005994 Hz");
    Period(300, 0.5); // no two-digit limit in normal mode
    EXPECT_EQ(fps(), "FPS: 600 | RES: 2400x1080 @ 59.94005994005994 Hz");
}

// Exact halves round to the even integer: 121 frames in 2 s is 60.5, 123 is 61.5.
TEST_F(UIDebugControllerTest, HalvesRoundToEven)
{
    for (auto [frames, text] : {std::pair{121, "FPS: 60 |"}, {123, "FPS: 62 |"}})
    {
        SCOPED_TRACE(frames);
        Make();
        Period(frames - 1, 2.0, true);
        EXPECT_EQ(fps().substr(0, 9), text);
    }
}

TEST_F(UIDebugControllerTest, StrictModeShowsTwoDigitRates)
{
    Make(true, 4);
    // The ring still holds zero entries: 1 / 0 is infinite, which converts to the lowest
    // integer and clamps to "00".
    EXPECT_EQ(overlay->textMinFPS->text(), "00");
    EXPECT_EQ(overlay->textMaxFPS->text(), "00");
    EXPECT_EQ(overlay->textAverageFPS->text(), "00");
    EXPECT_EQ(fps(), "");

    Period(30, 0.5);
    EXPECT_EQ(fps(), "62");
    // The last four frame times: three of 1/1024 s and the long one that ended the period.
    EXPECT_EQ(overlay->textMinFPS->text(), "99");     // 1 / shortest = 1024
    EXPECT_EQ(overlay->textMaxFPS->text(), "02");     // 1 / 0.4717
    EXPECT_EQ(overlay->textAverageFPS->text(), "08"); // 4 / 0.4746

    Period(100, 0.5); // 200 a second: "99"
    EXPECT_EQ(fps(), "99");
}

TEST_F(UIDebugControllerTest, RingFillsThenAveragesByItsOwnSize)
{
    Make(true, 3); // the start frame wrote 0
    eng.Step(0.02f);
    EXPECT_EQ(overlay->textMinFPS->text(), "00"); // entries still 0
    EXPECT_EQ(overlay->textMaxFPS->text(), "50");
    EXPECT_EQ(overlay->textAverageFPS->text(), "99"); // 1 / (0.02 / 3) = 150
    eng.Step(0.04f);
    eng.Step(0.1f); // wraps to the first slot
    EXPECT_EQ(overlay->ring(), (std::vector<float>{0.1f, 0.02f, 0.04f}));
    EXPECT_EQ(overlay->textMinFPS->text(), "50");     // 1 / shortest
    EXPECT_EQ(overlay->textMaxFPS->text(), "10");     // 1 / longest
    EXPECT_EQ(overlay->textAverageFPS->text(), "18"); // 1 / (0.16 / 3) = 18.75, truncated

    overlay->frameRange = 1000; // changed after start: the ring keeps its size
    eng.Step(0.05f);
    EXPECT_EQ(overlay->ring(), (std::vector<float>{0.1f, 0.05f, 0.04f}));
    EXPECT_EQ(overlay->textAverageFPS->text(), "15"); // 1 / (0.19 / 3)
}

TEST_F(UIDebugControllerTest, EmptyRingShowsZeros)
{
    for (int range : {0, -5})
    {
        SCOPED_TRACE(range);
        Make(true, range);
        eng.Step(0.02f);
        EXPECT_TRUE(overlay->ring().empty());
        EXPECT_EQ(overlay->textAverageFPS->text(), "00");
        EXPECT_EQ(overlay->textMinFPS->text(), "00");
        EXPECT_EQ(overlay->textMaxFPS->text(), "00");
    }
}

TEST_F(UIDebugControllerTest, TwoDigitTexts)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float v;
        const char* text;
    } cases[] = {{0, "00"}, {7.99f, "07"}, {42.5f, "42"}, {99.9f, "99"}, {150, "99"},
        {-3, "00"}, {std::nanf(""), "00"}, {inf, "00"}, {-inf, "00"}, {3e9f, "00"}};
    for (auto& c : cases)
        EXPECT_EQ(UIDebugController::TwoDigits(c.v), c.text) << c.v;
    EXPECT_EQ(UIDebugController::RateText(60), "60");
    EXPECT_EQ(UIDebugController::RateText(60000.0 / 1001), "59.94005994005994");
    EXPECT_EQ(UIDebugController::RateText(144), "144");
}

TEST_F(UIDebugControllerTest, HistoryExportAndCacheSwitch)
{
    Make();
    EXPECT_EQ(overlay->ExportFPS(), ""); // nothing recorded yet: nothing changes
    EXPECT_FALSE(overlay->history().has_value());
    UIDebugController::set_cacheFPS(true);
    Period(29, 0.5); // 30 frames with the start frame
    Period(29, 0.5);
    Period(31, 0.5);
    EXPECT_EQ(overlay->ExportFPS(), "60,58,62");
    EXPECT_EQ(overlay->ExportFPS(), "");

    Period(30, 0.5);
    EXPECT_EQ(overlay->history()->size(), 1u);
    UIDebugController::set_cacheFPS(true); // on again: emptied again
    EXPECT_TRUE(overlay->history()->empty());
    Period(30, 0.5);
    UIDebugController::set_cacheFPS(false); // off: kept, and nothing more is added
    Period(31, 0.5);
    EXPECT_EQ(overlay->ExportFPS(), "60");
}

TEST_F(UIDebugControllerTest, InstanceIsTheLastStartedAndClearedOnlyByItself)
{
    auto first = Make();
    EXPECT_EQ(UIDebugController::instance(), first.get());
    auto second = Make();
    EXPECT_EQ(UIDebugController::instance(), second.get());
    engine::Object::Destroy(first->gameObject()->shared_from_this());
    eng.Step(0);
    EXPECT_EQ(UIDebugController::instance(), second.get());
    engine::Object::Destroy(second->gameObject()->shared_from_this());
    eng.Step(0);
    EXPECT_EQ(UIDebugController::instance(), nullptr);
}

} // namespace
