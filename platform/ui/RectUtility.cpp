/*
 * Casts a screen point as a ray and meets it with a layout rectangle's plane. The calls stack up:
 * containment asks for the local point, which asks for the world point, which builds the ray and
 * intersects it. A miss at the bottom travels up as false and leaves the caller's output
 * untouched.
 */
#include "ui/RectUtility.h"

#include <cmath>

#include "render/Camera.h"
#include "ui/LayoutRect.h"

namespace engine {

Ray RectUtility::ScreenPointToRay(const Camera* camera, Vector2 p)
{
    if (!camera)
        return {{p.x, p.y, 0}, {0, 0, 1}};
    Vector3 a = camera->ScreenToWorldPoint({p.x, p.y, camera->nearClipPlane});
    Vector3 b = camera->ScreenToWorldPoint({p.x, p.y, camera->farClipPlane});
    // The direction is not normalised: t = 0 lies on the near plane and t = 1 on the far plane.
    return {a, b - a};
}

bool RectUtility::IntersectPlane(const Ray& ray, Vector3 planePoint, Vector3 normal, Vector3& hit)
{
    float denom = Vector3::Dot(ray.direction, normal);
    float len = std::sqrt(ray.direction.sqrMagnitude() * normal.sqrMagnitude());
    // The limit scales with both lengths, so it depends on the angle alone; the negated form also
    // turns a NaN into a miss.
    if (!(std::fabs(denom) > 1e-6f * len))
        return false;
    float t = Vector3::Dot(planePoint - ray.origin, normal) / denom;
    if (!std::isfinite(t))
        return false;
    hit = ray.origin + ray.direction * t;
    return true;
}

bool RectUtility::ScreenPointToWorldPointInRectangle(
    const LayoutRect& rect, Vector2 screenPoint, const Camera* camera, Vector3& world)
{
    Ray ray = ScreenPointToRay(camera, screenPoint);
    Vector3 normal = rect.rotation() * Vector3{0, 0, -1};
    return IntersectPlane(ray, rect.position(), normal, world);
}

bool RectUtility::ScreenPointToLocalPointInRectangle(
    const LayoutRect& rect, Vector2 screenPoint, const Camera* camera, Vector2& local)
{
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world))
        return false;
    Vector3 l = rect.InverseTransformPoint(world);
    local = {l.x, l.y};
    return true;
}

bool RectUtility::RectangleContainsScreenPoint(const LayoutRect& rect, Vector2 screenPoint, const Camera* camera)
{
    Vector2 l;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, l))
        return false;
    Rect r = rect.rect();
    // Points on the edges count as inside, so a border shared by two rectangles belongs to both.
    return l.x >= r.x && l.x <= r.x + r.width && l.y >= r.y && l.y <= r.y + r.height;
}

Vector2 RectUtility::WorldToScreenPoint(const Camera* camera, Vector3 world)
{
    if (!camera)
        return {world.x, world.y};
    Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

} // namespace engine
