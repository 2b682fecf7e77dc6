/*
 * Turns sideways tilt into a camera position on an arc. Start stores the camera's pose and the
 * arc's two end offsets; each Update then maps the tilt to a fraction from 0 to 1, blends between
 * the ends and places the camera around the current look-at point. Disabling restores the stored
 * pose, so Start has to have run before the other steps have anything to work with.
 */
#include "Framework/Device/Gyroscope.h"

#include <cmath>
#include <stdexcept>

#include "Framework/Extension/UnityEngineDebugExtension.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "render/Camera.h"

namespace tessary {

namespace {

using engine::Quaternion;
using engine::Vector3;

const Vector3 kUp{0, 1, 0};
const Vector3 kForward{0, 0, 1};

bool Alive(const std::shared_ptr<engine::Camera>& cam)
{
    return cam && cam->IsAlive();
}

void NoCamera()
{
    throw std::runtime_error("Gyroscope: the scene has no main camera");
}

} // namespace

void Gyroscope::Start()
{
    if (engine::Device::gyroscopeSupported())
    {
        _support = true;
        engine::Device::set_gyroscopeEnabled(true);
    }
    else
        UnityEngineDebugExtension::LogWarning("not support gyroscope");

    engine::Camera* main = engine::Camera::main();
    if (!main)
        NoCamera();
    // Shared ownership keeps the object's memory valid, so Alive can still ask a destroyed camera
    // for its state.
    _cam = std::static_pointer_cast<engine::Camera>(main->shared_from_this());
    // Stored before LookAtPoint is called below, because its fallback point is computed from this
    // pose.
    _camOriginPos = _cam->transform()->position();
    _camOriginRot = _cam->transform()->rotation();

    Vector3 offset = _camOriginPos - LookAtPoint();
    _constrainDirLeft = Quaternion::AngleAxis(angleRange, kUp) * offset;
    _constrainDirRight = Quaternion::AngleAxis(-angleRange, kUp) * offset;
}

Vector3 Gyroscope::LookAtPoint() const
{
    if (lookAt && lookAt->IsAlive() && !useViewPortCenter)
        return lookAt->position();
    // Uses the start pose, not the current one: Update moves the camera, and a point taken from
    // the moved camera would drift from frame to frame.
    return _camOriginPos + (_camOriginRot * kForward) * lookAtDistance;
}

float Gyroscope::Tilt() const
{
    float x = debugRotationRateX;
    if (_support)
    {
        Vector3 g = engine::Device::gravity();
        float len = g.magnitude();
        // Dividing by the length leaves the sideways share of gravity, from -1 to 1: a 30 degree
        // sideways tilt gives 0.5 in size. Near-zero gravity counts as level.
        x = len > 0.00001f ? g.x / len : 0.0f;
    }
    return std::isnan(x) ? 0.0f : x;
}

void Gyroscope::Update()
{
    if (!Alive(_cam))
        NoCamera();
    float x = Tilt();
    float s = sensitivity;
    float t;
    if (s >= 1) // the range shrinks to nothing: the limit of the remap
        t = x < 0 ? 0.0f : (x > 0 ? 1.0f : 0.5f);
    else
        t = std::fmin(std::fmax(Remap(x, -(1 - s), 1 - s, 0, 1), 0.0f), 1.0f);

    Vector3 dir;
    Vector3 l = _constrainDirLeft.normalized(), r = _constrainDirRight.normalized();
    if (Vector3::Dot(l, r) < -0.9999f) // opposite ends: the arc turns about the up axis
        dir = Quaternion::AngleAxis(-2 * angleRange * t, kUp) * _constrainDirLeft;
    else
        dir = Vector3::Slerp(_constrainDirLeft, _constrainDirRight, t);

    Vector3 point = LookAtPoint();
    auto* cam = _cam->transform();
    cam->set_position(point + dir);
    Vector3 forward = -dir;
    // Dropping the height keeps the camera level, so it only turns about the up axis.
    forward.y = 0;
    if (forward.magnitude() > 0.00001f) // straight above or below: the rotation stays
        cam->set_rotation(Quaternion::LookRotation(forward.normalized(), kUp));

    engine::Debug::DrawRay(point, _constrainDirLeft, {0, 1, 0, 1});
    engine::Debug::DrawRay(point, _constrainDirRight, {1, 0, 0, 1});
    engine::Debug::DrawRay(point, dir, {1, 235.0f / 255, 4.0f / 255, 1});
}

void Gyroscope::OnDisable()
{
    if (!Alive(_cam))
        return;
    _cam->transform()->SetPositionAndRotation(_camOriginPos, _camOriginRot);
}

} // namespace tessary
