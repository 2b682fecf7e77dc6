#pragma once
// Small value types shared by the engine layer and the script binding.
//
// Rotations are unit quaternions. Euler angles are degrees applied about z, then x, then y,
// on fixed axes (so the rotation is qy * qx * qz), and read back in [0, 360).
#include <cmath>

namespace engine {

struct Vector2
{
    float x = 0, y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
};

struct Vector3
{
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vector3&, const Vector3&) = default;
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(Vector3 a, Vector3 b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // The unit vector, or zero when the length is at most 0.00001.
    Vector3 normalized() const
    {
        float m = magnitude();
        return m > 0.00001f ? *this * (1.0f / m) : Vector3{};
    }
    // Spherical interpolation, t clamped to [0, 1]: the direction turns by the angle, the
    // length changes linearly. Opposite directions turn about an axis perpendicular to a
    // (the world up axis when a is level).
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
};

struct Quaternion
{
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(const Quaternion&, const Quaternion&) = default;

    static Quaternion identity() { return {}; }
    // Degrees about z, then x, then y (fixed axes).
    static Quaternion Euler(Vector3 degrees);
    static Quaternion Euler(float x, float y, float z) { return Euler({x, y, z}); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // The rotation's Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;

    Quaternion operator*(const Quaternion& o) const
    {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(Vector3 v) const // rotates v
    {
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    Quaternion inverse() const
    {
        float n = x * x + y * y + z * z + w * w;
        if (n <= 0)
            return {};
        return {-x / n, -y / n, -z / n, w / n};
    }
    Quaternion normalized() const
    {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        if (n <= 0 || !std::isfinite(n))
            return {};
        return {x / n, y / n, z / n, w / n};
    }
    // The angle in degrees between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    // The rotation whose +z is `forward` and whose +y lies in the plane of `forward` and
    // `upwards`; identity for a zero forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = {0, 1, 0});
};

inline Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis)
{
    float len = std::sqrt(axis.sqrMagnitude());
    if (len <= 0)
        return {};
    float half = degrees * 0.017453292f * 0.5f;
    float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

inline Quaternion Quaternion::Euler(Vector3 d)
{
    const float k = 0.017453292f * 0.5f;
    float cx = std::cos(d.x * k), sx = std::sin(d.x * k);
    float cy = std::cos(d.y * k), sy = std::sin(d.y * k);
    float cz = std::cos(d.z * k), sz = std::sin(d.z * k);
    Quaternion qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
    return qy * qx * qz;
}

inline Vector3 Quaternion::eulerAngles() const
{
    Quaternion q = normalized();
    // Rotation matrix entries of R = Ry * Rx * Rz that the angles come from.
    float r02 = 2 * (q.x * q.z + q.w * q.y);
    float r12 = 2 * (q.y * q.z - q.w * q.x);
    float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float r10 = 2 * (q.x * q.y + q.w * q.z);
    float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float r20 = 2 * (q.x * q.z - q.w * q.y);
    const float deg = 57.29578f;
    float sx = -r12;
    Vector3 e;
    if (std::fabs(sx) > 0.9999995f)
    {
        // Gimbal lock: z folds into y.
        e.x = sx > 0 ? 90.0f : -90.0f;
        e.y = std::atan2(-r20, r00) * deg;
        e.z = 0;
    }
    else
    {
        e.x = std::asin(sx) * deg;
        e.y = std::atan2(r02, r22) * deg;
        e.z = std::atan2(r10, r11) * deg;
    }
    auto wrap = [](float a) {
        a = std::fmod(a, 360.0f);
        if (a < 0)
            a += 360.0f;
        return a >= 360.0f ? 0.0f : a;
    };
    return {wrap(e.x), wrap(e.y), wrap(e.z)};
}

inline Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    Vector3 f = forward.normalized();
    if (f == Vector3{})
        return {};
    Vector3 r = Vector3::Cross(upwards, f).normalized();
    if (r == Vector3{}) // forward along upwards: any right angle will do
        r = Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 0, 1}, f)
                .normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Columns r, u, f of the rotation matrix.
    float trace = r.x + u.y + f.z;
    Quaternion q;
    if (trace > 0)
    {
        float s = std::sqrt(trace + 1) * 2;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, s / 4};
    }
    else if (r.x > u.y && r.x > f.z)
    {
        float s = std::sqrt(1 + r.x - u.y - f.z) * 2;
        q = {s / 4, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    }
    else if (u.y > f.z)
    {
        float s = std::sqrt(1 + u.y - r.x - f.z) * 2;
        q = {(u.x + r.y) / s, s / 4, (f.y + u.z) / s, (f.x - r.z) / s};
    }
    else
    {
        float s = std::sqrt(1 + f.z - r.x - u.y) * 2;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, s / 4, (r.y - u.x) / s};
    }
    return q.normalized();
}

inline Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t)
{
    t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
    float la = a.magnitude(), lb = b.magnitude();
    float length = la + (lb - la) * t;
    if (la <= 0.00001f || lb <= 0.00001f)
        return a + (b - a) * t;
    Vector3 ua = a * (1 / la), ub = b * (1 / lb);
    float dot = std::fmax(-1.0f, std::fmin(1.0f, Dot(ua, ub)));
    float angle = std::acos(dot) * t;
    Vector3 dir;
    if (dot > 0.9999f)
        dir = (ua + (ub - ua) * t).normalized();
    else if (dot < -0.9999f)
    {
        Vector3 axis = Cross(ua, {1, 0, 0}).normalized();
        if (axis == Vector3{})
            axis = Cross(ua, {0, 0, 1}).normalized();
        dir = Quaternion::AngleAxis(angle * 57.29578f, axis) * ua;
    }
    else
    {
        Vector3 towards = (ub - ua * dot).normalized();
        dir = ua * std::cos(angle) + towards * std::sin(angle);
    }
    return dir * length;
}

inline float Quaternion::Angle(const Quaternion& a, const Quaternion& b)
{
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    dot = std::fmin(std::fabs(dot), 1.0f);
    return 2.0f * std::acos(dot) * 57.29578f;
}

struct Vector4
{
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const Vector4&, const Vector4&) = default;
    Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
};

struct Color
{
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

struct Rect
{
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The power of two nearest to v: 1 for v <= 1; a value halfway between two powers takes the
// larger; values beyond 2^30 give 2^30.
inline int ClosestPowerOfTwo(int v)
{
    if (v <= 1)
        return 1;
    unsigned lower = 1;
    while (lower <= unsigned(v) / 2)
        lower <<= 1;
    if (lower >= (1u << 30))
        return 1 << 30;
    const unsigned upper = lower << 1;
    return int(unsigned(v) - lower < upper - unsigned(v) ? lower : upper);
}

} // namespace engine
