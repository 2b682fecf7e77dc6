// Scene objects, components and the transform tree, with the lifecycle state machine.
#include "engine/GameObject.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "EngineImpl.h"

namespace engine {

namespace {

std::atomic<int64_t> g_nextId{0};

Engine::Impl& Im() { return Engine::Current().impl(); }

template <typename T>
std::shared_ptr<T> Keep(T& obj)
{
    return std::static_pointer_cast<T>(obj.shared_from_this());
}

// The objects under `go`, held so that a handler freeing one leaves no dangling entry.
std::vector<std::shared_ptr<GameObject>> childObjects(const GameObject& go)
{
    std::vector<std::shared_ptr<GameObject>> out;
    for (auto* child : go.transform()->children())
        if (child->gameObject())
            out.push_back(Keep(*child->gameObject()));
    return out;
}

} // namespace

// ---- Object

Object::Object() : m_id(++g_nextId) {}

void Object::Destroy(const std::shared_ptr<Object>& obj, float delaySeconds)
{
    if (!Alive(obj))
        return;
    if (dynamic_cast<GameObject*>(obj.get()) || dynamic_cast<Component*>(obj.get()))
        Im().queueDestroy(obj, delaySeconds);
    else
        Engine::Impl::destroyPlain(*obj);
}

void Object::DestroyImmediate(const std::shared_ptr<Object>& obj)
{
    if (!Alive(obj))
        return;
    if (dynamic_cast<GameObject*>(obj.get()) || dynamic_cast<Component*>(obj.get()))
        Im().destroyNow(obj);
    else
        Engine::Impl::destroyPlain(*obj);
}

void Object::DontDestroyOnLoad(const std::shared_ptr<Object>& obj)
{
    GameObject* go = dynamic_cast<GameObject*>(obj.get());
    if (auto* c = dynamic_cast<Component*>(obj.get()))
        go = c->gameObject();
    if (!go || !go->IsAlive())
        return;
    go->transform()->root()->gameObject()->m_dontDestroyOnLoad = true;
}

// ---- Component

Component::~Component() = default;

std::shared_ptr<GameObject> Component::gameObjectPtr() const
{
    return m_gameObject ? Keep(*m_gameObject) : nullptr;
}

Transform* Component::transform() const { return m_gameObject ? m_gameObject->transform() : nullptr; }

void Component::set_enabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    if (IsAlive() && m_gameObject)
        Im().sync(*this);
}

bool Component::isActiveAndEnabled() const
{
    return IsAlive() && m_enabled && m_gameObject && m_gameObject->activeInHierarchy();
}

std::shared_ptr<Coroutine> Component::StartCoroutine(Routine routine)
{
    if (!isActiveAndEnabled() || !routine.valid() || routine.done())
        return nullptr;
    auto& im = Im();
    auto co = std::make_shared<Coroutine>(std::move(routine), this);
    im.routines.push_back(co);
    im.resume(*co);
    return co;
}

void Component::StopCoroutine(const std::shared_ptr<Coroutine>& co)
{
    if (co && co->m_owner == this && !co->m_finished)
        Engine::Impl::stop(*co);
}

void Component::StopAllCoroutines() { Im().killRoutines(this); }

// ---- Transform

void Transform::SetParent(Transform* parent)
{
    GameObject* go = gameObject();
    if (parent == m_parent || !go || !IsAlive())
        return;
    if (parent && !parent->IsAlive())
    {
        Debug::LogError("SetParent: the new parent of '" + go->name() + "' is destroyed");
        return;
    }
    for (auto* p = parent; p; p = p->m_parent)
        if (p == this)
        {
            Debug::LogError("SetParent: '" + go->name() + "' cannot be its own ancestor");
            return;
        }
    if (m_parent)
        std::erase(m_parent->m_children, this);
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    bool was = go->m_activeInHierarchy;
    auto& im = Im();
    im.updateCache(*go);
    if (was != go->m_activeInHierarchy)
        im.syncTree(*go);
}

Transform* Transform::Find(const std::string& childName) const
{
    auto slash = childName.find('/');
    auto head = childName.substr(0, slash);
    for (auto* c : m_children)
        if (c->gameObject() && c->gameObject()->name() == head)
            return slash == std::string::npos ? c : c->Find(childName.substr(slash + 1));
    return nullptr;
}

Transform* Transform::root()
{
    Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return t;
}

// ---- GameObject

std::shared_ptr<GameObject> GameObject::Create(std::string name)
{
    auto& im = Im();
    std::shared_ptr<GameObject> go(new GameObject());
    go->m_order = ++im.nextOrder;
    auto t = std::make_shared<Transform>();
    t->m_gameObject = go.get();
    t->m_awoken = t->m_started = true; // the transform has no lifecycle of its own
    go->m_transform = t;
    go->m_components.push_back(t);
    go->set_name(std::move(name));
    im.objects.push_back(go);
    return go;
}

