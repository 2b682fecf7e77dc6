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
class Component;
class CopyMap;
class LayoutRect;

// A companion a component type needs on its object: AddComponent (and so scene loading and
// Instantiate) adds the missing ones first, in the order listed. A companion of a type that
// cannot be made (an abstract base, `make` null) must be there already: AddComponent throws
// std::logic_error naming `typeName` otherwise.
struct RequiredComponent
{
    bool (*present)(const GameObject& go);
    std::shared_ptr<Component> (*make)();
    const char* typeName = nullptr;
};

// Runs one kind of per-frame handler for a stretch of components with one call (a script
// host's loop, say), in place of one engine call per component. The walk hands it each
// stretch of consecutive members it meets (the components between them have no handler of
// that kind). The batch calls, in order, the handler of each member that has it and is
// enabled and started when its turn comes, and logs what one raises (LogCurrentException).
class FrameBatch
{
public:
    virtual ~FrameBatch() = default;
    // `first` .. `last`: members in walk order, both included; `where`: "Update"...
    virtual void RunFrameHandlers(uint8_t kind, const char* where, Component& first, Component& last) = 0;
    // A member joined the world, after every member already in it (creation order).
    virtual void Joined(Component& c) = 0;
    // Dead members are about to leave the engine's list (and may be freed); no walk is running.
    virtual void Compacted() = 0;
};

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
    // Destroy was called and the end of the frame has not come yet.
    bool destroyPending() const { return m_destroyPending; }

    // The per-frame handlers a component has; the engine's walks skip the others (all are
    // walked unless the component says otherwise).
    enum FrameHandler : uint8_t
    {
        kFixedUpdateHandler = 1,
        kUpdateHandler = 2,
        kLateUpdateHandler = 4,
        kAllFrameHandlers = 7,
    };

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
    // Calls CallMethod(method, "") once, `seconds` of game (scaled) time from now: on the
    // first later frame at which the delay has passed (0 or less: the next frame), after
    // Update. The call comes whether or not the component or its object is switched off
    // meanwhile; it is dropped when the component is destroyed first.
    void CallMethodAfter(const std::string& method, float seconds);

    // Companions this type needs (see RequiredComponent); overrides call their base first.
    virtual void RequiredComponents(std::vector<RequiredComponent>& out) const {}
    template <typename T>
    static void Require(std::vector<RequiredComponent>& out);
    // A companion of an abstract type (any component derived from T will do).
    template <typename T>
    static void RequirePresent(std::vector<RequiredComponent>& out, const char* typeName);

    // Instantiate's copy of this component: a new, unattached component with the same
    // settings, or null when the type cannot be copied (the copy then lacks it). Types with
    // settings override it, usually as `return std::shared_ptr<T>(new T(*this));` through a
    // protected copy constructor (Component's copy constructor starts a fresh lifecycle).
    virtual std::shared_ptr<Component> Clone() const { return nullptr; }
    // Re-points references into the copied tree, once every copy exists.
    virtual void RemapReferences(const CopyMap& map) {}

    // Step routines (see Coroutine.h). The routine runs at once up to its first wait.
    // Returns null when the component is not active and enabled (the routine is dropped).
    std::shared_ptr<Coroutine> StartCoroutine(Routine routine);
    void StopCoroutine(const std::shared_ptr<Coroutine>& co);
    void StopAllCoroutines();

    // Typed access to siblings, ancestors and descendants (see GameObject).
    template <typename T>
    std::shared_ptr<T> GetComponent() const;
    template <typename T>
    std::shared_ptr<T> GetComponentInParent(bool includeInactive = true) const;
    template <typename T>
    std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const;

