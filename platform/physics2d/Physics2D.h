#pragma once
// 2D colliders and the trigger and particle-collision events, raised by whoever simulates
// contacts (tests, the player): there is no contact solver here.
//
// Each raise reaches every alive component of both objects involved, in component order, the
// first object's components first; each receives the other side. Disabled components receive
// events too (they may enable themselves in response); objects that are not active in
// hierarchy receive nothing. Enter and stay need both colliders alive and enabled. An
// exception escaping a receiver is logged and the others still run. Main thread only.
//
// Shapes live in the collider's local space (its transform's), shifted by `offset`;
// OverlapPoint maps a world point there (on the plane z = the transform's world z) and tests
// it: the box is `size` centred on `offset` (edges included), the polygon uses the even-odd
// rule over `points` (closed, any winding; fewer than 3 points hold nothing).
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

class Collider2D : public Component
{
public:
    bool isTrigger = false;
    Vector2 offset;
    Vector2 size{1, 1};

    // Whether the shape holds the world point; false when detached.
    bool OverlapPoint(Vector2 worldPoint) const;
    // The same test on a point already in the collider's local space (offset not removed).
    virtual bool OverlapLocalPoint(Vector2 local) const;
};

class PolygonCollider2D : public Collider2D
{
public:
    std::vector<Vector2> points;
    bool OverlapLocalPoint(Vector2 local) const override;
    // Even-odd test of `p` against the closed outline `pts`.
    static bool EvenOdd(const Vector2* pts, size_t count, Vector2 p);
};

class Physics2D
{
public:
    static void TriggerEnter(Collider2D& a, Collider2D& b);
    static void TriggerStay(Collider2D& a, Collider2D& b);
    static void TriggerExit(Collider2D& a, Collider2D& b);
    // OnParticleCollision on the particle system's object (with the object hit) and on the
    // object hit (with the particle system's object).
    static void ParticleCollision(GameObject& particleSystem, GameObject& hit);

    // Registers the scene component types "Collider2D": {"isTrigger": false,
    // "offset": {"x": 0, "y": 0}, "size": {"x": 1, "y": 1}} and "PolygonCollider2D":
    // {"isTrigger", "offset", "points": [{"x": .., "y": ..}, ...]}.
    static void RegisterTypes();
};

} // namespace engine
