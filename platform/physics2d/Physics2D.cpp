#include "physics2d/Physics2D.h"

#include <exception>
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
    if (!go.IsAlive() || !go.activeInHierarchy())
        return;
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

bool Touching(const Collider2D& c)
{
    return c.IsAlive() && c.enabled() && c.gameObject();
}

} // namespace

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

void Physics2D::TriggerExit(Collider2D& a, Collider2D& b)
{
    // A collider that was just disabled or destroyed still ends its contact.
    if (a.gameObject())
        Deliver(*a.gameObject(), "OnTriggerExit2D", [&](Component& c) { c.OnTriggerExit2D(&b); });
    if (b.gameObject())
        Deliver(*b.gameObject(), "OnTriggerExit2D", [&](Component& c) { c.OnTriggerExit2D(&a); });
}

void Physics2D::ParticleCollision(GameObject& particleSystem, GameObject& hit)
{
    Deliver(particleSystem, "OnParticleCollision", [&](Component& c) { c.OnParticleCollision(&hit); });
    Deliver(hit, "OnParticleCollision", [&](Component& c) { c.OnParticleCollision(&particleSystem); });
}

void Physics2D::RegisterTypes()
{
    ComponentType type;
    type.name = "Collider2D";
    type.create = [] { return std::make_shared<Collider2D>(); };
    type.applySettings = [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver&) {
        auto& collider = static_cast<Collider2D&>(c);
        auto vec = [&](const char* key, Vector2 fallback) {
            auto it = s.find(key);
            if (it == s.end() || !it->is_object())
                return fallback;
            return Vector2{it->value("x", fallback.x), it->value("y", fallback.y)};
        };
        collider.isTrigger = s.value("isTrigger", false);
        collider.offset = vec("offset", {0, 0});
        collider.size = vec("size", {1, 1});
    };
    ClassRegistry::Register(std::move(type));
}

} // namespace engine
