// Scene objects for the scripts: Engine.Object, GameObject, Component, Transform, and the
// routine and operation handles. Components are found and added by class (Engine.Transform,
// or a bound class name) or, for AddComponent, by a type name of the engine's class registry.
#include "engine/ClassRegistry.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "lua/BindEngine.h"

namespace {

using namespace engine;

// The class asked for by GetComponent and friends; raises for anything else.
const lua::ClassInfo* WantedClass(lua_State* L, int idx)
{
    const lua::ClassInfo* want = lua::ClassAt(L, idx);
    if (!want)
        throw lua::ArgError(
            idx, std::string("component class expected, got ") + luaL_typename(L, idx));
    return want;
}

// Matches by bound Lua class, not by C++ type: the class found for each component must be the
// wanted one or derive from it, so asking for a base class also gathers its subclasses. Results
// keep the order of go.components() and share ownership of what they hold; no match gives an empty
// vector.
std::vector<std::shared_ptr<Component>> ComponentsOf(
    const GameObject& go, const lua::ClassInfo* want, bool firstOnly)
{
    std::vector<std::shared_ptr<Component>> out;
    for (const auto& c : go.components())
    {
        // Dead components may still be in the list, so they are passed over before their class is
        // looked up.
        if (c->IsAlive() && lua::IsSubclass(lua::ClassOf(c.get()), want))
        {
            out.push_back(c);
            if (firstOnly)
                break;
        }
    }
    return out;
}

// The way FindComponent walks. Parent and Children both begin with the object itself before they
// look further.
enum class Where
{
    Self,
    Parent,
    Children,
};

// The first component of the wanted class on `go`, its ancestors or its descendants
// (GameObject::GetComponentInParent / InChildren order).
std::shared_ptr<Component> FindComponent(
    const GameObject* go, const lua::ClassInfo* want, Where where, bool includeInactive)
{
    // ObjectOf yields null for a component without a game object; the search then ends as "not
    // found" and the script gets nil.
    if (!go)
        return nullptr;
    if (where == Where::Parent)
    {
        // An inactive object is skipped but does not end the climb: with includeInactive false, an
        // inactive child under an active parent is passed over and the parent is still searched.
        for (const Transform* t = go->transform(); t; t = t->parent())
            if (auto* g = t->gameObject(); g && (includeInactive || g->activeInHierarchy()))
                if (auto found = ComponentsOf(*g, want, true); !found.empty())
                    return found.front();
        return nullptr;
    }
    // Unlike the climb to the parents, an inactive object here cuts off its whole branch, because
    // the return comes before its children are visited.
    if (where == Where::Children && !includeInactive && !go->activeInHierarchy())
        return nullptr;
    if (auto found = ComponentsOf(*go, want, true); !found.empty())
        return found.front();
    // Depth first, with each object ahead of its children: for A with children B and C, where B
    // has a child D, the order is A, B, D, C. The recursion passes the same flag down, so the
    // activity test is repeated at each level.
    if (where == Where::Children)
        for (auto* child : go->transform()->children())
            if (auto c = FindComponent(child->gameObject(), want, where, includeInactive))
                return c;
    return nullptr;
}

// GetComponentInParent(class[, includeInactive]) / InChildren on a GameObject or Component.
int GetComponentAround(lua_State* L, const GameObject* go, Where where)
{
    const lua::ClassInfo* want = WantedClass(L, 2);
    // Left out or nil, the flag depends on the direction: true for Parent, false for Children. A
    // given value follows Lua truth, so 0 counts as true and only false turns inactive objects
    // off.
    bool includeInactive =
        lua_isnoneornil(L, 3) ? where == Where::Parent : bool(lua_toboolean(L, 3));
    auto c = FindComponent(go, want, where, includeInactive);
    if (c)
        lua::Push(L, c);
    else
        lua_pushnil(L);
    return 1;
}

// Lets one binding serve both kinds of receiver: stack slot 1 is tried as a GameObject first, and
// anything else is checked as a Component, whose owner is used. The result may be null, which the
// searches accept.
const GameObject* ObjectOf(lua_State* L)
{
    if (lua::Is<GameObject*>(L, 1))
        return lua::Check<GameObject*>(L, 1);
    auto* c = lua::Check<Component*>(L, 1);
    return c ? c->gameObject() : nullptr;
}

// GetComponent(class) on a GameObject or a Component.
int GetComponentOn(lua_State* L, const GameObject* go, bool all)
{
    const lua::ClassInfo* want = WantedClass(L, 2);
    // A null object is treated as one without components, so the single form gives nil and the
    // form for all gives an empty result. The search stops at the first match unless all are
    // wanted.
    auto found = go ? ComponentsOf(*go, want, !all) : std::vector<std::shared_ptr<Component>>{};
    if (all)
        return lua::Push(L, found);
    if (found.empty())
        lua_pushnil(L);
    else
        lua::Push(L, found.front());
    return 1;
}

// A script function run as a step routine: each yield picks the wait. Nothing (or nil) waits
// for the next frame, a number for that many seconds of scaled time, Engine.WaitForSeconds /
// WaitForSecondsRealtime / WaitForEndOfFrame values for theirs, an AsyncOperation until it is
// done. A script error ends the routine and is logged (with the script's traceback) as the
// engine logs any failing routine.
Routine RunScript(lua::Ref thread)
{
    // Each round resumes the script once, reads what it yielded from slot 1 of its own stack,
    // clears that stack and then waits. The value must be read before the clearing, and the
    // clearing must come before the wait.
    for (;;)
    {
        // Fetched anew in each round, since the Lua state may have been closed while the routine
        // was waiting.
        lua_State* L = thread.state();
        if (!L)
            co_return; // the state is gone
        // The thread goes onto the main stack just long enough to get its pointer. What keeps it
        // from being collected between steps is the Ref, which lives in this coroutine's frame
        // because it was taken by value.
        thread.push(L);
        lua_State* co = lua_tothread(L, -1);
        lua_pop(L, 1);
        // The first resume calls the function that RoutineFromFunction left on the thread; later
        // ones continue after the yield. No arguments are passed, so coroutine.yield returns
        // nothing to the script.
        const int status = lua_resume(co, 0);
        if (status == 0)
            co_return;
        if (status != LUA_YIELD)
        {
            // An error value that is neither a string nor a number, such as a table, has no text,
            // so a fixed message stands in for it.
            std::string msg =
                lua_tostring(co, -1) ? lua_tostring(co, -1) : "error in script routine";
            // A failed thread keeps its stack as it was at the error, so the trace still shows
            // where the script stopped. The text is built on L and copied into a std::string
            // before the pop, as Lua may free it afterwards.
            luaL_traceback(L, co, nullptr, 0);
            std::string trace = lua_tostring(L, -1);
            lua_pop(L, 1);
            throw lua::Error(msg, trace);
        }
        // LUA_TNONE is -1 and LUA_TNIL is 0, so the comparison below catches both a bare yield()
        // and yield(nil).
        const int t = lua_type(co, 1);
        if (t <= LUA_TNIL)
        {
            // Lua expects a restarted thread to hold only the values that yield should return.
            // Here there are none, so every branch empties the stack before the next resume.
            lua_settop(co, 0);
            co_await NextFrame{};
        }
        else if (t == LUA_TNUMBER)
        {
            // The branch tests the actual type, so the string "2" is not taken as two seconds even
            // though Lua could convert it.
            float seconds = float(lua_tonumber(co, 1));
            lua_settop(co, 0);
            co_await WaitForSeconds{seconds};
        }
        else if (lua::Is<WaitForSeconds>(co, 1))
        {
            // Copied out first: once the stack is cleared nothing here holds the userdata, and it
            // could be collected during the wait.
            auto w = lua::Check<WaitForSeconds>(co, 1);
            lua_settop(co, 0);
            co_await w;
        }
        else if (lua::Is<WaitForSecondsRealtime>(co, 1))
        {
            auto w = lua::Check<WaitForSecondsRealtime>(co, 1);
            lua_settop(co, 0);
            co_await w;
        }
        else if (lua::Is<WaitForEndOfFrame>(co, 1))
        {
            lua_settop(co, 0);
            co_await WaitForEndOfFrame{};
        }
        else if (lua::Is<std::shared_ptr<AsyncOperation>>(co, 1))
        {
            // The shared pointer kept in the frame holds the operation alive until the wait is
            // over, even if the script has dropped its own handle.
            auto op = lua::Check<std::shared_ptr<AsyncOperation>>(co, 1);
            lua_settop(co, 0);
            // A null operation has nothing to wait for, so the loop resumes the script at once,
            // without a frame in between.
            if (op)
                co_await op;
        }
        else
        {
            // The type name is taken while the value is still on the stack. The exception ends the
            // routine like a script error, though without a traceback.
            std::string what = lua::detail::TypeNameAt(co, 1);
            lua_settop(co, 0);
            throw std::invalid_argument("a script routine cannot wait for a " + what);
        }
    }
}

// Gives the function a Lua thread of its own, so that it can yield without touching the caller's
// stack, and hands that thread to RunScript.
Routine RoutineFromFunction(lua::Function fn)
{
    lua_State* L = fn.state();
    lua_State* co = lua_newthread(L);
    // The Ref has to be made before the pop; in between, nothing else would anchor the new thread
    // against collection.
    lua::Ref thread(L, -1);
    lua_pop(L, 1);
    // The function must be the only value on the new thread, since the first lua_resume calls it
    // with no arguments.
    fn.push(co);
    return RunScript(std::move(thread));
}

// Both forms of AddComponent end here. A registered type that has no create function is refused
// with the same message as an unknown name, before anything is attached to the object.
std::shared_ptr<Component> AddComponentByName(GameObject& go, const std::string& name)
{
    const ComponentType* type = ClassRegistry::Find(name);
    if (!type || !type->create)
        throw std::invalid_argument("no component type named '" + name + "'");
    auto c = type->create();
    go.AddComponentInstance(c);
    return c;
}

} // namespace

