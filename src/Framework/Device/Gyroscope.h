#pragma once
// Swings the main camera along a horizontal arc around a point as the device tilts
// sideways. The start pose and the arc are fixed when the component starts; while enabled
// it moves the camera every frame; disabling it puts the camera back where it started.
//
// The point: `lookAt`'s current position, or (with `useViewPortCenter`, or without a live
// `lookAt`) the point `lookAtDistance` ahead of the camera's start pose. The arc runs from
// the start offset turned by +`angleRange` degrees about the world up axis to the offset
// turned by -`angleRange`; a tilt of -(1 - sensitivity) or less gives the first end,
// +(1 - sensitivity) or more the other, level the middle. With `sensitivity` 1 or more the
// tilt only picks an end (or the middle when level). Without a gyroscope the tilt is
// `debugRotationRateX`, and a warning is logged at start.
//
// Without a main camera its start and every frame fail with an error line. Main thread.
#include <memory>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {
class Camera;
}

namespace tessary {

class Gyroscope : public engine::Component
{
public:
    bool useViewPortCenter = false;
    std::shared_ptr<engine::Transform> lookAt;
    float lookAtDistance = 5;
    float angleRange = 10;
    float sensitivity = 0.5f;
    float debugRotationRateX = 0;

    static float Remap(float value, float from1, float to1, float from2, float to2)
    {
        return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
    }

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // For tests: the arc's ends as fixed at start.
    engine::Vector3 constrainDirLeft() const { return _constrainDirLeft; }
    engine::Vector3 constrainDirRight() const { return _constrainDirRight; }

private:
    engine::Vector3 LookAtPoint() const;
    float Tilt() const;

    std::shared_ptr<engine::Camera> _cam;
    bool _support = false;
    engine::Vector3 _constrainDirLeft;
    engine::Vector3 _constrainDirRight;
    engine::Vector3 _camOriginPos;
    engine::Quaternion _camOriginRot{0, 0, 0, 0};
};

} // namespace tessary
