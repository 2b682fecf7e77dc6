// The gyroscope camera against the device stand-in and a main camera, on the fixed clock.
#include <gtest/gtest.h>

#include <cmath>

#include "Framework/Device/Gyroscope.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "render/Camera.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using tessary::Gyroscope;

// Allows for rounding in the trigonometry. Poses that must come back unchanged are compared with
// EXPECT_EQ instead.
constexpr float kEps = 1e-4f;

void ExpectNear(Vector3 a, Vector3 b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

// The gravity vector whose normalised x component is `x` (the device tilted sideways).
Vector3 Tilted(float x) { return Vector3{x, -std::sqrt(1 - x * x), 0} * 9.81f; }

class GyroscopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Debug::SetStderrEnabled(false);
        cameraObject = engine::GameObject::Create("Main Camera");
        // The component finds its camera through this tag; the last test removes it to make the
        // lookup fail.
        cameraObject->tag = "MainCamera";
        cameraObject->AddComponent<engine::Camera>();
        cam()->set_position(start);
        engine::Device::SetGyroscopeSupported(true);
    }
    void TearDown() override { engine::Debug::SetStderrEnabled(true); }

    engine::Transform* cam() { return cameraObject->transform(); }

    // Both fields are set before the next frame, when the component builds its arc from them.
    // Tests that set lookAt or debugRotationRateX likewise do so before stepping.
    std::shared_ptr<Gyroscope> AddGyroscope(float angleRange = 10, float sensitivity = 0.5f)
    {
        auto g = engine::GameObject::Create("Gyro")->AddComponent<Gyroscope>();
        g->angleRange = angleRange;
        g->sensitivity = sensitivity;
        return g;
    }
    // The camera position for a tilt, after one frame.
    Vector3 At(float x)
    {
        // Gravity must be set before the step, since the frame reads it to place the camera.
        engine::Device::SetGravity(Tilted(x));
        eng.Step(0.1f);
        return cam()->position();
    }

    // Declared first and so destroyed last: cameraObject lets go of its object while the engine
    // still exists.
    engine::Engine eng;
    std::shared_ptr<engine::GameObject> cameraObject;
    const Vector3 start{0, 1, -10};
    const Vector3 point{0, 1, -5}; // 5 ahead of the start pose
    // The start position minus the point, (0, 1, -10) - (0, 1, -5). The arc is this vector turned
    // about the up axis.
    const Vector3 offset{0, 0, -5};
};

TEST_F(GyroscopeTest, TiltPicksThePlaceOnTheArc)
{
    auto g = AddGyroscope();
    // Turning (0, 0, -5) by +10 degrees gives about (-0.87, 0, -4.92), so the left end of the arc
    // lies near (-0.87, 1, -9.92).
    Vector3 left = Quaternion::AngleAxis(10, {0, 1, 0}) * offset;
    Vector3 right = Quaternion::AngleAxis(-10, {0, 1, 0}) * offset;
    struct Case
    {
        float x;
        Vector3 expected;
    } cases[] = {
        {0, start},             // level: midway, at the start offset
        {-0.5f, point + left},  // the arc's ends at +-(1 - sensitivity)
        {-0.9f, point + left},
        {0.5f, point + right},
        {0.9f, point + right},
    };
    // With a sensitivity of 0.5 the limit is 1 - 0.5 = 0.5, so a tilt of 0.9 ends at the same
    // place as 0.5.
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        ExpectNear(At(c.x), c.expected, "position");
        // Level, looking at the point.
        Vector3 forward = cam()->rotation() * Vector3{0, 0, 1};
        ExpectNear(forward, (point - c.expected).normalized(), "forward");
    }
    ExpectNear(g->constrainDirLeft(), left, "left end");
    EXPECT_TRUE(engine::Device::gyroscopeEnabled());
}

TEST_F(GyroscopeTest, DisablingRestoresTheStartPoseExactlyAndEnablingResumesTheSameArc)
{
    // A start rotation other than the identity shows that the pose is restored and not merely
    // reset, and that the arc follows the camera's own forward direction.
    cam()->set_rotation(Quaternion::Euler(0, 3, 0));
    const Vector3 startPos = cam()->position();
    const Quaternion startRot = cam()->rotation();
    auto g = AddGyroscope();
    At(0.3f);
    const Vector3 firstLeft = g->constrainDirLeft();
    g->set_enabled(false);
    EXPECT_EQ(cam()->position(), startPos);
    EXPECT_EQ(cam()->rotation(), startRot);

    cam()->set_position({50, 50, 50}); // moved meanwhile: the arc stays the first start's
    g->set_enabled(true);
    Vector3 p = At(-0.5f);
    // The point lies 5 ahead of the first start pose, not of (50, 50, 50). A tilt of -0.5 is the
    // left limit, so the camera stands at that point plus the left end.
    Vector3 look = startPos + (startRot * Vector3{0, 0, 1}) * 5;
    ExpectNear(p, look + firstLeft, "first arc after enabling again");
    EXPECT_EQ(g->constrainDirLeft(), firstLeft);
}