std::shared_ptr<GameObject> GameObject::Find(const std::string& name)
{
    auto& im = Im();
    auto slash = name.find('/');
    if (slash != std::string::npos)
    {
        // A path: a root object, then children by name.
        std::string head = name.substr(0, slash);
        for (auto& go : im.objects)
            if (go->IsAlive() && !go->transform()->parent() && go->name() == head)
                if (auto* t = go->transform()->Find(name.substr(slash + 1)))
                    if (t->gameObject()->activeInHierarchy())
                        return Keep(*t->gameObject());
        return nullptr;
    }
    for (auto& go : im.objects)
        if (go->IsAlive() && go->activeInHierarchy() && go->name() == name)
            return go;
    return nullptr;
}

GameObject::~GameObject()
{
    for (auto& c : m_components)
        if (c->m_gameObject == this)
            c->m_gameObject = nullptr;
}

void GameObject::set_name(std::string n)
{
    for (auto& c : m_components)
        c->Object::set_name(n);
    Object::set_name(std::move(n));
}

void GameObject::SetActive(bool on)
{
    if (m_activeSelf == on)
        return;
    m_activeSelf = on;
    if (!IsAlive())
        return;
    auto& im = Im();
    im.updateCache(*this);
    im.syncTree(*this);
}

void GameObject::attach(const std::shared_ptr<Component>& c)
{
    if (!c)
        throw std::invalid_argument("AddComponent: null component");
    if (!IsAlive())
        throw std::logic_error("AddComponent on destroyed object '" + name() + "'");
    if (c->m_gameObject || !c->IsAlive())
        throw std::logic_error("AddComponent: the component is already attached or destroyed");
    auto& im = Im();
    c->m_gameObject = this;
    c->m_order = ++im.nextOrder;
    c->Object::set_name(name());
    m_components.push_back(c);
    im.registerComponent(c);
    im.sync(*c);
}

// ---- lifecycle

void Engine::Impl::registerComponent(const std::shared_ptr<Component>& c)
{
    engine.m_components.push_back(c.get());
    components.push_back(c);
}

void Engine::Impl::updateCache(GameObject& go)
{
    Transform* parent = go.m_transform->m_parent;
    go.m_activeInHierarchy =
        go.m_activeSelf && (!parent || parent->m_gameObject->m_activeInHierarchy);
    for (auto* child : go.m_transform->m_children)
        updateCache(*child->m_gameObject);
}

void Engine::Impl::sync(Component& c)
{
    GameObject* go = c.m_gameObject;
    if (!c.IsAlive() || c.m_dying || !go || go->m_dying || &c == go->transform())
        return;
    if (go->m_activeInHierarchy && !c.m_awoken)
    {
        c.m_awoken = true;
        Guard("Awake", &c, [&] { c.Awake(); });
        if (!c.IsAlive() || c.m_dying || c.m_gameObject != go || go->m_dying)
            return;
    }
    bool want = c.m_awoken && c.m_enabled && go->m_activeInHierarchy;
    if (want && !c.m_enabledCalled)
    {
        c.m_enabledCalled = true;
        if (!c.m_started)
            pendingStart.push_back(Keep(c));
        Guard("OnEnable", &c, [&] { c.OnEnable(); });
    }
    else if (!want && c.m_enabledCalled)
    {
        c.m_enabledCalled = false;
        Guard("OnDisable", &c, [&] { c.OnDisable(); });
    }
}

void Engine::Impl::syncTree(GameObject& go)
{
    auto keep = Keep(go);
    for (auto& c : std::vector(go.m_components))
    {
        sync(*c);
        if (!go.m_activeInHierarchy)
            killRoutines(c.get()); // deactivation ends the object's routines
    }
    // A handler may destroy a later child at once: hold the children while walking them.
    for (auto& child : childObjects(go))
        if (child->IsAlive())
            syncTree(*child);
}

void Engine::Impl::queueDestroy(const std::shared_ptr<Object>& obj, float delay)
{
    if (dynamic_cast<Transform*>(obj.get()))
    {
        Debug::LogError("Destroy: a transform cannot be destroyed; destroy its object instead");
        return;
    }
    if (delay > 0)
    {
        delayed.push_back({obj, time + delay});
        return;
    }
    bool* pending = nullptr;
    if (auto* go = dynamic_cast<GameObject*>(obj.get()))
        pending = &go->m_destroyPending;
    else if (auto* c = dynamic_cast<Component*>(obj.get()))
        pending = &c->m_destroyPending;
    if (!pending || *pending)
        return;
    *pending = true;
    destroyQueue.push_back(obj);
}

