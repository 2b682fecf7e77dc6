#pragma once
// Screen points against layout rectangles. A screen point becomes a ray: through the camera
// when there is one, else along +z from (x, y, 0), pixels counting as world units. The ray
// meets the rectangle's plane anywhere along its line; a ray along the plane misses.
#include "engine/Math.h"

namespace engine {

class Camera;
class LayoutRect;

struct Ray
{
    Vector3 origin;
    Vector3 direction{0, 0, 1};
};

class RectUtility
{
public:
    static Ray ScreenPointToRay(const Camera* camera, Vector2 screenPoint);
    // The point of the ray on the plane through `planePoint` with `normal`; false when the
    // ray runs along the plane.
    static bool IntersectPlane(const Ray& ray, Vector3 planePoint, Vector3 normal, Vector3& hit);
    static bool ScreenPointToWorldPointInRectangle(
        const LayoutRect& rect, Vector2 screenPoint, const Camera* camera, Vector3& world);
    static bool ScreenPointToLocalPointInRectangle(
        const LayoutRect& rect, Vector2 screenPoint, const Camera* camera, Vector2& local);
    static bool RectangleContainsScreenPoint(const LayoutRect& rect, Vector2 screenPoint, const Camera* camera);
    // Pixels: the camera's screen point, or the world point's x and y without a camera.
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
};

} // namespace engine
