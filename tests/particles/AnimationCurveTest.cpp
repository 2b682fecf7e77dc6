/*
 * Checks the curve in three steps: evaluation at and between its keys, editing the keys, and
 * building a curve from JSON. Expected values are worked out by hand from the cubic Hermite form,
 * and outside the keys the nearest end value holds. Each test builds its own curves, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "particles/AnimationCurve.h"

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurve, HermiteBetweenKeysHeldOutside)
{
    // Flat tangents give the smooth step; unit tangents on a unit ramp give a straight line.
    const AnimationCurve smooth({{0, 0, 0, 0}, {1, 1, 0, 0}});
    const AnimationCurve ramp({{0, 0, 1, 1}, {1, 1, 1, 1}});
    // Keys given out of order are sorted; the span is 2 long, so tangents scale by it.
    const AnimationCurve wide({{3, 5, 0, 0}, {1, 1, 0, 2}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For the smooth curve at 0.25 the expected value is 3 * 0.0625 - 2 * 0.015625 = 0.15625. NaN,
    // which compares false with everything, must give the first key's value.
    struct Case
    {
        const AnimationCurve* curve;
        float t, expected;
    } cases[] = {
        {&smooth, -5.0f, 0.0f}, {&smooth, 0.0f, 0.0f}, {&smooth, 0.25f, 0.15625f},
        {&smooth, 0.5f, 0.5f}, {&smooth, 1.0f, 1.0f}, {&smooth, 9.0f, 1.0f},
        {&smooth, nan, 0.0f},
        {&ramp, 0.25f, 0.25f}, {&ramp, 0.75f, 0.75f},
        // s = 0.5: 0.5*1 + 0.125*2*2 + 0.5*5 = 3.5
        {&wide, 2.0f, 3.5f}, {&wide, 0.0f, 1.0f}, {&wide, 4.0f, 5.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << "t=" << c.t;
    EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
    EXPECT_EQ(AnimationCurve({{2, 7, 0, 0}}).Evaluate(-1.0f), 7.0f);
}

TEST(AnimationCurve, KeysReplaceAtTheSameTimeAndRejectBadInput)
{
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(1, 1), 0);
    // AddKey returns the sorted position: time 0 goes in front and moves the key at time 1 to
    // index 1, where the next call finds and replaces it.
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(1, 4), 1); // replaces
    EXPECT_EQ(c.length(), 2);
    EXPECT_EQ(c.Evaluate(2), 4.0f);
    EXPECT_THROW(c.RemoveKey(2), std::out_of_range);
    EXPECT_THROW(c.AddKey(std::numeric_limits<float>::infinity(), 0), std::invalid_argument);
    // Leaves only the key at time 1, so its value 4 holds at every time.
    c.RemoveKey(0);
    EXPECT_EQ(c.Evaluate(0), 4.0f);
}

TEST(AnimationCurve, FromSettings)
{
    using Json = nlohmann::ordered_json;
    auto c = AnimationCurve::FromSettings(Json::parse(
        R"({"keys": [{"time": 1, "value": 2, "inTangent": 0.5}, {"time": 0, "value": -1}]})"));
    ASSERT_EQ(c.length(), 2);
    EXPECT_EQ(c.keys()[0].time, 0.0f);
    // The key listed first has the later time and ends up second, taking its tangent along.
    EXPECT_EQ(c.keys()[1].inTangent, 0.5f);
    EXPECT_EQ(AnimationCurve::FromSettings(Json::parse(R"([{"time": 0, "value": 3}])")).Evaluate(1), 3.0f);
    for (const char* bad : {R"({"k": []})", R"({"keys": 3})", R"([{"time": 0}])",
             R"([{"time": "0", "value": 1}])", R"([5])", R"("x")"})
        EXPECT_THROW(AnimationCurve::FromSettings(Json::parse(bad)), std::invalid_argument) << bad;
}
