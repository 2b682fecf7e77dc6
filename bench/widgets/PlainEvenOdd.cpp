// The plain even-odd loop the polygon benchmark compares against.
#include <vector>

#include "engine/Math.h"

// Toggles on each edge crossed to the right of p; the one-sided y test skips horizontal edges, so
// the division never meets zero, and empty input returns false.
bool PlainEvenOdd(const std::vector<engine::Vector2>& points, engine::Vector2 p)
{
    const engine::Vector2* pts = points.data();
    const size_t n = points.size();
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const engine::Vector2 a = pts[i], b = pts[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