protected:
    Component() = default;
    void SetFrameHandlers(uint8_t handlers);
    // The batch that runs this component's frame handlers, asked once when it joins the
    // world; null (the default) has the engine call them one by one.
    virtual FrameBatch* frameBatch() { return nullptr; }
    // From now on the engine calls this member's handlers one by one.
    void LeaveFrameBatch();
    // OnEnable ran (and OnDisable has not) and Start ran: the walks call its handlers.
    bool frameReady() const { return m_enabledCalled && m_started; }
    // Settings are copied by the derived type; the copy is unattached and not awoken.
    Component(const Component& o) : Object(o), m_enabled(o.m_enabled) {}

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
    uint8_t m_frameHandlers = kAllFrameHandlers;
    uint32_t m_walkIndex = UINT32_MAX; // position in the engine's list while in it
};

// Position, rotation and scale relative to the parent, and the object tree.
//
// World values are composed up the parent chain on each read (no caching): world point =
// parent's world of (localPosition + localRotation * (localScale (.) point)). `hasChanged`
// is set by every change of this transform or of a parent (and by re-parenting); only
// scripts clear it. A LayoutRect (ui/LayoutRect.h) takes the transform's place on UI objects.
// A transform's children in sibling order: contiguous like a vector, with room kept at the
// front as well, so that moving a child to either end (as recycling rows do) or removing the
// first or last one costs the same however many siblings there are.
class ChildList
{
public:
    using const_iterator = Transform* const*;
    const_iterator begin() const { return m_v.data() + m_head; }
    const_iterator end() const { return m_v.data() + m_v.size(); }
    Transform** begin() { return m_v.data() + m_head; }
    Transform** end() { return m_v.data() + m_v.size(); }
    size_t size() const { return m_v.size() - m_head; }
    bool empty() const { return size() == 0; }
    Transform* operator[](size_t i) const { return m_v[m_head + i]; }
    Transform* front() const { return m_v[m_head]; }
    Transform* back() const { return m_v.back(); }
    // A snapshot, for walks that may change the tree.
    operator std::vector<Transform*>() const { return {begin(), end()}; }
    void push_back(Transform* t);
    // Puts `t` at position `at` (clamped to the end).
    void insert(size_t at, Transform* t);
    // Removes `t` when present; true when it was.
    bool erase(const Transform* t);
    void clear()
    {
        m_v.clear();
        m_head = 0;
    }

private:
    std::vector<Transform*> m_v; // [0, m_head) is spare room
    size_t m_head = 0;
};

class Transform : public Component
{
public:
    Transform() = default;

    Transform* parent() const { return m_parent; }
    // Re-parents; null makes the object a root of its scene. With worldPositionStays the
    // world position, rotation and scale stay as they were; without, the local values do.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const ChildList& children() const { return m_children; }
    size_t childCount() const { return m_children.size(); }
    Transform* GetChild(size_t i) const { return i < m_children.size() ? m_children[i] : nullptr; }
    Transform* Find(const std::string& childName) const; // direct children by name
    Transform* root();
    bool IsChildOf(const Transform* ancestor) const; // true for itself too
    // This transform as a layout rectangle (ui/LayoutRect.h), else null; cheaper than a cast.
    LayoutRect* asLayoutRect() const { return m_layoutRect; }

    // Position among its siblings (among the scene's roots for a root).
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index); // clamped to the siblings there are
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

    Vector3 localPosition() const { return m_localPosition; }
    virtual void set_localPosition(Vector3 p);
    Quaternion localRotation() const { return m_localRotation; }
    void set_localRotation(Quaternion q);
    Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void set_localEulerAngles(Vector3 degrees) { set_localRotation(Quaternion::Euler(degrees)); }
    Vector3 localScale() const { return m_localScale; }
    void set_localScale(Vector3 s);

    Vector3 position() const;
    void set_position(Vector3 p);
    Quaternion rotation() const;
    void set_rotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(Vector3 degrees) { set_rotation(Quaternion::Euler(degrees)); }
    // The world scale, as the product of the scales up the chain (rotation ignored).
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);

    // Local space of this transform to world space and back.
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }
    Vector3 TransformVector(Vector3 v) const; // with scale
    Vector3 InverseTransformVector(Vector3 v) const;

    // True after a change of this transform or of an ancestor since the flag was last
    // cleared here (or after it was set here). Walks the ancestors: a change costs the same
    // however many descendants it reaches.
    bool hasChanged() const;
    void set_hasChanged(bool on);
    // Counts every change of any transform (values, parents, order) in the process, so that
    // caches of world values can tell that they are stale.
    static uint64_t changeEpoch() { return s_changeEpoch; }

    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<Transform>(new Transform(*this));
    }

