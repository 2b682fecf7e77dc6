#pragma once
// Vertices of UI meshes: position, 8-bit colour, four 4-float texture coordinates, normal and
// tangent. Colours go to 8 bits clamped to 0..1, times 255, rounded half to even.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct Color32
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color32&, const Color32&) = default;

    static uint8_t Channel(float v)
    {
        if (!(v > 0)) // also NaN
            return 0;
        if (v >= 1)
            return 255;
        return uint8_t(std::nearbyint(v * 255.0f)); // the default mode rounds half to even
    }
    static Color32 From(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

struct UIVertex
{
    Vector3 position;
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    Vector4 uv0, uv1, uv2, uv3;
    friend bool operator==(const UIVertex&, const UIVertex&) = default;

    // The default vertex: at the origin, white, facing -z.
    static UIVertex simpleVert() { return {}; }
};

// A built UI mesh: vertices and triangle indices (three per triangle).
struct UIMesh
{
    std::vector<UIVertex> vertices;
    std::vector<int> indices;
    void Clear()
    {
        vertices.clear();
        indices.clear();
    }
};

} // namespace engine
