#pragma once
// 2D colliders and the trigger and particle-collision events, raised by whoever simulates
// contacts (tests, the player): there is no contact solver here.
//
// Each raise reaches every alive component of both objects involved, in component order, the
// first object's components first; each receives the other side. Disabled components receive
// events too (they may enable themselves in response); objects that are not active in
// hierarchy receive nothing. Enter and stay need both colliders alive and enabled. An
// exception escaping a receiver is logged and the others still run. Main thread only.
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

class Collider2D : public Component
{
public:
    bool isTrigger = false;
    Vector2 offset;
    Vector2 size{1, 1};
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

    // Registers the scene component type "Collider2D": {"isTrigger": false,
    // "offset": {"x": 0, "y": 0}, "size": {"x": 1, "y": 1}}.
    static void RegisterTypes();
};

} // namespace engine