protected:
    Transform(const Transform& o);
    LayoutRect* m_layoutRect = nullptr; // set by LayoutRect to itself
    // Stores the local position without the write-back a LayoutRect does.
    void setLocalPositionRaw(Vector3 p);
    // Sets hasChanged here and below (lazily: below reads it through the ancestors).
    void markChanged();
    // Called after the parent changed (or this transform took another's place).
    virtual void onParentChanged() {}

private:
    friend class GameObject;
    friend class Engine;
    Transform* m_parent = nullptr;
    ChildList m_children;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale{1, 1, 1};
    bool m_flagSet = true;     // set here (by the engine at creation or by a script)
    uint64_t m_changedAt = 0;  // the epoch of this transform's last change
    uint64_t m_clearedAt = 0;  // the epoch at which the flag was last cleared here
    static inline uint64_t s_changeEpoch = 0;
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

    // This object first, then each parent up to the root.
    template <typename T>
    std::shared_ptr<T> GetComponentInParent(bool includeInactive = true) const
    {
        for (const Transform* t = transform(); t; t = t->parent())
        {
            const GameObject* go = t->gameObject();
            if (!go || (!includeInactive && !go->activeInHierarchy()))
                continue;
            if (auto c = go->GetComponent<T>())
                return c;
        }
        return nullptr;
    }
    // This object first, then its descendants depth first in sibling order; objects inactive
    // in the hierarchy are skipped unless includeInactive.
    template <typename T>
    std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !activeInHierarchy())
            return nullptr;
        if (auto c = GetComponent<T>())
            return c;
        for (auto* child : transform()->children())
            if (child->gameObject())
                if (auto c = child->gameObject()->GetComponentInChildren<T>(includeInactive))
                    return c;
        return nullptr;
    }

    // Destroy was called and the end of the frame has not come yet.
    bool destroyPending() const { return m_destroyPending; }

    int layer = 0;
    std::string tag = "Untagged";

private:
    friend class Engine;
    friend class Object;
    friend class Transform;
    friend class Component;
    GameObject() = default;
    void attach(const std::shared_ptr<Component>& c);
    void replaceTransform(const std::shared_ptr<Transform>& t);
    friend std::shared_ptr<Object> Instantiate(const std::shared_ptr<Object>&, Transform*, bool);
    static std::shared_ptr<GameObject> copyTree(const GameObject& src, GameObject* parentCopy,
        struct Copying& k);
    static std::shared_ptr<GameObject> instantiate(
        const GameObject& src, Transform* parent, bool worldPositionStays, CopyMap* mapOut);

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

template <typename T>
std::shared_ptr<T> Component::GetComponentInParent(bool includeInactive) const
{
    return m_gameObject ? m_gameObject->GetComponentInParent<T>(includeInactive) : nullptr;
}

template <typename T>
std::shared_ptr<T> Component::GetComponentInChildren(bool includeInactive) const
{
    return m_gameObject ? m_gameObject->GetComponentInChildren<T>(includeInactive) : nullptr;
}

template <typename T>
void Component::RequirePresent(std::vector<RequiredComponent>& out, const char* typeName)
{
    out.push_back({[](const GameObject& go) { return go.GetComponent<T>() != nullptr; }, nullptr,
        typeName});
}

template <typename T>
void Component::Require(std::vector<RequiredComponent>& out)
{
    out.push_back({[](const GameObject& go) { return go.GetComponent<T>() != nullptr; },
        []() -> std::shared_ptr<Component> { return std::make_shared<T>(); }});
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
