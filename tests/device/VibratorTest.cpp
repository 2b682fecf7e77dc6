// The vibration singleton against the device stand-in, on the fixed clock (1/8 s frames).
#include <gtest/gtest.h>

#include "Framework/Device/Vibrator.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Time.h"

namespace {

using tessary::Vibrator;
using Pulses = std::vector<double>;

class VibratorTest : public ::testing::Test
{
protected:
    // Steps until the real time since start-up reaches `t`.
    void RunTo(double t)
    {
        while (engine::Time::realtimeSinceStartup() < t - 1e-9)
            eng.Step(0.125f);
    }
    engine::Engine eng;
};

TEST_F(VibratorTest, ThreePulsesHalfASecondApartThenIdle)
{
    auto v = Vibrator::Instance();
    v->Vibrate(3, 0);
    EXPECT_TRUE(v->running());
    RunTo(1.375);
    EXPECT_TRUE(v->running());
    EXPECT_EQ(engine::Device::vibrations(), (Pulses{0, 0.5, 1.0}));
    RunTo(1.5);
    EXPECT_FALSE(v->running());
    RunTo(3);
    EXPECT_EQ(engine::Device::vibrations(), (Pulses{0, 0.5, 1.0}));
}

TEST_F(VibratorTest, ACallWhilePulsingReplacesTheCountAndKeepsTheTiming)
{
    auto v = Vibrator::Instance();
    v->Vibrate(3, 0);
    RunTo(0.25);
    v->Vibrate(5, 2); // the delay is ignored, five more pulses follow from the next step
    RunTo(4);
    EXPECT_EQ(engine::Device::vibrations(), (Pulses{0, 0.5, 1.0, 1.5, 2.0, 2.5}));
    EXPECT_FALSE(v->running());
}

TEST_F(VibratorTest, TwoCallsInOneFrameMakeOneRoutine)
{
    auto v = Vibrator::Instance();
    v->Vibrate(2, 0.25f);
    v->Vibrate(3, 0.25f);
    RunTo(3);
    EXPECT_EQ(engine::Device::vibrations(), (Pulses{0.25, 0.75, 1.25}));
}

TEST_F(VibratorTest, NoPulseForACountOfZeroOrLess)
{
    auto v = Vibrator::Instance();
    v->Vibrate(0, 0.5f);
    RunTo(0.375);
    EXPECT_TRUE(v->running());
    RunTo(0.5);
    EXPECT_FALSE(v->running());
    v->Vibrate(-2, 0);
    EXPECT_FALSE(v->running());
    EXPECT_TRUE(engine::Device::vibrations().empty());
}

// However the routine ends, a later Vibrate starts a new one.
TEST_F(VibratorTest, AStoppedOrDeactivatedRoutineLeavesTheSingletonIdle)
{
    auto v = Vibrator::Instance();
    v->Vibrate(10, 0);
    v->StopAllCoroutines();
    EXPECT_FALSE(v->running());
    v->Vibrate(1, 0);
    EXPECT_EQ(engine::Device::vibrations().size(), 2u);

    v->Vibrate(10, 0.5f);
    v->gameObject()->SetActive(false);
    EXPECT_FALSE(v->running());
    v->gameObject()->SetActive(true);
    engine::Device::ClearVibrations();
    v->Vibrate(2, 0);
    RunTo(engine::Time::realtimeSinceStartup() + 1);
    EXPECT_EQ(engine::Device::vibrations().size(), 2u);
}

} // namespace