LUA_BINDINGS(EngineObjects)
{
    // Housekeeping visits the proxies of objects that died, not every proxy.
    Object::SetDeathObserver(&lua::NoteDeath);
    lua::TrackDeaths(L);
    lua::Enum<HideFlags>(L, "Engine.HideFlags",
        {{"None", HideFlags::None}, {"HideInHierarchy", HideFlags::HideInHierarchy},
            {"HideInInspector", HideFlags::HideInInspector}, {"DontSaveInEditor", HideFlags::DontSaveInEditor},
            {"NotEditable", HideFlags::NotEditable}, {"DontSaveInBuild", HideFlags::DontSaveInBuild},
            {"DontUnloadUnusedAsset", HideFlags::DontUnloadUnusedAsset}, {"DontSave", HideFlags::DontSave},
            {"HideAndDontSave", HideFlags::HideAndDontSave}});
    // Trailing arguments left out by the script are filled from Defaults: Destroy(o) means
    // Destroy(o, 0), Instantiate(o) means no parent and false, and InstantiateAsync(o) means a
    // count of 1 and no parent. The null parents are cast to Transform* because a bare nullptr
    // would give Defaults another type.
    lua::Class<Object>(L, "Engine.Object")
        .Property(
            "name", [](const Object& o) { return o.name(); },
            [](Object& o, std::string n) { o.set_name(std::move(n)); })
        .Field("hideFlags", &Object::hideFlags)
        .Method("GetInstanceID", &Object::GetInstanceID)
        .Method("ToString", [](const Object& o) { return engine::TextOf(&o); })
        .Static("Destroy", &Object::Destroy, lua::Defaults(0.0f))
        .Static("DestroyImmediate", &Object::DestroyImmediate)
        .Static("DontDestroyOnLoad", &Object::DontDestroyOnLoad)
        // Scripts' "is it there" test: false for nil and for destroyed objects.
        .Static("IsAlive", [](const Object* o) { return engine::Alive(o); })
        .Static("Instantiate",
            [](const std::shared_ptr<Object>& original, Transform* parent, bool stays) {
                return engine::Instantiate(original, parent, stays);
            },
            lua::Defaults(static_cast<Transform*>(nullptr), false))
        .Static("InstantiateAsync",
            [](const std::shared_ptr<Object>& original, int count, Transform* parent) {
                return engine::InstantiateAsync(original, count, parent);
            },
            lua::Defaults(1, static_cast<Transform*>(nullptr)));

    lua::Class<GameObject, Object>(L, "Engine.GameObject")
        .Factory(&GameObject::Create, lua::Defaults(std::string("New Game Object")))
        .Static("Find", &GameObject::Find)
        .Property("transform", &GameObject::transform)
        .Property("activeSelf", &GameObject::activeSelf)
        .Property("activeInHierarchy", &GameObject::activeInHierarchy)
        .Method("SetActive", &GameObject::SetActive)
        .Field("layer", &GameObject::layer)
        .Field("tag", &GameObject::tag)
        .Method("AddComponent",
            [](GameObject& go, lua::Varargs args) {
                lua_State* S = args.state();
                std::string name;
                // Argument 0 is the first one after the receiver. A string is used as the registry
                // name directly; anything else has to be a class, or WantedClass raises.
                if (args.type(0) == LUA_TSTRING)
                    name = args.get<std::string>(0);
                else
                    name = WantedClass(S, args.index(0))->name;
                // A class is reduced to its name and looked up again, so a bound class that the
                // registry does not know still raises here.
                return AddComponentByName(go, name);
            })
        .Raw("GetComponent",
            [](lua_State* S) {
                auto* go = lua::Check<GameObject*>(S, 1);
                return GetComponentOn(S, go, false);
            })
        .Raw("GetComponents",
            [](lua_State* S) {
                auto* go = lua::Check<GameObject*>(S, 1);
                return GetComponentOn(S, go, true);
            })
        .Raw("GetComponentInParent",
            [](lua_State* S) { return GetComponentAround(S, ObjectOf(S), Where::Parent); })
        .Raw("GetComponentInChildren",
            [](lua_State* S) { return GetComponentAround(S, ObjectOf(S), Where::Children); })
        // Calls the method by name (with an optional text) on every component of the
        // object, as an animation event does; true when one of them has it.
        .Method("SendMessage",
            [](GameObject& go, const std::string& method, std::string_view text) {
                bool taken = false;
                // CallMethod stands to the left of || so that it runs on every component, even
                // after one has taken the message; with the operands swapped, the loop would stop
                // calling after the first success.
                for (const auto& c : go.GetComponents<Component>())
                    taken = c->CallMethod(method, std::string(text)) || taken;
                return taken;
            },
            lua::Nullable{2})
        .Property("destroyPending", &GameObject::destroyPending);

    lua::Class<Component, Object>(L, "Engine.Component")
        .Property("gameObject", &Component::gameObjectPtr)
        .Property("transform", &Component::transform)
        .Property("enabled", &Component::enabled, &Component::set_enabled)
        .Property("isActiveAndEnabled", &Component::isActiveAndEnabled)
        .Method("StartCoroutine", &Component::StartCoroutine)
        .Method("StopCoroutine", &Component::StopCoroutine)
        .Method("StopAllCoroutines", &Component::StopAllCoroutines)
        .Method("CallMethodAfter", &Component::CallMethodAfter)
        .Raw("GetComponent",
            [](lua_State* S) {
                auto* c = lua::Check<Component*>(S, 1);
                // A component without a game object passes null on, which GetComponentOn answers
                // with nil.
                return GetComponentOn(S, c ? c->gameObject() : nullptr, false);
            })
        .Raw("GetComponentInParent",
            [](lua_State* S) { return GetComponentAround(S, ObjectOf(S), Where::Parent); })
        .Raw("GetComponentInChildren",
            [](lua_State* S) { return GetComponentAround(S, ObjectOf(S), Where::Children); })
        .Property("destroyPending", &Component::destroyPending);

    // Properties bound with a getter alone, such as root and lossyScale, have no setter. GetChild
    // turns a negative index into null before the cast to size_t, where -1 would become a huge
    // index. Assigning parent calls SetParent without its second argument, while the bound
    // SetParent method fills in true for it.
    lua::Class<Transform, Component>(L, "Engine.Transform")
        .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p); })
        .Method("SetParent", &Transform::SetParent, lua::Defaults(true))
        .Property("childCount", [](const Transform& t) { return int(t.childCount()); })
        .Method("GetChild",
            [](const Transform& t, int i) { return i < 0 ? nullptr : t.GetChild(size_t(i)); })
        .Method("Find", &Transform::Find)
        .Property("root", [](Transform& t) { return t.root(); })
        .Method("IsChildOf", &Transform::IsChildOf)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Property("localPosition", &Transform::localPosition, &Transform::set_localPosition)
        .Property("localRotation", &Transform::localRotation, &Transform::set_localRotation)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::set_localEulerAngles)
        .Property("localScale", &Transform::localScale, &Transform::set_localScale)
        .Property("position", &Transform::position, &Transform::set_position)
        .Property("rotation", &Transform::rotation, &Transform::set_rotation)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::set_eulerAngles)
        .Property("lossyScale", &Transform::lossyScale)
        .Property("hasChanged", &Transform::hasChanged, &Transform::set_hasChanged)
        .Method("SetPositionAndRotation", &Transform::SetPositionAndRotation)
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Method("TransformDirection", &Transform::TransformDirection)
        .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
        .Method("TransformVector", &Transform::TransformVector)
        .Method("InverseTransformVector", &Transform::InverseTransformVector);

    // Names AsyncOperation as its base, so that isDone and progress, bound further down, belong to
    // it as well.
    lua::Class<InstantiateOperation, AsyncOperation>(L, "Engine.InstantiateOperation")
        .Method("Result", &InstantiateOperation::Result);

    lua::Class<Input>(L, "Engine.Input")
        .StaticProperty("mousePosition", &Input::mousePosition)
        .Static("GetMouseButton", &Input::GetMouseButton)
        .Static("GetMouseButtonDown", &Input::GetMouseButtonDown)
        .Static("GetMouseButtonUp", &Input::GetMouseButtonUp)
        .StaticProperty("touchCount", &Input::touchCount)
        .Static("GetTouch", &Input::GetTouch);
    lua::Enum<TouchPhase>(L, "Engine.TouchPhase",
        {{"Began", TouchPhase::Began}, {"Moved", TouchPhase::Moved},
            {"Stationary", TouchPhase::Stationary}, {"Ended", TouchPhase::Ended},
            {"Canceled", TouchPhase::Canceled}});
    lua::Class<Touch>(L, "Engine.Touch")
        .ReadOnlyField("fingerId", &Touch::fingerId)
        .ReadOnlyField("position", &Touch::position)
        .ReadOnlyField("deltaPosition", &Touch::deltaPosition)
        .ReadOnlyField("phase", &Touch::phase);

    // Handed out by framework calls (or made from a script function) and handed back to
    // StartCoroutine, once.
    lua::Class<Routine>(L, "Engine.Routine")
        .Factory([](lua::Function fn) {
            // Refused here, so the error reaches the script line that made the routine instead of
            // surfacing later at the first resume.
            if (fn.isNil())
                throw std::invalid_argument("a function is needed");
            return RoutineFromFunction(std::move(fn));
        })
        .Property("valid", &Routine::valid)
        .Property("done", &Routine::done);
    // Making one of these waits for nothing; it takes effect when a script routine yields it.
    // coroutine.yield(Engine.WaitForSeconds(2)) comes to the same as coroutine.yield(2), since
    // RunScript wraps a plain number in the same type.
    lua::Class<WaitForSeconds>(L, "Engine.WaitForSeconds").Factory([](float s) {
        return WaitForSeconds{s};
    });
    lua::Class<WaitForSecondsRealtime>(L, "Engine.WaitForSecondsRealtime").Factory([](float s) {
        return WaitForSecondsRealtime{s};
    });
    // Carries no settings, which is why RunScript awaits a fresh one instead of copying the
    // yielded value.
    lua::Class<WaitForEndOfFrame>(L, "Engine.WaitForEndOfFrame").Factory([] {
        return WaitForEndOfFrame{};
    });
    lua::Class<Coroutine>(L, "Engine.Coroutine").Property("isRunning", &Coroutine::isRunning);
    lua::Class<AsyncOperation>(L, "Engine.AsyncOperation")
        .Property("isDone", &AsyncOperation::isDone)
        .Property("progress", &AsyncOperation::progress);
}
