// Scene objects, components and the transform tree, with the lifecycle state machine.
#include "engine/GameObject.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "EngineImpl.h"
#include "engine/Instantiate.h"

namespace engine {

namespace {

// Ids are drawn by pre-increment, so the first one is 1. The atomic lets two threads draw at once
// without getting the same id.
std::atomic<int64_t> g_nextId{0};

Engine::Impl& Im() { return Engine::Current().impl(); }

// The object must already be owned by a shared_ptr, because shared_from_this throws
// std::bad_weak_ptr otherwise. The static cast only restores the type the caller already holds.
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

// Shares the counter with the Object constructor, so an id handed out here never equals that of an
// object.
int64_t Object::NextId() { return ++g_nextId; }

// Game objects and components go through queueDestroy, so they stay alive for the rest of the
// frame. Other objects die inside this call, and the delay is ignored for them.
void Object::Destroy(const std::shared_ptr<Object>& obj, float delaySeconds)
{
    if (!Alive(obj))
        return;
    if (dynamic_cast<GameObject*>(obj.get()) || dynamic_cast<Component*>(obj.get()))
        Im().queueDestroy(obj, delaySeconds);
    else
        Engine::Impl::destroyPlain(*obj);
}

// The destroy handlers of a scene object run before this returns. Its slot in the component list
// can outlive the call, because compact waits while a phase walks that list.
void Object::DestroyImmediate(const std::shared_ptr<Object>& obj)
{
    if (!Alive(obj))
        return;
    if (dynamic_cast<GameObject*>(obj.get()) || dynamic_cast<Component*>(obj.get()))
        Im().destroyNow(obj);
    else
        Engine::Impl::destroyPlain(*obj);
}

// A component stands for its object here. A null pointer fails both casts and ends at the test
// below.
void Object::DontDestroyOnLoad(const std::shared_ptr<Object>& obj)
{
    GameObject* go = dynamic_cast<GameObject*>(obj.get());
    if (auto* c = dynamic_cast<Component*>(obj.get()))
        go = c->gameObject();
    if (!go || !go->IsAlive())
        return;
    // The mark goes on the root of the tree, so marking a child marks the object at its top.
    go->transform()->root()->gameObject()->m_dontDestroyOnLoad = true;
}

// ---- Component

Component::~Component() = default;

// m_frameHandlers is the lasting value and walkBits a copy that the frame walk reads. Both must
// change together once the component has a slot; before that, registerComponent takes the copy.
void Component::SetFrameHandlers(uint8_t handlers)
{
    m_frameHandlers = handlers;
    if (m_walkIndex == UINT32_MAX || !Engine::HasCurrent())
        return;
    Engine& e = Engine::Current();
    // The index belongs to the engine the component was registered with. If another engine is
    // current, its slot at that index holds a different component, and the comparison keeps those
    // bits untouched.
    if (m_walkIndex < e.m_components.size() && e.m_components[m_walkIndex] == this)
    {
        uint8_t& bits = e.impl().walkBits[m_walkIndex];
        // Only the handler bits are replaced. The high four bits hold the batch id, and losing
        // them would drop the component out of its batch.
        bits = uint8_t((bits & 0xF0) | (handlers & kAllFrameHandlers));
    }
}

// Zeroes the batch id and keeps the handler bits, so the slot reads as belonging to no batch. The
// batch itself is not told.
void Component::LeaveFrameBatch()
{
    if (m_walkIndex == UINT32_MAX || !Engine::HasCurrent())
        return;
    Engine& e = Engine::Current();
    if (m_walkIndex < e.m_components.size() && e.m_components[m_walkIndex] == this)
        e.impl().walkBits[m_walkIndex] &= kAllFrameHandlers;
}

std::shared_ptr<GameObject> Component::gameObjectPtr() const
{
    return m_gameObject ? Keep(*m_gameObject) : nullptr;
}

Transform* Component::transform() const { return m_gameObject ? m_gameObject->transform() : nullptr; }

// The flag is stored even on a detached component. sync then works out whether OnEnable or
// OnDisable is due, and attach makes the same check when the component joins an object.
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

// Runs the routine up to its first suspension before returning, so the returned coroutine may
// already be finished. The result is null when the component is inactive or the routine is empty
// or done.
std::shared_ptr<Coroutine> Component::StartCoroutine(Routine routine)
{
    if (!isActiveAndEnabled() || !routine.valid() || routine.done())
        return nullptr;
    auto& im = Im();
    auto co = std::make_shared<Coroutine>(std::move(routine), this);
    // Listed before it is resumed, so StopAllCoroutines called from the routine's first stretch
    // can find it. The local pointer keeps it alive if the list changes meanwhile.
    im.routines.push_back(co);
    im.resume(*co);
    return co;
}

// A coroutine started by another component is ignored, as is one that has already finished.
void Component::StopCoroutine(const std::shared_ptr<Coroutine>& co)
{
    if (co && co->m_owner == this && !co->m_finished)
        Engine::Impl::stop(*co);
}

void Component::StopAllCoroutines() { Im().killRoutines(this); }

void Component::CallMethodAfter(const std::string& method, float seconds)
{
    if (!IsAlive())
        return;
    auto& im = Im();
    // NaN and negative delays count as 0; an infinite one never comes due.
    double delay = seconds > 0 ? double(seconds) : 0.0;
    // The target is stored as a weak pointer, so a pending call does not keep a destroyed
    // component in memory.
    im.delayedCalls.push_back({Keep(*this), method, im.time + delay, im.frameCount});
}

// Due calls are first moved out of the list and only then run, because a called method may append
// to delayedCalls. They run in the order requested, not by due time.
void Engine::Impl::runDelayedCalls()
{
    if (delayedCalls.empty())
        return;
    // Calls asked for by the calls below wait for a later frame (frameAsked is this one).
    std::vector<DelayedCall> due;
    std::erase_if(delayedCalls, [&](DelayedCall& d) {
        auto c = d.target.lock();
        if (!c || !c->IsAlive())
            return true;
        // A call asked for on frame 10 at time 2.0 with 0.5 seconds is due at 2.5. With a delay of
        // 0 it is due at 2.0 but still waits for frame 11. The small tolerance absorbs rounding in
        // the summed time.
        if (d.frameAsked >= frameCount || d.due > time + 1e-9)
            return false;
        due.push_back(std::move(d));
        return true;
    });
    // The target is looked up again because a call made earlier in this loop may have destroyed
    // it.
    for (auto& d : due)
        if (auto c = d.target.lock(); c && c->IsAlive())
            Guard("a delayed method call", c.get(), [&] { c->CallMethod(d.method, {}); });
}

// ---- Transform

void ChildList::push_back(Transform* t)
{
    // Front removals leave room behind; once it is well over the list's size it goes, at a
    // cost paid for by those removals (and kept apart from the room a front insert makes,
    // so alternating ends never copy the list each time).
    if (m_head > 2 * size() + 16)
    {
        // With 10 children, up to 36 vacated front slots are tolerated; at 37 the next append
        // removes them.
        m_v.erase(m_v.begin(), m_v.begin() + long(m_head));
        m_head = 0;
    }
    m_v.push_back(t);
}

// Positions count from the first live child, not from the start of the vector. A position at or
// past the end appends, so callers need not clamp a large index.
void ChildList::insert(size_t at, Transform* t)
{
    const size_t n = size();
    if (at >= n)
    {
        push_back(t);
        return;
    }
    if (at == 0)
    {
        if (m_head == 0)
        {
            // Room at the front as large as the list, so front inserts are amortised O(1).
            const size_t room = std::max<size_t>(4, n);
            // For a list of 3 the new vector has 7 slots with the children in slots 4 to 6. The
            // insert below then takes slot 3, and three more front inserts need no copying.
            std::vector<Transform*> v(room + n, nullptr);
            std::copy(begin(), end(), v.begin() + long(room));
            m_v = std::move(v);
            m_head = room;
        }
        m_v[--m_head] = t;
        return;
    }
    m_v.insert(m_v.begin() + long(m_head + at), t);
}

// Both ends are tried before the search, so removing the first or last child costs no walk.
// Returns false when the transform is not in the list.
bool ChildList::erase(const Transform* t)
{
    if (empty())
        return false;
    if (m_v.back() == t)
        m_v.pop_back();
    else if (m_v[m_head] == t)
        m_v[m_head++] = nullptr;
    else
    {
        auto it = std::find(begin(), end(), t);
        if (it == end())
            return false;
        // The offset is measured from the start of the vector, so it already includes the vacated
        // slots before the head.
        m_v.erase(m_v.begin() + (it - m_v.data()));
    }
    if (empty())
        clear();
    return true;
}

// Only the local pose is copied. The parent and child links stay out, so a clone belongs to no
// tree until replaceTransform links it.
Transform::Transform(const Transform& o)
    : Component(o), m_localPosition(o.m_localPosition), m_localRotation(o.m_localRotation),
      m_localScale(o.m_localScale)
{
}

// Refused moves leave the tree as it was. With worldPositionStays the local pose is recomputed
// under the new parent; without it the local numbers are kept and the object may move in the
// world.
void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    GameObject* go = gameObject();
    if (parent == m_parent || !go || !IsAlive())
        return;
    if (parent && !parent->IsAlive())
    {
        Debug::LogError("SetParent: the new parent of '" + go->name() + "' is destroyed");
        return;
    }
    // Starting at the new parent itself also catches parenting to oneself. A cycle would make the
    // upward walks, such as root and rotation, run forever.
    for (auto* p = parent; p; p = p->m_parent)
        if (p == this)
        {
            Debug::LogError("SetParent: '" + go->name() + "' cannot be its own ancestor");
            return;
        }
    Vector3 worldPos, worldScale;
    Quaternion worldRot;
    // The world pose is read through the old parent chain, so it must be taken before the links
    // change.
    if (worldPositionStays)
    {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    if (m_parent)
        m_parent->m_children.erase(this);
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    if (worldPositionStays)
    {
        m_localRotation = parent ? (parent->rotation().inverse() * worldRot).normalized() : worldRot;
        Vector3 ps = parent ? parent->lossyScale() : Vector3{1, 1, 1};
        // A world scale of 6 under a parent scale of 2 gives a local 3. A parent scale of 0 cannot
        // be divided out, so that axis keeps the world value.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        m_localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        onParentChanged();
        // Written after onParentChanged, so a local position altered by that call does not
        // displace the object.
        set_position(worldPos);
    }
    else
    {
        onParentChanged();
    }
    markChanged();
    bool was = go->m_activeInHierarchy;
    auto& im = Im();
    // The active state depends on the ancestors, so it is recomputed under the new parent.
    // Handlers run only if the object's own result flipped.
    im.updateCache(*go);
    if (was != go->m_activeInHierarchy)
        im.syncTree(*go);
}

bool Transform::IsChildOf(const Transform* ancestor) const
{
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == ancestor)
            return true;
    return false;
}

// Under a parent this is the place in the child list. A root has no such list, so it is counted
// among the living roots in the engine's object list.
int Transform::GetSiblingIndex() const
{
    if (m_parent)
    {
        auto& list = m_parent->m_children;
        return int(std::find(list.begin(), list.end(), this) - list.begin());
    }
    int i = 0;
    for (auto& go : Im().objects)
    {
        if (go.get() == gameObject())
            return i;
        if (go->IsAlive() && !go->transform()->m_parent)
            ++i;
    }
    return 0;
}

void Transform::SetSiblingIndex(int index)
{
    GameObject* go = gameObject();
    if (!go || !IsAlive())
        return;
    if (index < 0)
        index = 0;
    if (m_parent)
    {
        auto& list = m_parent->m_children;
        // Removal comes first, so the index refers to the list without this child. Moving A to 1
        // in [A, B, C] goes through [B, C] and ends as [B, A, C].
        list.erase(this);
        list.insert(size_t(index), this);
    }
    else
    {
        // Roots keep their order in the engine's object list.
        auto& objects = Im().objects;
        auto it = std::find_if(objects.begin(), objects.end(), [&](auto& o) { return o.get() == go; });
        if (it == objects.end())
            return;
        // The list entry is an owner of the object, so this copy holds it between the erase and
        // the insert.
        auto keep = *it;
        objects.erase(it);
        // The list also contains children, which are skipped in the count. With roots R0, R1, R2
        // and a child c in [R0, c, R1, R2], moving R2 to 1 stops at R1 and gives [R0, c, R2, R1].
        // An index past the last root ends at the end of the list.
        int seen = 0;
        auto pos = objects.begin();
        for (; pos != objects.end(); ++pos)
            if ((*pos)->IsAlive() && !(*pos)->transform()->m_parent && seen++ == index)
                break;
        objects.insert(pos, keep);
    }
    markChanged();
}

// The epoch is shared by the transforms and only grows, so comparing two stamps tells which event
// came later. A change stamps this transform alone, and descendants find it by looking upward in
// hasChanged.
void Transform::markChanged()
{
    m_changedAt = ++s_changeEpoch;
}

bool Transform::hasChanged() const
{
    if (m_flagSet)
        return true;
    // A moved ancestor moves this transform in the world as well. If the flag was cleared at epoch
    // 7 and the parent changes at 8, the walk finds 8 > 7 and reports a change.
    for (const Transform* t = this; t; t = t->m_parent)
        if (t->m_changedAt > m_clearedAt)
            return true;
    return false;
}

// Setting true raises a sticky flag on this transform only. Setting false also forgets earlier
// changes of the ancestors, without touching their stamps.
void Transform::set_hasChanged(bool on)
{
    m_flagSet = on;
    if (!on)
        m_clearedAt = s_changeEpoch; // every later change has a larger epoch
}

void Transform::setLocalPositionRaw(Vector3 p)
{
    m_localPosition = p;
    markChanged();
}

void Transform::set_localPosition(Vector3 p) { setLocalPositionRaw(p); }

void Transform::set_localRotation(Quaternion q)
{
    // Normalised so that rounding and unscaled input do not build up through the products in
    // rotation and TransformPoint.
    m_localRotation = q.normalized();
    markChanged();
}

void Transform::set_localScale(Vector3 s)
{
    m_localScale = s;
    markChanged();
}

// At each level the point is scaled, rotated and then moved, going from this transform up to the
// root. With scale 2, no rotation and position (5, 0, 0), the point (1, 0, 0) becomes (7, 0, 0).
Vector3 Transform::TransformPoint(Vector3 p) const
{
    for (const Transform* t = this; t; t = t->m_parent)
        p = t->m_localPosition + t->m_localRotation * Vector3::Scale(t->m_localScale, p);
    return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const
{
    // The outermost transform was applied last, so the recursion undoes it first.
    if (m_parent)
        p = m_parent->InverseTransformPoint(p);
    // An axis scaled to 0 has lost its coordinate; it comes back as 0 instead of an infinity or
    // NaN.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    Vector3 q = m_localRotation.inverse() * (p - m_localPosition);
    return {div(q.x, m_localScale.x), div(q.y, m_localScale.y), div(q.z, m_localScale.z)};
}

// Like TransformPoint but without the positions, which suits offsets: scale and rotation still
// apply.
Vector3 Transform::TransformVector(Vector3 v) const
{
    for (const Transform* t = this; t; t = t->m_parent)
        v = t->m_localRotation * Vector3::Scale(t->m_localScale, v);
    return v;
}

Vector3 Transform::InverseTransformVector(Vector3 v) const
{
    if (m_parent)
        v = m_parent->InverseTransformVector(v);
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    Vector3 q = m_localRotation.inverse() * v;
    return {div(q.x, m_localScale.x), div(q.y, m_localScale.y), div(q.z, m_localScale.z)};
}

Vector3 Transform::position() const
{
    // The local position is expressed in the parent's space, so this transform's own rotation and
    // scale play no part.
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::set_position(Vector3 p)
{
    set_localPosition(m_parent ? m_parent->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const
{
    Quaternion q = m_localRotation;
    for (const Transform* t = m_parent; t; t = t->m_parent)
        q = t->m_localRotation * q;
    return q;
}

void Transform::set_rotation(Quaternion q)
{
    set_localRotation(m_parent ? m_parent->rotation().inverse() * q : q);
}

// Multiplies the scales axis by axis and ignores rotations. Under a rotated ancestor with uneven
// scale the result is therefore only an approximation.
Vector3 Transform::lossyScale() const
{
    Vector3 s = m_localScale;
    for (const Transform* t = m_parent; t; t = t->m_parent)
        s = Vector3::Scale(t->m_localScale, s);
    return s;
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q)
{
    set_rotation(q);
    set_position(p);
}

// Each part of the path is matched against direct children only. The first child with the right
// name is followed, and a later sibling of the same name is not tried if the rest of the path
// fails there.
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
    // The transform sits in the object's component list but is never registered with the engine,
    // so the frame phases do not visit it. It must be in place before set_name, which passes the
    // name on to the components.
    go->m_components.push_back(t);
    go->set_name(std::move(name));
    im.objects.push_back(go);
    return go;
}

// Only objects active in the hierarchy are returned, and the first match in list order wins. With
// a path, a further root of the same name is tried when the first one does not lead to an active
// object.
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

// Components can outlive their object through pointers held elsewhere, so their raw back pointers
// are cleared here.
GameObject::~GameObject()
{
    for (auto& c : m_components)
        if (c->m_gameObject == this)
            c->m_gameObject = nullptr;
}

void GameObject::set_name(std::string n)
{
    // Components carry the name of their object. The qualified call sets it on the component
    // itself without any override.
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
    // The cache of the whole subtree is brought up to date before the first handler runs, so a
    // handler sees the final active state of objects further down. Under an inactive parent
    // nothing flips and no handler is called.
    im.updateCache(*this);
    im.syncTree(*this);
}

// On an active object, Awake and, if the component is enabled, OnEnable run before this returns.
// Start is left to a later phase.
void GameObject::attach(const std::shared_ptr<Component>& c)
{
    if (!c)
        throw std::invalid_argument("AddComponent: null component");
    if (!IsAlive())
        throw std::logic_error("AddComponent on destroyed object '" + name() + "'");
    if (c->m_gameObject || !c->IsAlive())
        throw std::logic_error("AddComponent: the component is already attached or destroyed");
    if (auto t = std::dynamic_pointer_cast<Transform>(c))
    {
        replaceTransform(t);
        return;
    }
    std::vector<RequiredComponent> companions;
    c->RequiredComponents(companions);
    // Missing companions are attached first, with their own requirements handled by the recursion.
    // By the time this component's Awake runs, they are present.
    for (auto& need : companions)
        if (!need.present(*this))
        {
            if (!need.make)
                throw std::logic_error(std::string("AddComponent: '") + name() + "' needs a " +
                    (need.typeName ? need.typeName : "companion") + " first");
            attach(need.make());
        }
    // The handlers of a companion may have destroyed this object, so the check from the top is
    // repeated.
    if (!IsAlive())
        throw std::logic_error("AddComponent on destroyed object '" + name() + "'");
    auto& im = Im();
    // The link, order and name come before registration, and registration before sync, because
    // sync and the handlers it calls rely on them.
    c->m_gameObject = this;
    c->m_order = ++im.nextOrder;
    c->Object::set_name(name());
    m_components.push_back(c);
    im.registerComponent(c);
    im.sync(*c);
}

// The new transform keeps its own local pose; only the links to parent, children and object are
// taken over.
void GameObject::replaceTransform(const std::shared_ptr<Transform>& t)
{
    // The new transform takes the old one's place in the tree; the old one dies.
    auto old = m_transform;
    t->m_gameObject = this;
    t->m_awoken = t->m_started = true;
    t->Object::set_name(name());
    t->m_parent = old->m_parent;
    // Replacing in place preserves the sibling index, which removing and appending would not.
    if (t->m_parent)
        std::replace(t->m_parent->m_children.begin(), t->m_parent->m_children.end(),
            old.get(), t.get());
    t->m_children = std::move(old->m_children);
    old->m_children.clear();
    for (auto* child : t->m_children)
        child->m_parent = t.get();
    std::replace(m_components.begin(), m_components.end(),
        std::static_pointer_cast<Component>(old), std::static_pointer_cast<Component>(t));
    m_transform = t;
    old->m_parent = nullptr;
    // The old transform is fully unlinked before its handler runs, so the handler cannot reach the
    // tree through it.
    old->m_gameObject = nullptr;
    old->markDead();
    Guard("OnObjectDestroyed", old.get(), [&] { old->OnObjectDestroyed(); });
    t->onParentChanged();
    t->markChanged();
}

// ---- lifecycle

void Engine::Impl::registerComponent(const std::shared_ptr<Component>& c)
{
    c->m_walkIndex = uint32_t(engine.m_components.size());
    engine.m_components.push_back(c.get());
    components.push_back(c);
    uint8_t id = 0;
    FrameBatch* batch = c->frameBatch();
    if (batch)
    {
        auto it = std::find(batches.begin(), batches.end(), batch);
        // Four bits leave ids 1 to 15. The third batch has index 2 and id 3, stored as 0x30. A
        // batch that arrives when 15 are known gets id 0, and its components are treated as
        // unbatched.
        if (it == batches.end() && batches.size() < 15)
            it = batches.insert(it, batch);
        if (it != batches.end())
            id = uint8_t(it - batches.begin() + 1);
    }
    walkBits.push_back(uint8_t((c->m_frameHandlers & Component::kAllFrameHandlers) | (id << 4)));
    if (id)
        batch->Joined(*c);
}

// Reads the parent's cached value instead of climbing the tree, so the parent must already be
// correct. The recursion ensures this by writing an object before its children.
void Engine::Impl::updateCache(GameObject& go)
{
    Transform* parent = go.m_transform->m_parent;
    go.m_activeInHierarchy =
        go.m_activeSelf && (!parent || parent->m_gameObject->m_activeInHierarchy);
    for (auto* child : go.m_transform->m_children)
        updateCache(*child->m_gameObject);
}

// Compares the state the component should be in with the handlers already called, and calls what
// is missing. Calling it again without a change does nothing, and transforms and dying objects are
// skipped.
void Engine::Impl::sync(Component& c)
{
    GameObject* go = c.m_gameObject;
    if (!c.IsAlive() || c.m_dying || !go || go->m_dying || &c == go->transform())
        return;
    if (go->m_activeInHierarchy && !c.m_awoken)
    {
        // Set before the call, so an Awake that toggles its component or object and re-enters sync
        // does not run twice. The OnEnable and OnDisable flags below work the same way.
        c.m_awoken = true;
        Guard("Awake", &c, [&] { c.Awake(); });
        // Awake may have destroyed the component or its object; enabling it then would call
        // OnEnable on something dying.
        if (!c.IsAlive() || c.m_dying || c.m_gameObject != go || go->m_dying)
            return;
    }
    // Evaluated after Awake, which may have switched the component off. Awake itself needs only an
    // active object, so a disabled component is awoken but gets no OnEnable.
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
    // Walks a copy, because handlers may add or remove components of this object.
    for (auto& c : std::vector(go.m_components))
    {
        sync(*c);
        // Disabling a single component goes through sync alone and does not reach this line.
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
        // The delay counts in game time, so it follows timeScale. The pending flag is not set yet,
        // and the object stays alive and usable until then.
        delayed.push_back({obj, time + delay});
        return;
    }
    bool* pending = nullptr;
    if (auto* go = dynamic_cast<GameObject*>(obj.get()))
        pending = &go->m_destroyPending;
    else if (auto* c = dynamic_cast<Component*>(obj.get()))
        pending = &c->m_destroyPending;
    // A second request before the queue is flushed is dropped, so an object is queued once.
    if (!pending || *pending)
        return;
    *pending = true;
    destroyQueue.push_back(obj);
}

void Engine::Impl::flushDestroys()
{
    // The size is read again on each pass, so objects queued by destroy handlers die in the same
    // flush.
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

// Marked dead before the handler runs, so a handler that destroys the same object again returns at
// the first test.
void Engine::Impl::destroyPlain(Object& obj)
{
    if (!obj.IsAlive())
        return;
    obj.markDead();
    Guard("OnObjectDestroyed", &obj, [&] { obj.OnObjectDestroyed(); });
}

// Children are destroyed before the object's own handlers run. The object stays alive but dying
// during those handlers, and m_dying stops a nested call from starting over.
void Engine::Impl::destroyObject(GameObject& go)
{
    if (!go.IsAlive() || go.m_dying)
        return;
    auto keep = Keep(go);
    go.m_dying = true;
    for (auto& child : childObjects(go))
        destroyObject(*child);

    auto comps = go.m_components;
    // Routines end before the handlers run, so none of them is resumed on a half-destroyed object.
    for (auto& c : comps)
        killRoutines(c.get());
    // OnDisable runs for the whole set before the first OnDestroy, so a component being disabled
    // can still use its neighbours. Components never enabled, or never awoken, miss the matching
    // call.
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
        // A child destroyed normally has already unlinked itself, and this erase finds nothing.
        // For a child that was already dying the call above returns at once, and without this
        // erase the loop would never end.
        go.m_transform->m_children.erase(child);
        if (child->m_parent == go.m_transform.get())
            child->m_parent = nullptr;
    }
    // Uses the current list instead of the earlier copy, so components attached by the handlers
    // are finished too. sync skipped those because the object was dying, so they got no Awake.
    for (auto& c : go.m_components)
        finishComponent(*c);
    go.m_components.clear();
    Transform* t = go.m_transform.get();
    if (t->m_parent)
        t->m_parent->m_children.erase(t);
    t->m_parent = nullptr;
    go.m_activeInHierarchy = false;
    go.markDead();
    // The engine gives up its ownership here. The local pointer keeps the object valid for the
    // last handler.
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
    // Holds the component while its object's list lets go of it.
    auto keep = Keep(c);
    c.m_dying = true;
    killRoutines(&c);
    if (c.m_enabledCalled)
    {
        c.m_enabledCalled = false;
        Guard("OnDisable", &c, [&] { c.OnDisable(); });
    }
    // A component that was never awoken gets no OnDestroy, which keeps the two calls paired.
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
    // OnDisable and OnDestroy can still start a coroutine, since the component counts as alive
    // during them. This second pass ends those as well.
    killRoutines(&c);
    c.m_enabledCalled = false;
    c.m_dying = true;
    c.markDead();
    needsCompaction = true;
    Guard("OnObjectDestroyed", &c, [&] { c.OnObjectDestroyed(); });
    // Cleared last, so OnObjectDestroyed can still reach the object.
    c.m_gameObject = nullptr;
}

// Closes the gaps left by dead components while keeping creation order. During a walk it does
// nothing, as shifted slots would make the walk skip components; needsCompaction stays set for a
// later call.
void Engine::Impl::compact()
{
    if (iterating > 0)
        return;
    if (needsCompaction)
    {
        needsCompaction = false;
        // Batches are told before any slot moves. The copy allows the batch list to change during
        // these calls.
        for (FrameBatch* batch : std::vector(batches))
            batch->Compacted();
        auto& raw = engine.m_components;
        size_t w = 0;
        for (size_t r = 0; r < components.size(); ++r)
            if (components[r]->IsAlive())
            {
                // For [A, dead, C] the read index is 2 and the write index 1 when C is reached, so
                // C moves to slot 1 in all three lists and its m_walkIndex follows.
                if (w != r)
                {
                    components[w] = std::move(components[r]);
                    raw[w] = raw[r];
                    walkBits[w] = walkBits[r];
                    raw[w]->m_walkIndex = uint32_t(w);
                }
                ++w;
            }
            else
                components[r]->m_walkIndex = UINT32_MAX;
        components.resize(w);
        raw.resize(w);
        walkBits.resize(w);
    }
    // Finished routines are dropped even when no component died.
    std::erase_if(routines, [](const std::shared_ptr<Coroutine>& co) { return !co->isRunning(); });
}

} // namespace engine

// ---- copies (Instantiate.h)

namespace engine {

// Working state of one instantiate call. Cloned components wait here unattached until their
// references have been remapped.
struct Copying
{
    CopyMap map;
    std::vector<std::pair<std::shared_ptr<GameObject>, const GameObject*>> objects; // tree order
    std::vector<std::pair<std::shared_ptr<GameObject>, std::shared_ptr<Component>>> components;
    std::vector<std::shared_ptr<Transform>> transforms;
};

std::shared_ptr<GameObject> GameObject::copyTree(const GameObject& src, GameObject* parentCopy, Copying& k)
{
    auto go = GameObject::Create(src.name());
    // Copies are built inactive, so no Awake can run while the tree is incomplete.
    go->m_activeSelf = go->m_activeInHierarchy = false;
    go->layer = src.layer;
    go->tag = src.tag;
    k.map.add(&src, go);
    auto tc = src.transform()->Clone();
    auto t = std::dynamic_pointer_cast<Transform>(tc);
    // If the clone is not a transform, a default one takes its place, since the rest of the copy
    // needs one.
    if (!t)
        t = std::make_shared<Transform>();
    go->replaceTransform(t);
    k.map.add(src.transform(), t);
    k.transforms.push_back(t);
    // Keeps the local pose, so the copy has the same layout relative to its parent as the
    // original.
    if (parentCopy)
        t->SetParent(parentCopy->transform(), false);
    k.objects.emplace_back(go, &src);
    for (auto& c : src.m_components)
    {
        if (c.get() == src.transform() || !c->IsAlive())
            continue;
        auto copy = c->Clone();
        // A component without a clone is left out of the copy and has no entry in the map.
        if (!copy)
            continue;
        k.map.add(c.get(), copy);
        k.components.emplace_back(go, copy);
    }
    for (auto* child : src.transform()->children())
        if (child->gameObject() && child->gameObject()->IsAlive())
            copyTree(*child->gameObject(), go.get(), k);
    return go;
}

// Works in stages: copy the tree, remap references, attach components, set the parent, activate.
// Handlers run only in the last stage, when the copy is complete.
std::shared_ptr<GameObject> GameObject::instantiate(const GameObject& src, Transform* parent,
    bool worldPositionStays, CopyMap* mapOut)
{
    Copying k;
    auto root = copyTree(src, nullptr, k);
    // Remapping waits for the full map, because a component may refer to an object copied after
    // it.
    for (auto& t : k.transforms)
        t->RemapReferences(k.map);
    for (auto& [go, c] : k.components)
        c->RemapReferences(k.map);
    for (auto& entry : k.components) // clang 14 cannot capture structured bindings
    {
        auto& go = entry.first;
        auto& c = entry.second;
        // A component that fails to attach is logged and the others still follow.
        Guard("Instantiate", go.get(), [&] { go->AddComponentInstance(c); });
    }
    if (parent && parent->IsAlive())
    {
        root->transform()->SetParent(parent, false);
        // The copy was made without a parent, so its world pose is only the original's local pose.
        // An original at local x 2 under a parent at x 10 stands at 12; under a new parent at 5,
        // with no rotation or scaling, the copy needs local x 7.
        if (worldPositionStays)
        {
            const Transform* o = src.transform();
            auto* t = root->transform();
            t->set_rotation(o->rotation());
            Vector3 ws = o->lossyScale(), ps = parent->lossyScale();
            auto div = [](float a, float b) { return b == 0 ? a : a / b; };
            t->set_localScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
            t->set_position(o->position());
        }
    }
    // Tree order activates a parent before its children, so its Awake comes first. An earlier
    // handler may have destroyed a later copy, hence the check.
    for (auto& [go, orig] : k.objects)
        if (go->IsAlive())
            go->SetActive(orig->activeSelf());
    if (mapOut)
        *mapOut = std::move(k.map);
    return root;
}

std::shared_ptr<Object> Instantiate(
    const std::shared_ptr<Object>& original, Transform* parent, bool worldPositionStays)
{
    if (!original)
        throw std::invalid_argument("Instantiate: the original is null");
    if (!original->IsAlive())
        throw std::invalid_argument("Instantiate: the original '" + original->name() + "' is destroyed");
    if (auto* go = dynamic_cast<GameObject*>(original.get()))
        return GameObject::instantiate(*go, parent, worldPositionStays, nullptr);
    // Copying a component copies its whole object with the children, and the matching component is
    // returned. The result is null if the component could not be cloned.
    if (auto* c = dynamic_cast<Component*>(original.get()); c && c->gameObject())
    {
        CopyMap map;
        GameObject::instantiate(*c->gameObject(), parent, worldPositionStays, &map);
        auto* copy = map.find(c);
        return copy ? copy->shared_from_this() : nullptr;
    }
    throw std::invalid_argument("Instantiate: '" + original->name() + "' is not a scene object");
}

// Arguments are checked in this call, while the copying waits for the main-thread queue to be
// drained.
std::shared_ptr<InstantiateOperation> InstantiateAsync(
    const std::shared_ptr<Object>& original, int count, Transform* parent)
{
    if (!Alive(original))
        throw std::invalid_argument("InstantiateAsync: the original is null or destroyed");
    if (count < 0)
        throw std::invalid_argument("InstantiateAsync: the count is negative");
    if (!dynamic_cast<GameObject*>(original.get()) && !dynamic_cast<Component*>(original.get()))
        throw std::invalid_argument("InstantiateAsync: '" + original->name() + "' is not a scene object");
    auto op = std::make_shared<InstantiateOperation>();
    std::weak_ptr<Object> weakOriginal = original;
    std::weak_ptr<Object> weakParent =
        parent ? std::weak_ptr<Object>(parent->shared_from_this()) : std::weak_ptr<Object>();
    // A lapsed weak pointer and one that was never set both lock to null. This flag separates a
    // parent that has gone from a request for no parent.
    bool hasParent = parent != nullptr;
    MainThread::Post([op, weakOriginal, weakParent, hasParent, count] {
        auto orig = weakOriginal.lock();
        auto par = std::dynamic_pointer_cast<Transform>(weakParent.lock());
        // If the original or the requested parent has died by now, the operation completes with no
        // copies, as it also does for a count of 0.
        if (Alive(orig) && (!hasParent || Alive(par)))
            for (int i = 0; i < count; ++i)
                op->m_result.push_back(Instantiate(orig, par.get(), false));
        op->Complete();
    });
    return op;
}

} // namespace engine
