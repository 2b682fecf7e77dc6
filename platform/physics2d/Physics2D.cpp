/*
 * Delivers trigger and particle-collision events to the components of the two objects involved,
 * answers whether a point lies in a collider, and registers both collider types with their scene
 * settings. The event functions keep no contact state: each call is one raise, and Deliver handles
 * one object at a time. A point query is mapped to local space by OverlapPoint and then handed to
 * the virtual OverlapLocalPoint, which selects the box or the polygon test.
 */
#include "physics2d/Physics2D.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"

namespace engine {

namespace {

// One receiver's failure must not keep the event from the others.
template <class F>
void Deliver(GameObject& go, const char* what, F&& call)
{
    // Tested once, before the walk: if a receiver deactivates the object, its remaining live
    // components still get this event.
    if (!go.IsAlive() || !go.activeInHierarchy())
        return;
    // The copied pointers keep every component in memory while handlers run, even if one of them
    // removes others. A component added during the walk is not in the copy and misses this event.
    std::vector<std::shared_ptr<Component>> receivers = go.components(); // may change meanwhile
    for (auto& c : receivers)
    {
        if (!c->IsAlive())
            continue;
        try
        {
            call(*c);
        }
        catch (const std::exception& e)
        {
            Debug::LogException(e.what(), std::string("in ") + what + " of '" + go.name() + "'");
        }
        catch (...)
        {
            Debug::LogException("unknown exception",
                std::string("in ") + what + " of '" + go.name() + "'");
        }
    }
}

// The object is tested too because the callers dereference it right after.
bool Touching(const Collider2D& c)
{
    return c.IsAlive() && c.enabled() && c.gameObject();
}

} // namespace

// Both colliders are tested before anyone is called, and not again between the two deliveries: if
// a receiver on the first object disables `b`, the second object still hears the event. The caller
// must keep both colliders in memory for the whole call, since `b` is read again after foreign
// code has run.
void Physics2D::TriggerEnter(Collider2D& a, Collider2D& b)
{
    if (!Touching(a) || !Touching(b))
        return;
    Deliver(*a.gameObject(), "OnTriggerEnter2D", [&](Component& c) { c.OnTriggerEnter2D(&b); });
    if (b.gameObject()) // a receiver may have destroyed the other side at once
        Deliver(*b.gameObject(), "OnTriggerEnter2D", [&](Component& c) { c.OnTriggerEnter2D(&a); });
}

void Physics2D::TriggerStay(Collider2D& a, Collider2D& b)
{
    if (!Touching(a) || !Touching(b))
        return;
    Deliver(*a.gameObject(), "OnTriggerStay2D", [&](Component& c) { c.OnTriggerStay2D(&b); });
    if (b.gameObject()) // a receiver may have destroyed the other side at once
        Deliver(*b.gameObject(), "OnTriggerStay2D", [&](Component& c) { c.OnTriggerStay2D(&a); });
}

// Deliver still asks that each object be alive and active, so one side can miss the exit while the
// other hears it.
void Physics2D::TriggerExit(Collider2D& a, Collider2D& b)
{
    // A collider that was just disabled or destroyed still ends its contact.
    if (a.gameObject())
        Deliver(*a.gameObject(), "OnTriggerExit2D", [&](Component& c) { c.OnTriggerExit2D(&b); });
    if (b.gameObject())
        Deliver(*b.gameObject(), "OnTriggerExit2D", [&](Component& c) { c.OnTriggerExit2D(&a); });
}

// Takes objects, not colliders, so no collider state is consulted; Deliver's test of each object
// is the only condition.
void Physics2D::ParticleCollision(GameObject& particleSystem, GameObject& hit)
{
    Deliver(particleSystem, "OnParticleCollision", [&](Component& c) { c.OnParticleCollision(&hit); });
    Deliver(hit, "OnParticleCollision", [&](Component& c) { c.OnParticleCollision(&particleSystem); });
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const
{
    const Transform* t = transform();
    if (!t)
        return false;
    // The transform's own z puts the point in the collider's plane. For an unrotated, unparented
    // transform at (2, 0, 5) with scale 2, the world point (3, 0) maps to local x = 0.5, just on
    // the edge of a default box.
    const Vector3 local = t->InverseTransformPoint({worldPoint.x, worldPoint.y, t->position().z});
    if (!std::isfinite(local.x) || !std::isfinite(local.y))
        return false; // a zero scale maps nothing back
    return OverlapLocalPoint({local.x, local.y});
}

bool Collider2D::OverlapLocalPoint(Vector2 p) const
{
    // Taking absolute values makes a negative size act like its positive counterpart: size.x = -2
    // gives hx = 1. With offset.x = 1 the box then holds x from 0 to 2.
    const float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    return std::fabs(p.x - offset.x) <= hx && std::fabs(p.y - offset.y) <= hy;
}

bool PolygonCollider2D::EvenOdd(const Vector2* pts, size_t count, Vector2 p)
{
    // This also keeps `count - 1` below from wrapping around when there are no points.
    if (count < 3)
        return false;
    bool inside = false;
    // `j` trails `i` by one and starts at the last point, so the edge that closes the outline is
    // tested as well.
    for (size_t i = 0, j = count - 1; i < count; j = i++)
    {
        const Vector2 a = pts[i], b = pts[j];
        // Counts edges crossed to the right of `p`. The y test skips horizontal edges, so the
        // division never meets zero, and counts a vertex shared by two edges consistently. In the
        // square (0,0), (2,0), (2,2), (0,2) with p = (1,1), the left edge crosses at x = 0 and is
        // ignored, the right one at x = 2 flips `inside` to true.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool PolygonCollider2D::OverlapLocalPoint(Vector2 p) const
{
    // Shifting the point back by the offset saves moving every vertex; `size` has no effect on a
    // polygon.
    return EvenOdd(points.data(), points.size(), {p.x - offset.x, p.y - offset.y});
}

namespace {

float Finite(const nlohmann::ordered_json& v, const char* what)
{
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        throw std::invalid_argument(std::string("collider setting ") + what + ": a finite number is expected");
    return v.get<float>();
}

// Each axis falls back on its own: with fallback (1, 1), {"x": 3} gives (3, 1). An axis that is
// present but not a finite number throws.
Vector2 ReadVec(const nlohmann::ordered_json& s, const char* key, Vector2 fallback)
{
    auto it = s.find(key);
    if (it == s.end() || !it->is_object())
        return fallback;
    Vector2 v = fallback;
    if (auto x = it->find("x"); x != it->end())
        v.x = Finite(*x, key);
    if (auto y = it->find("y"); y != it->end())
        v.y = Finite(*y, key);
    return v;
}

// Absent keys set the defaults; they don't keep what the collider held before.
void ReadCommon(Collider2D& collider, const nlohmann::ordered_json& s)
{
    collider.isTrigger = s.value("isTrigger", false);
    collider.offset = ReadVec(s, "offset", {0, 0});
}

} // namespace

void Physics2D::RegisterTypes()
{
    ComponentType type;
    type.name = "Collider2D";
    type.create = [] { return std::make_shared<Collider2D>(); };
    type.applySettings = [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver&) {
        if (!s.is_object())
            return;
        auto& collider = static_cast<Collider2D&>(c);
        ReadCommon(collider, s);
        collider.size = ReadVec(s, "size", {1, 1});
    };
    ClassRegistry::Register(std::move(type));

    ComponentType poly;
    poly.name = "PolygonCollider2D";
    poly.create = [] { return std::make_shared<PolygonCollider2D>(); };
    poly.applySettings = [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver&) {
        if (!s.is_object())
            return;
        auto& collider = static_cast<PolygonCollider2D&>(c);
        ReadCommon(collider, s);
        if (auto it = s.find("points"); it != s.end())
        {
            if (!it->is_array())
                throw std::invalid_argument("collider setting points: an array is expected");
            std::vector<Vector2> pts;
            pts.reserve(it->size());
            for (auto& p : *it)
            {
                if (!p.is_object() || !p.contains("x") || !p.contains("y"))
                    throw std::invalid_argument("collider setting points: {\"x\", \"y\"} objects are expected");
                pts.push_back({Finite(p["x"], "points"), Finite(p["y"], "points")});
            }
            // Assigned only after every entry has passed, so a bad point leaves the old outline in
            // place, though the common settings are already applied by then.
            collider.points = std::move(pts);
        }
    };
    ClassRegistry::Register(std::move(poly));
}

} // namespace engine