TEST_F(GyroscopeTest, WithoutAGyroscopeItWarnsAndFollowsTheDebugTilt)
{
    engine::Device::SetGyroscopeSupported(false);
    engine::Device::SetGravity(Tilted(-0.5f)); // ignored
    // The capture must exist before the component starts, or the warning would be missed. The
    // second frame shows that it is given only once.
    engine::LogCapture log;
    auto g = AddGyroscope();
    // The debug tilt of 0.5 leads to the right end, while the gravity set above would lead to the
    // left one, so the position tells which input was used.
    g->debugRotationRateX = 0.5f;
    eng.Step(0.1f);
    eng.Step(0.1f);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, engine::LogType::Warning);
    EXPECT_EQ(lines[0].message, "not support gyroscope");
    EXPECT_FALSE(engine::Device::gyroscopeEnabled());
    ExpectNear(cam()->position(), point + Quaternion::AngleAxis(-10, {0, 1, 0}) * offset, "end");

    g->debugRotationRateX = std::nanf(""); // counts as level
    eng.Step(0.1f);
    ExpectNear(cam()->position(), start, "NaN tilt");
}

// At 1 or more the remap would divide by zero or flip: the tilt only picks an end.
TEST_F(GyroscopeTest, SensitivityOneOrMoreUsesTheLimit)
{
    for (float s : {1.0f, 1.5f})
    {
        SCOPED_TRACE(s);
        cam()->set_position(start);
        cam()->set_rotation({});
        auto g = AddGyroscope(10, s);
        ExpectNear(At(-0.01f), point + Quaternion::AngleAxis(10, {0, 1, 0}) * offset, "below");
        ExpectNear(At(0), start, "level");
        ExpectNear(At(0.01f), point + Quaternion::AngleAxis(-10, {0, 1, 0}) * offset, "above");
        // Without this the first gyroscope would go on moving the same camera in the next round.
        // The pose is set again at the top of the loop, before the new component records it as its
        // start.
        g->gameObject()->SetActive(false);
    }
}

TEST_F(GyroscopeTest, OppositeEndsTurnAboutTheUpAxis)
{
    // With a range of 90 the two ends are exactly opposite, and blending between opposite vectors
    // leaves the plane of the turn undefined. Turning by an angle about the up axis does not. A
    // tilt of -0.25 lies a quarter of the way from -0.5 to 0.5, so the angle is 90 - 0.25 * 180 =
    // 45.
    AddGyroscope(90);
    ExpectNear(At(0), start, "midway");
    // A quarter of the way: the offset turned by +45 degrees.
    ExpectNear(At(-0.25f), point + Quaternion::AngleAxis(45, {0, 1, 0}) * offset, "quarter");
    ExpectNear(At(0.5f), point + Quaternion::AngleAxis(-90, {0, 1, 0}) * offset, "end");
}

TEST_F(GyroscopeTest, FollowsLookAtAndKeepsTheRotationStraightAbove)
{
    auto target = engine::GameObject::Create("Target");
    target->transform()->set_position({0, 0, 0});
    cam()->set_position({0, 10, 0});
    cam()->set_rotation(Quaternion::Euler(90, 0, 0));
    const Quaternion down = cam()->rotation();
    auto g = AddGyroscope();
    g->lookAt = std::static_pointer_cast<engine::Transform>(target->transform()->shared_from_this());
    // The offset from the target, (0, 10, 0), is parallel to the up axis, so turning it changes
    // nothing at any tilt.
    ExpectNear(At(0.5f), {0, 10, 0}, "straight above");
    EXPECT_EQ(cam()->rotation(), down); // no level forward: the rotation stays

    target->transform()->set_position({3, 0, 0}); // the point is the target's current one
    ExpectNear(At(0), {3, 10, 0}, "followed");

    auto rays = engine::Debug::DrawnRays();
    // Two frames have run, yet three rays are listed and they start at the moved target, so the
    // list holds the last frame's rays only.
    ASSERT_EQ(rays.size(), 3u);
    ExpectNear(rays[0].origin, {3, 0, 0}, "ray origin");
    EXPECT_EQ(rays[0].color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(rays[1].color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(rays[2].color, (engine::Color{1, 235.0f / 255, 4.0f / 255, 1}));
    ExpectNear(rays[2].direction, {0, 10, 0}, "dir ray");
}

TEST_F(GyroscopeTest, WithoutAMainCameraStartAndEveryFrameFail)
{
    cameraObject->tag = "Untagged";
    engine::LogCapture log;
    AddGyroscope();
    for (int i = 0; i < 3; ++i)
        eng.Step(0.1f);
    // Three frames make one failure in Start and three in Update.
    EXPECT_EQ(log.count(engine::LogType::Exception), 4u); // Start and Update, then each Update
    EXPECT_TRUE(log.contains("no main camera"));
    EXPECT_EQ(cam()->position(), start);
}

} // namespace