void Engine::Impl::flushDestroys()
{
    for (size_t i = 0; i < destroyQueue.size(); ++i)
    {
        auto obj = destroyQueue[i]; // handlers may queue more
        destroyNow(obj);
    }
    destroyQueue.clear();
}

void Engine::Impl::destroyNow(const std::shared_ptr<Object>& obj)
{
    if (auto* go = dynamic_cast<GameObject*>(obj.get()))
        destroyObject(*go);
    else if (auto* c = dynamic_cast<Component*>(obj.get()))
        destroyComponent(*c);
    else if (obj)
        destroyPlain(*obj);
    compact();
}

void Engine::Impl::destroyPlain(Object& obj)
{
    if (!obj.IsAlive())
        return;
    obj.markDead();
    Guard("OnObjectDestroyed", &obj, [&] { obj.OnObjectDestroyed(); });
}

void Engine::Impl::destroyObject(GameObject& go)
{
    if (!go.IsAlive() || go.m_dying)
        return;
    auto keep = Keep(go);
    go.m_dying = true;
    for (auto& child : childObjects(go))
        destroyObject(*child);

    auto comps = go.m_components;
    for (auto& c : comps)
        killRoutines(c.get());
    for (auto& c : comps)
        if (c->IsAlive() && !c->m_dying && c->m_enabledCalled)
        {
            c->m_enabledCalled = false;
            Guard("OnDisable", c.get(), [&] { c->OnDisable(); });
        }
    for (auto& c : comps)
        if (c->IsAlive() && !c->m_dying && c->m_awoken && c.get() != go.transform())
        {
            c->m_dying = true;
            Guard("OnDestroy", c.get(), [&] { c->OnDestroy(); });
        }
    // Children parented here by the handlers above go with it.
    // A child already dying further up the stack (its handler destroyed this object) is
    // only unlinked, so it never reaches back into this object once it is freed.
    while (!go.m_transform->m_children.empty())
    {
        auto* child = go.m_transform->m_children.back();
        auto keepChild = Keep(*child->m_gameObject);
        destroyObject(*keepChild);
        std::erase(go.m_transform->m_children, child);
        if (child->m_parent == go.m_transform.get())
            child->m_parent = nullptr;
    }
    for (auto& c : go.m_components)
        finishComponent(*c);
    go.m_components.clear();
    Transform* t = go.m_transform.get();
    if (t->m_parent)
        std::erase(t->m_parent->m_children, t);
    t->m_parent = nullptr;
    go.m_activeInHierarchy = false;
    go.markDead();
    std::erase(objects, keep);
    Guard("OnObjectDestroyed", &go, [&] { go.OnObjectDestroyed(); });
}

void Engine::Impl::destroyComponent(Component& c)
{
    if (!c.IsAlive() || c.m_dying)
        return;
    GameObject* go = c.m_gameObject;
    if (go && &c == go->transform())
    {
        Debug::LogError("Destroy: a transform cannot be destroyed; destroy its object instead");
        return;
    }
    auto keep = Keep(c);
    c.m_dying = true;
    killRoutines(&c);
    if (c.m_enabledCalled)
    {
        c.m_enabledCalled = false;
        Guard("OnDisable", &c, [&] { c.OnDisable(); });
    }
    if (c.m_awoken)
        Guard("OnDestroy", &c, [&] { c.OnDestroy(); });
    if (go)
        std::erase(go->m_components, keep);
    finishComponent(c);
}

void Engine::Impl::finishComponent(Component& c)
{
    if (!c.IsAlive())
        return;
    killRoutines(&c);
    c.m_enabledCalled = false;
    c.m_dying = true;
    c.markDead();
    needsCompaction = true;
    Guard("OnObjectDestroyed", &c, [&] { c.OnObjectDestroyed(); });
    c.m_gameObject = nullptr;
}

void Engine::Impl::compact()
{
    if (iterating > 0)
        return;
    if (needsCompaction)
    {
        needsCompaction = false;
        auto& raw = engine.m_components;
        size_t w = 0;
        for (size_t r = 0; r < components.size(); ++r)
            if (components[r]->IsAlive())
            {
                if (w != r)
                {
                    components[w] = std::move(components[r]);
                    raw[w] = raw[r];
                }
                ++w;
            }
        components.resize(w);
        raw.resize(w);
    }
    std::erase_if(routines, [](const std::shared_ptr<Coroutine>& co) { return !co->isRunning(); });
}

} // namespace engine
