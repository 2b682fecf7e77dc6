/*
 * Checks how a camera reports its pixel size, converts between screen, viewport and world points,
 * appears in the static camera list and takes settings from JSON. Every test builds an Engine
 * before it makes objects; as the first local it is destroyed last, after the shared pointers to
 * those objects. Points are compared with a tolerance of 1e-3 per axis.
 */
#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "render/Camera.h"
#include "render/RenderTexture.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

} // namespace

TEST(Camera, PixelSizeFromScreenOrTarget)
{
    Engine engine;
    auto cam = GameObject::Create("cam")->AddComponent<Camera>();
    EXPECT_EQ(cam->pixelWidth(), 1080);
    EXPECT_EQ(cam->pixelHeight(), 1920);
    cam->renderScale = 0.5f;
    EXPECT_EQ(cam->scaledPixelWidth(), 540);
    cam->set_targetTexture(std::make_shared<RenderTexture>(64, 32));
    // renderScale is still 0.5, yet pixelWidth is the full 64: the scale does not reach the
    // unscaled getters.
    EXPECT_EQ(cam->pixelWidth(), 64);
    EXPECT_EQ(cam->pixelHeight(), 32);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    EXPECT_THROW(RenderTexture(0, 4), std::invalid_argument);
    EXPECT_THROW(RenderTexture(4, 16385), std::invalid_argument);
}

TEST(Camera, OrthographicScreenWorldRoundTrip)
{
    Engine engine;
    Screen::SetSize(1000, 2000);
    auto go = GameObject::Create("cam");
    go->transform()->set_localPosition({10, 20, -10});
    auto cam = go->AddComponent<Camera>();
    cam->orthographic = true;
    // Half the view height in world units. On a 1000x2000 screen the aspect is 0.5, so half the
    // width is 2.5 and the right edge lies at x = 10 + 2.5 = 12.5.
    cam->orthographicSize = 5;
    // The centre of the screen is the camera's position; the top edge is 5 units up.
    ExpectNear(cam->ScreenToWorldPoint({500, 1000, 10}), {10, 20, 0});
    ExpectNear(cam->ScreenToWorldPoint({1000, 2000, 0}), {12.5f, 25, -10});
    // On the way to the screen, z becomes the distance in front of the camera: 0 - (-10) = 10.
    ExpectNear(cam->WorldToScreenPoint({7.5f, 15, 0}), {0, 0, 10});
    ExpectNear(cam->WorldToViewportPoint({12.5f, 25, 0}), {1, 1, 10});
    // Points off the screen must survive the round trip too, so neither conversion may clamp.
    for (Vector3 p : {Vector3{3, 7, 1}, Vector3{999, 0, 4}, Vector3{-50, 2500, 0}})
        ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(p)), p);
}

TEST(Camera, EnabledCamerasAreListed)
{
    Engine engine;
    auto a = GameObject::Create("a")->AddComponent<Camera>();
    auto bObject = GameObject::Create("b");
    auto b = bObject->AddComponent<Camera>();
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{a.get(), b.get()}));
    a->set_enabled(false);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b.get()}));
    bObject->SetActive(false);
    EXPECT_TRUE(Camera::allCameras().empty());
    // b's object is still inactive, so enabling a gives a count of 1, not 2.
    a->set_enabled(true);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
}

TEST(Camera, SceneSettings)
{
    Engine engine;
    Camera::RegisterType();
    const ComponentType* type = ClassRegistry::Find("Camera");
    ASSERT_TRUE(type);
    auto c = type->create();
    type->applySettings(*c,
        nlohmann::ordered_json::parse(R"({"orthographic": true, "orthographicSize": 9.6,
            "sceneView": true, "clearFlags": "Nothing", "backgroundColor": {"r": 1}})"),
        nullptr);
    auto& cam = static_cast<Camera&>(*c);
    EXPECT_TRUE(cam.orthographic);
    EXPECT_FLOAT_EQ(cam.orthographicSize, 9.6f);
    EXPECT_TRUE(cam.sceneView);
    EXPECT_EQ(cam.clearFlags, CameraClearFlags::Nothing);
    // Channels left out of the JSON come out as g = 0, b = 0 and a = 1.
    EXPECT_EQ(cam.backgroundColor, (Color{1, 0, 0, 1}));
    EXPECT_THROW(type->applySettings(*c, nlohmann::ordered_json::parse(R"({"depth": "x"})"), nullptr),
        std::invalid_argument);
}
