#pragma once
// Scene objects, their transform tree and their components.
//
// Lifecycle (deterministic, creation order):
//   AddComponent on an active object: constructor, Awake (inside AddComponent), OnEnable.
//   On an inactive object Awake/OnEnable wait until the object becomes active in hierarchy.
//   Start runs before the component's first Update (at the start of the next Update phase).
//   Update / FixedUpdate / LateUpdate run only while enabled and active in hierarchy.
//   Disabling (enabled = false or SetActive(false)) calls OnDisable; destroying calls
//   OnDisable (when it was enabled) then OnDestroy, at the end of the frame.
// An exception escaping any callback is logged as an exception line; the frame goes on.
// Main thread only.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;

class Component : public Object
{
public:
    ~Component() override;

    GameObject* gameObject() const { return m_gameObject; }
    std::shared_ptr<GameObject> gameObjectPtr() const;
    Transform* transform() const;

    bool enabled() const { return m_enabled; }
    void set_enabled(bool on);
    // Enabled and its object active in hierarchy.
    bool isActiveAndEnabled() const;

    // The engine's lifecycle callbacks; the base does nothing.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // 2D trigger and particle-collision events, raised through physics2d/Physics2D.h.
    virtual void OnTriggerEnter2D(Collider2D* other) {}
    virtual void OnTriggerStay2D(Collider2D* other) {}
    virtual void OnTriggerExit2D(Collider2D* other) {}
    virtual void OnParticleCollision(GameObject* other) {}
    // A method called by name with a text argument (animation events, anim/Animator.h).
    // Runs the method and returns true when the component has one of that name.
    virtual bool CallMethod(const std::string& method, const std::string& text) { return false; }

    // Step routines (see Coroutine.h). The routine runs at once up to its first wait.
    // Returns null when the component is not active and enabled (the routine is dropped).
    std::shared_ptr<Coroutine> StartCoroutine(Routine routine);
    void StopCoroutine(const std::shared_ptr<Coroutine>& co);
    void StopAllCoroutines();

    // Typed access to siblings.
    template <typename T>
    std::shared_ptr<T> GetComponent() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    // Set while attached; cleared when the component is destroyed or its object is freed.
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false; // OnEnable ran and OnDisable has not
    bool m_destroyPending = false;
    bool m_dying = false; // its destruction handlers are running
    uint64_t m_order = 0; // creation order
};

class Transform : public Component
{
public:
    Transform* parent() const { return m_parent; }
    // Re-parents; null makes the object a root of its scene.
    void SetParent(Transform* parent);
    const std::vector<Transform*>& children() const { return m_children; }
    size_t childCount() const { return m_children.size(); }
    Transform* GetChild(size_t i) const { return i < m_children.size() ? m_children[i] : nullptr; }
    Transform* Find(const std::string& childName) const; // direct children by name
    Transform* root();

    Vector3 localPosition;
    Vector3 localEulerAngles;
    Vector3 localScale{1, 1, 1};

private:
    friend class GameObject;
    friend class Engine;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
};

class GameObject : public Object
{
public:
    // Creates an active object at the root of the current scene.
    static std::shared_ptr<GameObject> Create(std::string name);
    // Finds an active object by name in the loaded scenes (first in creation order).
    static std::shared_ptr<GameObject> Find(const std::string& name);

    ~GameObject() override;

    // Renames the object and its components (a component's name is its object's).
    void set_name(std::string n) override;

    // The object's transform (a component that is not in the engine's update list).
    Transform* transform() const { return m_transform.get(); }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool on);

    template <typename T, typename... Args>
    std::shared_ptr<T> AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        attach(c);
        return c;
    }
    // Adds an already constructed component (used by the class registry and scene loading).
    // Throws std::logic_error for a destroyed object or a component attached elsewhere.
    void AddComponentInstance(const std::shared_ptr<Component>& c) { attach(c); }

    template <typename T>
    std::shared_ptr<T> GetComponent() const
    {
        for (auto& c : m_components)
            if (c->IsAlive())
                if (auto t = std::dynamic_pointer_cast<T>(c))
                    return t;
        return nullptr;
    }
    template <typename T>
    std::vector<std::shared_ptr<T>> GetComponents() const
    {
        std::vector<std::shared_ptr<T>> out;
        for (auto& c : m_components)
            if (c->IsAlive())
                if (auto t = std::dynamic_pointer_cast<T>(c))
                    out.push_back(t);
        return out;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return m_components; }

    int layer = 0;
    std::string tag = "Untagged";

private:
    friend class Engine;
    friend class Object;
    friend class Transform;
    friend class Component;
    GameObject() = default;
    void attach(const std::shared_ptr<Component>& c);

    std::shared_ptr<Transform> m_transform;
    std::vector<std::shared_ptr<Component>> m_components;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true; // cached: this and every parent active
    bool m_dontDestroyOnLoad = false;
    bool m_destroyPending = false;
    bool m_dying = false;
    uint64_t m_order = 0;
};

template <typename T>
std::shared_ptr<T> Component::GetComponent() const
{
    return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}

// Finds an alive component of type T (derived types match) on an active object in the
// loaded scenes, first in creation order. A component is visible during its own Awake.
template <typename T>
std::shared_ptr<T> FindObjectOfType();

} // namespace engine

#include "engine/Engine.h"

template <typename T>
std::shared_ptr<T> engine::FindObjectOfType()
{
    for (auto* c : Engine::Current().allComponents())
        if (c->IsAlive() && c->gameObject() && c->gameObject()->activeInHierarchy())
            if (auto* t = dynamic_cast<T*>(c))
                return std::static_pointer_cast<T>(t->shared_from_this());
    return nullptr;
}
