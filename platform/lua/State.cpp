// States, class tables and the proxy metatable.
//
// Each class has one proxy metatable per state. Its __index is a small Lua function over the
// class's flattened method table (own and inherited members) and flattened getter table, so a
// method lookup stays in the VM (and in compiled traces); the tables are built by a C stub on
// first use and again after registrations change. Method closures hold their class's
// metatable, so the receiver check is one metatable comparison. Class tables keep static
// methods as plain fields, so `Native.Foo.Bar()` costs one table lookup.
#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "lua/Class.h"
#include "lua/State.h"

namespace lua {

namespace detail {

namespace {

// The included text supplies the string literal. State's constructor runs it once with the Engine
// table as its one argument and stores its six results as the value metatables.
const char kValuesLua[] =
#include "ValuesLua.inc"
    ;

// Called once with the built-in type and next; gives the maker of a class's __index from its
// flattened methods and getters. Methods and getters share one table, getters wrapped in a
// table, so a property read costs one lookup. The getter is called from line 6 as before,
// so tracebacks through it read the same.
const char kIndexLua[] =
    "local type, next = ... return function(methods, getters) local members = {} "
    "for k, v in next, getters do members[k] = {v} end "
    "for k, v in next, methods do members[k] = v end\n"
    "return function(self, key, ...)\n"
    "  local v = members[key]\n"
    "  if type(v) ~= 'table' then return v end\n"
    "  v = v[1]\n"
    "  local r = v(self) return r\n"
    "end end\n";

// Gives the holder only when the userdata's metatable has this state's own StateData pointer at
// [1], so userdata from other libraries, and proxies of another state, give null. The stack is
// left as it was in every case, which lets callers keep using their indices.
Holder* ToHolderFast(lua_State* L, int idx, StateData* sd)
{
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx))
        return nullptr;
    lua_rawgeti(L, -1, 1);
    const void* mark = lua_touserdata(L, -1);
    lua_pop(L, 2);
    if (mark != sd)
        return nullptr;
    auto* h = static_cast<Holder*>(lua_touserdata(L, idx));
    // ProxyGc clears type, so a proxy that is still reachable after its finalizer ran counts as no
    // object here.
    return h->type ? h : nullptr;
}

// FlatSlot puts this into each flattened method table as "isDestroyed". It takes the receiver from
// argument 1 and raises an argument error for anything that is not a live proxy of this state.
int IsDestroyedFn(lua_State* L)
{
    StateData* sd = Data(L);
    Holder* h = ToHolderFast(L, 1, sd);
    if (!h)
        return luaL_argerror(L, 1, "object expected");
    // The dead flag comes first because Tick drops the strong reference when it sets it. After
    // that the pointer may dangle and must not reach isAlive.
    const bool destroyed = h->dead || (h->type->isAlive && !h->type->isAlive(h->ptr));
    lua_pushboolean(L, destroyed);
    return 1;
}

// Copies every entry of the table at `src` into the table at `dst` (absolute indices).
void CopyInto(lua_State* L, int src, int dst)
{
    lua_pushnil(L);
    while (lua_next(L, src))
    {
        // lua_next needs its key left on the stack, so the key is duplicated and moved below the
        // value: key, value becomes key, key, value, and rawset eats the last two. Entries already
        // in dst under the same key are overwritten, which FlatSlot relies on for overriding.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, dst);
    }
}

// Builds the merged method, getter and setter tables of a class, or returns at once when they were
// built at the current version. The chain is applied from root to leaf, and each class's
// interfaces before its own entries, so with C : B : A a method on C replaces the one from B or A.
// The returned reference holds only until the slot vector grows again.
ClassSlot& FlatSlot(lua_State* L, StateData* sd, const TypeInfo* type)
{
    ClassSlot* slot = &sd->Slot(*type);
    if (slot->flatVersion == sd->version)
        return *slot;
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = type; t; t = t->parent)
    {
        chain.push_back(t);
        // Asking for the slot makes sure it exists, so the direct indexing by id further down
        // stays in bounds.
        sd->Slot(*t);
    }
    slot = &sd->Slot(*type); // the vector may have grown
    // These two arrays pair up by position: pass k merges the own[k] tables of the chain into one
    // new table and stores it in flat[k].
    int ClassSlot::*own[] = {&ClassSlot::methods, &ClassSlot::getters, &ClassSlot::setters};
    int ClassSlot::*flat[] = {
        &ClassSlot::flatMethods, &ClassSlot::flatGetters, &ClassSlot::flatSetters};
    for (int k = 0; k < 3; ++k)
    {
        lua_newtable(L);
        const int dst = lua_gettop(L);
        if (k == 0)
        {
            // Goes in before any class entries, which can therefore replace it with a member of
            // the same name.
            lua_pushcfunction(L, IsDestroyedFn);
            lua_setfield(L, dst, "isDestroyed");
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        {
            for (auto& iface : (*it)->interfaces)
            {
                // The recursive call finishes, with the stack balanced, before rawgeti pushes its
                // table. It also brings in the interface's own parents and interfaces.
                lua_rawgeti(L, LUA_REGISTRYINDEX, FlatSlot(L, sd, iface.type).*flat[k]);
                CopyInto(L, lua_gettop(L), dst);
                lua_pop(L, 1);
            }
            // Read afresh by id on each round, because flattening an interface may have moved the
            // slots in memory.
            int src = sd->classes[size_t((*it)->id)].*own[k];
            if (src == LUA_NOREF)
                continue;
            lua_rawgeti(L, LUA_REGISTRYINDEX, src);
            CopyInto(L, lua_gettop(L), dst);
            lua_pop(L, 1);
        }
        slot = &sd->Slot(*type); // interface flattening may have grown the vector
        // Drops the previous table so that rebuilds do not pile up in the registry. On the first
        // build the ref is LUA_NOREF, which luaL_unref ignores.
        luaL_unref(L, LUA_REGISTRYINDEX, slot->*flat[k]);
        slot->*flat[k] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    // Stamped last: if a Lua error cuts the build short, the old version stays and the next caller
    // builds again.
    slot->flatVersion = sd->version;
    return *slot;
}

// [-0, +1] the value of `key` (at idx) in the registry table `ref`.
void RawLookup(lua_State* L, int ref, int key)
{
    // The table is pushed before the key is read, so key has to be an absolute index. A negative
    // one would be off by one.
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushvalue(L, key);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// The __index of a class whose flattened tables are not built (yet, or again): builds them,
// installs the VM lookup in the metatable (upvalue 3) and answers this lookup with it.
int IndexStub(lua_State* L)
{
    auto* sd = static_cast<StateData*>(lua_touserdata(L, lua_upvalueindex(1)));
    const auto* type = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    // Fixes the layout at [1] self and [2] key, so the factory's result lands at 3.
    lua_settop(L, 2);
    ClassSlot& slot = FlatSlot(L, sd, type);
    lua_rawgeti(L, LUA_REGISTRYINDEX, sd->indexFactory);
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot.flatMethods);
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot.flatGetters);
    lua_call(L, 2, 1); // [3] the lookup
    lua_pushliteral(L, "__index");
    lua_pushvalue(L, 3);
    lua_rawset(L, lua_upvalueindex(3));
    ClassSlot& built = sd->Slot(*type);
    // The flag keeps a type from being listed twice in builtIndexes. StateData::Changed walks that
    // list to put the stubs back and resets the flag.
    if (!built.indexBuilt)
    {
        built.indexBuilt = true;
        sd->builtIndexes.push_back(type->id);
    }
    // This lookup, as the VM one does it (getters see this stub as their caller).
    lua_settop(L, 2);
    // Methods are tried before getters to agree with the VM lookup, where methods are written into
    // the shared table last and win when both have the name.
    RawLookup(L, built.flatMethods, 2);
    if (lua_type(L, -1) != LUA_TNIL)
        return 1;
    lua_pop(L, 1);
    RawLookup(L, built.flatGetters, 2);
    if (lua_type(L, -1) == LUA_TNIL)
        return 0;
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// mt must be absolute, since values are pushed before it is used. The closure keeps a raw pointer
// to the type, so the TypeInfo has to live at least as long as the Lua state.
void SetIndexStub(lua_State* L, StateData* sd, const TypeInfo& type, int mt)
{
    lua_pushliteral(L, "__index");
    lua_pushlightuserdata(L, sd);
    lua_pushlightuserdata(L, const_cast<TypeInfo*>(&type));
    lua_pushvalue(L, mt);
    lua_pushcclosure(L, IndexStub, 3);
    lua_rawset(L, mt);
}

int ProxyNewIndex(lua_State* L)
{
    auto* sd = static_cast<StateData*>(lua_touserdata(L, lua_upvalueindex(1)));
    Holder* h = ToHolderFast(L, 1, sd);
    if (!h)
        return luaL_argerror(L, 1, "object expected");
    // One __newindex closure is shared by the metatables of all classes and carries no type, so
    // the class comes from the holder. The first write after a registration change pays for the
    // rebuild here.
    ClassSlot& slot = FlatSlot(L, sd, h->type);
    RawLookup(L, slot.flatSetters, 2);
    // Setters are stored as light userdata pointing at their Member, so a missing name gives nil
    // and ends in this error. Assigning to a method or a property with only a getter ends here
    // too.
    if (lua_type(L, -1) != LUA_TLIGHTUSERDATA)
        return luaL_error(
            L, "%s has no writable member '%s'", TypeNameAt(L, 1), lua_tostring(L, 2));
    auto* m = static_cast<Member*>(lua_touserdata(L, -1));
    // For obj.x = 5 the stack is obj, "x", 5 and then the looked-up member. Cutting to three drops
    // the member and removing slot 2 drops the key, which leaves obj, 5 as the setter's arguments.
    lua_settop(L, 3);
    lua_remove(L, 2); // [1] self [2] value
    return Guarded(L, sd, m, [&] { return m->Invoke(L, 1); });
}

// Runs on collection and, for proxies still alive, from lua_close in State::Close. It uses the
// StateData counters, so that object must outlive lua_close.
int ProxyGc(lua_State* L)
{
    auto* sd = static_cast<StateData*>(lua_touserdata(L, lua_upvalueindex(1)));
    Holder* h = ToHolderFast(L, 1, sd);
    if (!h)
        return 0;
    // Idempotent, and the block stays valid until Lua frees it.
    if (h->destroy && h->ptr)
        h->destroy(h->ptr);
    // Clearing type makes a second run stop at the check above, so the object is destroyed once
    // and the counters drop once.
    h->destroy = nullptr;
    h->ptr = nullptr;
    h->type = nullptr;
    h->strong.reset();
    // Tick walks the whole cache while untrackedProxies is above zero, so a proxy that goes away
    // has to give its share back.
    if (h->untracked)
    {
        h->untracked = false;
        --sd->untrackedProxies;
    }
    --sd->stats.proxies;
    return 0;
}

int ProxyToString(lua_State* L)
{
    auto* sd = static_cast<StateData*>(lua_touserdata(L, lua_upvalueindex(1)));
    Holder* h = ToHolderFast(L, 1, sd);
    if (!h)
        return luaL_argerror(L, 1, "object expected");
    const bool destroyed = h->dead || (h->type->isAlive && !h->type->isAlive(h->ptr));
    lua_pushfstring(L, "%s%s: %p", TypeNameAt(L, 1), destroyed ? " (destroyed)" : "", h->ptr);
    return 1;
}

// Upvalue 2 holds the type in the closures that ClassBuilder puts into a class table's metatable.
// Elsewhere, as in PairsEntry, upvalue 2 is something else.
const TypeInfo* UpType(lua_State* L)
{
    return static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
}

// Lua calls this only for a key the class table lacks as a plain field. It tries the class's
// static getters, then the flattened methods, then the nearest ancestor that has a class table.
int ClassIndex(lua_State* L)
{
    auto* sd = static_cast<StateData*>(lua_touserdata(L, lua_upvalueindex(1)));
    const TypeInfo* type = UpType(L);
    ClassSlot& slot = FlatSlot(L, sd, type);
    if (slot.staticGetters != LUA_NOREF)
    {
        RawLookup(L, slot.staticGetters, 2);
        if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
        {
            auto* m = static_cast<Member*>(lua_touserdata(L, -1));
            lua_settop(L, 2);
            // The top is cut to 2 and arguments are said to start at 3, so the getter runs with no
            // arguments.
            return Guarded(L, sd, m, [&] { return m->Invoke(L, 3); });
        }
        lua_pop(L, 1);
    }
    RawLookup(L, slot.flatMethods, 2); // Class.Method(obj, ...)
    if (lua_type(L, -1) != LUA_TNIL)
        return 1;
    lua_pop(L, 1);
    for (const TypeInfo* p = type->parent; p; p = p->parent)
    {
        int table = sd->Slot(*p).classTable;
        if (table == LUA_NOREF)
            continue;
        lua_rawgeti(L, LUA_REGISTRYINDEX, table);
        lua_pushvalue(L, 2);
        // The non-raw read finds the base's plain static fields and otherwise enters its
        // ClassIndex, which goes on upwards by itself. That is why the loop returns after the
        // first ancestor with a table: for C : B : A, a static of A is reached from C through B.
        lua_gettable(L, -2); // the base's own lookup, statics included
        return 1;
    }
    return 0;
}

// Walks the parents directly, so the setter of the nearest class wins. Names without a static
// setter are refused, which is why registration code writes class fields raw.
int ClassNewIndex(lua_State* L)
{
    auto* sd = static_cast<StateData*>(lua_touserdata(L, lua_upvalueindex(1)));
    for (const TypeInfo* t = UpType(L); t; t = t->parent)
    {
        ClassSlot& slot = sd->Slot(*t);
        if (slot.staticSetters == LUA_NOREF)
            continue;
        RawLookup(L, slot.staticSetters, 2);
        if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
        {
            auto* m = static_cast<Member*>(lua_touserdata(L, -1));
            lua_settop(L, 3);
            // The stack is class, key, value, so the setter's only argument is at 3.
            return Guarded(L, sd, m, [&] { return m->Invoke(L, 3); });
        }
        lua_pop(L, 1);
    }
    return luaL_error(
        L, "%s has no static member '%s' to set", UpType(L)->name.c_str(), lua_tostring(L, 2));
}

int ClassCall(lua_State* L)
{
    auto* sd = static_cast<StateData*>(lua_touserdata(L, lua_upvalueindex(1)));
    const TypeInfo* type = UpType(L);
    // Only the class's own constructor counts. A derived class without one cannot be constructed
    // through its base's.
    Member* m = sd->Slot(*type).constructor;
    if (!m)
        return luaL_error(L, "%s cannot be constructed from scripts", type->name.c_str());
    // Arguments start at 2 because Lua passes the called class table itself as the first one.
    return Guarded(L, sd, m, [&] { return m->Invoke(L, 2); });
}

// pairs(t): t's metatable's __pairs(t) when it has one, else the built-in pairs (upvalue 1).
int PairsEntry(lua_State* L)
{
    // luaL_getmetafield pushes nothing when the field is absent, so the original arguments are
    // still in place for the built-in below.
    if (luaL_getmetafield(L, 1, "__pairs"))
    {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 3);
        return 3;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 3);
    return 3;
}

// coroutine.running(): on the call thread, what it gives on the main thread (upvalue 2); else
// the built-in (upvalue 1).
int RunningEntry(lua_State* L)
{
    // Compares thread pointers: upvalue 3 is the call thread made in State's constructor.
    if (L == lua_touserdata(L, lua_upvalueindex(3)))
    {
        lua_settop(L, 0);
        lua_pushvalue(L, lua_upvalueindex(2)); // {n = count, ...}
        // The count is stored as a field because a result may be nil, which the table's length
        // would not show. With the table at 1 and the count at 2, the n values pushed next are the
        // top n that C returns.
        lua_getfield(L, 1, "n");
        const int n = int(lua_tointeger(L, 2));
        for (int i = 1; i <= n; ++i)
            lua_rawgeti(L, 1, i);
        return n;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Exists so that ClassPairs can run an indexing under lua_pcall. A bare lua_gettable there would
// let a failing static getter abort the whole listing.
int IndexFn(lua_State* L) // (t, k) -> t[k]
{
    lua_gettable(L, 1);
    return 1;
}

// pairs(Class): every member name, own and inherited. Statics, constants and enums give what
// Class[name] gives, methods their function (Class.Method(obj, ...)), static properties their
// current value, instance properties the text "property".
int ClassPairs(lua_State* L)
{
    auto* sd = static_cast<StateData*>(lua_touserdata(L, lua_upvalueindex(1)));
    const TypeInfo* type = UpType(L);
    lua_settop(L, 1);
    lua_newtable(L); // [2] the listing
    // The first value stored for a key stays, so a derived class, visited first, hides the same
    // name in its bases. The key is left on the stack for the caller to pop.
    auto addIfMissing = [&](int valueIdx) { // [-1] key; the value at valueIdx
        // Turned into an absolute index before anything is pushed: with the top at 6, a valueIdx
        // of -2 means slot 5.
        const int v = lua_gettop(L) + valueIdx + 1;
        lua_pushvalue(L, -1);
        lua_rawget(L, 2);
        const bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (present)
            return;
        lua_pushvalue(L, -1);
        lua_pushvalue(L, v);
        lua_rawset(L, 2);
    };
    ClassSlot& flat = FlatSlot(L, sd, type);
    // The refs are copied because the Slot calls in the loop may grow the vector and leave flat
    // dangling.
    const int flatMethods = flat.flatMethods, flatGetters = flat.flatGetters;
    for (const TypeInfo* t = type; t; t = t->parent)
    {
        const int classTable = sd->Slot(*t).classTable;
        if (classTable == LUA_NOREF)
            continue;
        lua_rawgeti(L, LUA_REGISTRYINDEX, classTable);
        const int ct = lua_gettop(L);
        for (lua_pushnil(L); lua_next(L, ct);) // [-2] key [-1] value
        {
            // lua_next gave key, value. A copy of the key goes on top for addIfMissing, with the
            // value now at -2, and popping two afterwards leaves the key for the next step.
            lua_pushvalue(L, -2);
            addIfMissing(-2);
            lua_pop(L, 2);
        }
        lua_pop(L, 1);
        const int statics = sd->Slot(*t).staticGetters;
        if (statics == LUA_NOREF)
            continue;
        lua_rawgeti(L, LUA_REGISTRYINDEX, statics);
        const int st = lua_gettop(L);
        for (lua_pushnil(L); lua_next(L, st);) // [-2] key [-1] member
        {
            lua_pop(L, 1);
            lua_pushcfunction(L, IndexFn);
            lua_pushvalue(L, 1);
            // After the member was popped, the function and the class were pushed over the key, so
            // it is at -3. The lookup goes through the class at [1], not through t, so an
            // inherited name gives what the listed class itself would answer.
            lua_pushvalue(L, -3);
            if (lua_pcall(L, 2, 1, 0) != 0) // a getter that fails still names its property
            {
                lua_pop(L, 1);
                lua_pushliteral(L, "property");
            }
            lua_pushvalue(L, -2); // [-3] key [-2] value [-1] key
            addIfMissing(-2);
            lua_pop(L, 2);
        }
        lua_pop(L, 1);
    }
    // These tables already hold the inherited members, so no walk over the parents is needed.
    // Getters are replaced by text because there is no instance to call them on.
    for (int src : {flatMethods, flatGetters})
    {
        if (src == LUA_NOREF)
            continue;
        lua_rawgeti(L, LUA_REGISTRYINDEX, src);
        const int ft = lua_gettop(L);
        for (lua_pushnil(L); lua_next(L, ft);)
        {
            if (src == flatGetters)
            {
                lua_pop(L, 1);
                lua_pushliteral(L, "property");
            }
            lua_pushvalue(L, -2);
            addIfMissing(-2);
            lua_pop(L, 2);
        }
        lua_pop(L, 1);
    }
    // The usual triple for a generic for loop. The listing is a fresh table, so a loop body that
    // changes it does not touch the class.
    lua_getglobal(L, "next");
    lua_pushvalue(L, 2);
    lua_pushnil(L);
    return 3;
}

int ClassToString(lua_State* L)
{
    lua_pushfstring(L, "class %s", UpType(L)->name.c_str());
    return 1;
}

// Message handler for protected calls. It stores the traceback on the side and returns the error
// value untouched, so error values that are tables or userdata reach the catcher as they were.
// Level 1 leaves the handler itself out of the trace.
int TracebackHandler(lua_State* L)
{
    auto* sd = static_cast<StateData*>(lua_touserdata(L, lua_upvalueindex(1)));
    luaL_traceback(L, L, nullptr, 1);
    sd->lastTraceback = lua_tostring(L, -1);
    lua_settop(L, 1);
    return 1;
}

// Follows the protocol of package.loaders: a function means found, while a string is a reason that
// require adds to its "not found" message before it tries the next loader. The State::Loader sits
// in the holder at upvalue 1.
int LoaderEntry(lua_State* L)
{
    std::string name = luaL_checkstring(L, 1);
    StateData* sd = Data(L);
    auto* h = static_cast<Holder*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* loader = static_cast<State::Loader*>(h->ptr);
    return Guarded(L, sd, nullptr, [&]() -> int {
        std::optional<std::string> bytes = (*loader)(name);
        if (!bytes)
        {
            lua_pushfstring(L, "\n\tno script '%s'", name.c_str());
            return 1;
        }
        const std::string chunk = "@" + name;
        // A script that exists but does not compile is an error and ends the require. It does not
        // fall through to later loaders.
        if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunk.c_str()) != 0)
            throw Error(lua_tostring(L, -1));
        return 1;
    });
}

// The states that track deaths (TrackDeaths), and their logs of them.
struct DeathLog
{
    // Guards the list of states and also the died and walkAll fields of the states in it, as
    // deaths may be noted from a thread other than the one running Lua.
    std::mutex mutex;
    std::vector<StateData*> states;
};

DeathLog& Deaths()
{
    // Never destroyed: a state held by a static (the script host's) closes during exit, after
    // function-local statics made later than it are gone.
    static DeathLog* log = new DeathLog;
    return *log;
}

constexpr size_t kMaxDeathsKept = size_t(1) << 16; // past this, Tick walks every proxy

// With Deaths().mutex held.
void NoteDied(StateData* sd, const void* p)
{
    // Once a full walk is due, single addresses add nothing, so the log stays empty until Tick
    // resets the flag.
    if (sd->walkAll)
        return;
    if (sd->died.size() >= kMaxDeathsKept)
    {
        sd->walkAll = true;
        // Swapping with an empty vector gives the memory back, which clear() would keep. The cap
        // is 65536 addresses.
        std::vector<const void*>().swap(sd->died);
        return;
    }
    sd->died.push_back(p);
}

} // namespace

// Logs a death for this one state, unlike NoteDeath, which tells every tracking state. It takes
// the lock itself and std::mutex is not recursive, so the caller must not hold it.
void NoteDeadOnPush(StateData* sd, const void* mostDerived)
{
    auto& log = Deaths();
    std::lock_guard lock(log.mutex);
    NoteDied(sd, mostDerived);
}

namespace {

struct Registry
{
    std::mutex mutex;
    // The transparent comparator lets OpenModule search with a string_view. Being a map, it also
    // makes modules open in name order, whatever order they registered in.
    std::map<std::string, Opener, std::less<>> openers;
    std::set<void*> allocUds; // of live states
};

Registry& Modules()
{
    static Registry r;
    return r;
}

// Carries the opener through lua_cpcall, which passes a single pointer. It lives on RunOpener's
// stack for the length of that call.
struct OpenContext
{
    Opener open;
};

int OpenTrampoline(lua_State* L)
{
    auto* ctx = static_cast<OpenContext*>(lua_touserdata(L, 1));
    // The context is read first, then its slot is cleared so the opener starts with an empty
    // stack.
    lua_settop(L, 0);
    return Guarded(L, Data(L), nullptr, [&] {
        ctx->open(L);
        return 0;
    });
}

// Runs an opener in protected mode, so a Lua error raised while binding becomes a C++ Error naming
// the module rather than a panic.
void RunOpener(lua_State* L, const std::string& name, Opener open)
{
    OpenContext ctx{open};
    if (lua_cpcall(L, OpenTrampoline, &ctx) != 0)
    {
        // lua_tostring gives null for error values that are neither strings nor numbers, hence the
        // fallback text.
        std::string msg = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
        lua_pop(L, 1);
        throw Error("opening bindings '" + name + "': " + msg);
    }
}

} // namespace

lua_CFunction IndexStubFunction()
{
    return IndexStub;
}

// Leaves the class's metatable on the stack, making it on first request. Later calls push the same
// table, so its identity can stand for the class in receiver checks.
void PushProxyMetatable(lua_State* L, StateData* sd, const TypeInfo& type)
{
    ClassSlot& slot = sd->Slot(type);
    if (slot.proxyMt != LUA_NOREF)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, slot.proxyMt);
        return;
    }
    lua_createtable(L, 1, 5);
    const int mt = lua_gettop(L);
    lua_pushlightuserdata(L, sd); // the mark ToHolder looks for
    lua_rawseti(L, mt, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, sd->proxyFns);
    // Lua reads metamethods raw from the metatable, so the shared functions have to be copied in.
    // Inheriting them from a common table would not work.
    CopyInto(L, mt + 1, mt);
    lua_pop(L, 1);
    SetIndexStub(L, sd, type, mt);
    lua_pushvalue(L, mt);
    ClassSlot& made = sd->Slot(type);
    made.proxyMt = luaL_ref(L, LUA_REGISTRYINDEX);
    // Changed needs the type again to rebuild this class's stub.
    made.info = &type;
}

// Call after each change to members that get flattened. Raising the version outdates every
// flattened table at once, and classes whose VM lookup is installed get their stub back. While
// nothing has been used yet, registering 40 methods costs 40 increments and no rebuild.
void StateData::Changed(lua_State* Ls)
{
    ++version;
    if (builtIndexes.empty())
        return;
    std::vector<int> ids;
    ids.swap(builtIndexes);
    for (int id : ids)
    {
        ClassSlot& slot = classes[size_t(id)];
        slot.indexBuilt = false;
        // The ref is valid because an id enters the list only from IndexStub, which runs from a
        // metatable that PushProxyMetatable made.
        lua_rawgeti(Ls, LUA_REGISTRYINDEX, slot.proxyMt);
        SetIndexStub(Ls, this, *slot.info, lua_gettop(Ls));
        lua_pop(Ls, 1);
    }
}

// Leaves the table at the dotted path on the stack, creating what is missing. For "Native.Foo" the
// first round takes "Native" and sets start to 7, and the second takes "Foo", finds no dot and
// stops. Access is raw, so a class table on the way does not run its metamethods. A value on the
// path that is not a table is replaced.
void PushPath(lua_State* L, std::string_view path)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (start <= path.size())
    {
        size_t dot = path.find('.', start);
        std::string_view part = path.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        if (lua_type(L, -1) != LUA_TTABLE)
        {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        // Drops the parent, so exactly one table is on the stack between rounds.
        lua_remove(L, -2);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
}

void DefineEnum(lua_State* L, std::string_view path, const EnumTable& table)
{
    PushPath(L, path);
    for (auto& [name, value] : table.values)
    {
        lua_pushnumber(L, lua_Number(value));
        lua_setfield(L, -2, name.c_str());
    }
    lua_pop(L, 1);
}

// Opens a class for registration in this state. A second builder for the same type finds the class
// table already made and adds to it.
ClassBuilder::ClassBuilder(lua_State* L, std::string_view path, TypeInfo& type)
    : m_L(L), m_sd(Data(L)), m_type(&type)
{
    auto dot = path.rfind('.');
    // The script name is the last segment: "Native.Foo" gives "Foo".
    type.name = std::string(dot == std::string_view::npos ? path : path.substr(dot + 1));
    ClassSlot& slot = m_sd->Slot(type);
    slot.registered = true;
    slot.path = std::string(path);
    if (slot.classTable == LUA_NOREF)
    {
        PushPath(L, path); // [-1] class table
        lua_newtable(L);   // [-1] its metatable
        const std::pair<const char*, lua_CFunction> fns[] = {{"__index", ClassIndex},
            {"__newindex", ClassNewIndex}, {"__call", ClassCall}, {"__tostring", ClassToString},
            {"__pairs", ClassPairs}};
        for (auto& [name, fn] : fns)
        {
            lua_pushlightuserdata(L, m_sd);
            lua_pushlightuserdata(L, m_type);
            lua_pushcclosure(L, fn, 2);
            lua_setfield(L, -2, name);
        }
        lua_setmetatable(L, -2);
        // Keyed by address, which stays unique because the registry ref taken below keeps the
        // table alive. ClassAt reads both maps.
        m_sd->classTables[lua_topointer(L, -1)] = m_type;
        m_sd->classByName[m_type->name] = m_type;
        m_sd->Slot(type).classTable = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    m_sd->Changed(m_L);
}

// Class tables answer assignments through __newindex, so their own fields are set raw.
void RawSetField(lua_State* L, int idx, const char* name)
{
    // Made absolute before the name is pushed: with the value on top at 5, an idx of -2 is slot 4.
    const int t = idx < 0 ? lua_gettop(L) + idx + 1 : idx; // the value is on top
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, t);
}

// Tables are made on demand, so LUA_NOREF means the class has no member of that sort and lookups
// can skip it.
static void EnsureTable(lua_State* L, int& ref)
{
    if (ref != LUA_NOREF)
        return;
    lua_newtable(L);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

void ClassBuilder::Changed()
{
    m_sd->Changed(m_L);
}

void ClassBuilder::PushClassTable()
{
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_sd->Slot(*m_type).classTable);
}

void ClassBuilder::AddMethod(const char* name, std::unique_ptr<Callable> c)
{
    ClassSlot& slot = m_sd->Slot(*m_type);
    auto it = slot.methodByName.find(name);
    if (it != slot.methodByName.end())
    {
        // The closure already in the tables refers to this same Member, so a new overload shows up
        // without a rebuild and no Changed call is needed.
        it->second->overloads.push_back(std::move(c));
        return;
    }
    Member* m = NewMember(m_sd, m_type->name + "." + name, MemberKind::Method);
    m->overloads.push_back(std::move(c));
    slot.methodByName.emplace(name, m);
    EnsureTable(m_L, slot.methods);
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, slot.methods);
    // Passing the type makes the closure check its receiver. AddStatic leaves it out, as statics
    // have none.
    PushMember(m_L, m, m_type);
    lua_setfield(m_L, -2, name);
    lua_pop(m_L, 1);
    m_sd->Changed(m_L);
}

void ClassBuilder::AddStatic(const char* name, std::unique_ptr<Callable> c)
{
    ClassSlot& slot = m_sd->Slot(*m_type);
    auto it = slot.staticByName.find(name);
    if (it != slot.staticByName.end())
    {
        it->second->overloads.push_back(std::move(c));
        return;
    }
    Member* m = NewMember(m_sd, m_type->name + "." + name, MemberKind::Static);
    m->overloads.push_back(std::move(c));
    slot.staticByName.emplace(name, m);
    // Statics live in the class table alone and are not flattened, so the version does not have to
    // change.
    PushClassTable();
    PushMember(m_L, m);
    RawSetField(m_L, -2, name);
    lua_pop(m_L, 1);
}

// ClassCall reads the Member from the slot on each call, so there is no Lua table to fill.
void ClassBuilder::AddConstructor(std::unique_ptr<Callable> c)
{
    ClassSlot& slot = m_sd->Slot(*m_type);
    if (!slot.constructor)
        slot.constructor = NewMember(m_sd, m_type->name, MemberKind::Constructor);
    slot.constructor->overloads.push_back(std::move(c));
}

// Getters have no overloads: registering the same name again makes a new Member that takes the
// table entry.
void ClassBuilder::AddGetter(const char* name, std::unique_ptr<Callable> c, bool isStatic)
{
    Member* m = NewMember(
        m_sd, m_type->name + "." + name, isStatic ? MemberKind::Static : MemberKind::Getter);
    m->overloads.push_back(std::move(c));
    ClassSlot& slot = m_sd->Slot(*m_type);
    int& ref = isStatic ? slot.staticGetters : slot.getters;
    EnsureTable(m_L, ref);
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, ref);
    if (isStatic)
        lua_pushlightuserdata(m_L, m); // read by the class table's __index
    else
        PushMember(m_L, m, m_type); // called by the proxies' __index with the receiver
    lua_setfield(m_L, -2, name);
    lua_pop(m_L, 1);
    m_sd->Changed(m_L);
}

void ClassBuilder::AddSetter(const char* name, std::unique_ptr<Callable> c, bool isStatic)
{
    Member* m = NewMember(m_sd, m_type->name + "." + name, MemberKind::Setter);
    m->overloads.push_back(std::move(c));
    ClassSlot& slot = m_sd->Slot(*m_type);
    int& ref = isStatic ? slot.staticSetters : slot.setters;
    EnsureTable(m_L, ref);
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, ref);
    // Stored as a bare pointer for both kinds, since ProxyNewIndex and ClassNewIndex look for
    // light userdata and invoke the Member themselves.
    lua_pushlightuserdata(m_L, m);
    lua_setfield(m_L, -2, name);
    lua_pop(m_L, 1);
    m_sd->Changed(m_L);
}

namespace {

// A hand-written lua_CFunction member; it still gets the exception guard and the member name.
class RawCallable final : public Callable
{
public:
    explicit RawCallable(lua_CFunction f) : m_f(f) {}
    // The start index is ignored. The function reads its arguments at their own positions, with
    // the receiver of a method at 1.
    int Call(lua_State* L, int) override { return m_f(L); }
    // Accepts any arguments, so the checking is left to the wrapped function.
    bool Match(lua_State*, int, int) const override { return true; }

private:
    lua_CFunction m_f;
};

} // namespace

void ClassBuilder::AddRaw(const char* name, lua_CFunction f, bool isStatic)
{
    if (isStatic)
        AddStatic(name, std::make_unique<RawCallable>(f));
    else
        AddMethod(name, std::make_unique<RawCallable>(f));
}

void ClassBuilder::AddEnumTable(const char* name, const EnumTable& table)
{
    PushClassTable();
    // A new table each time, so a repeated name replaces the earlier enum, whereas DefineEnum adds
    // to the table it finds.
    lua_newtable(m_L);
    for (auto& [n, v] : table.values)
    {
        lua_pushnumber(m_L, lua_Number(v));
        lua_setfield(m_L, -2, n.c_str());
    }
    RawSetField(m_L, -2, name);
    lua_pop(m_L, 1);
}

void PushValueTable(
    lua_State* L, ValueKind kind, const char* const* names, const float* values, int n)
{
    StateData* sd = Data(L);
    lua_createtable(L, 0, n);
    for (int i = 0; i < n; ++i)
    {
        lua_pushnumber(L, values[i]);
        lua_setfield(L, -2, names[i]);
    }
    // The metatable is set after the fields, so it cannot intercept the writes above.
    lua_rawgeti(L, LUA_REGISTRYINDEX, sd->valueMts[kind]);
    lua_setmetatable(L, -2);
}

// Reads n named numbers into out. A nil field leaves out[i] as it was, so the caller fills in
// defaults first. Numeric strings are refused, because the type is tested before any conversion.
void ReadValueTable(
    lua_State* L, int idx, const char* expected, const char* const* names, float* out, int n)
{
    if (lua_type(L, idx) != LUA_TTABLE)
        TypeError(L, idx, expected);
    for (int i = 0; i < n; ++i)
    {
        lua_pushstring(L, names[i]);
        // The pushed name shifts relative indices by one: a table at -1 is now at -2.
        lua_rawget(L, idx < 0 ? idx - 1 : idx);
        const int t = lua_type(L, -1);
        if (t == LUA_TNUMBER)
            out[i] = float(lua_tonumber(L, -1));
        // Popped before the throw, so the stack is level on the error path as well.
        lua_pop(L, 1);
        if (t != LUA_TNUMBER && t != LUA_TNIL)
            throw ArgError(
                idx, std::string(expected) + " field '" + names[i] + "' must be a number");
    }
}

} // namespace detail

// Accepts a class table or the class's short name, so "Foo" for the path "Native.Foo". Anything
// else, or an unknown name, gives null.
const ClassInfo* ClassAt(lua_State* L, int idx)
{
    detail::StateData* sd = detail::Data(L);
    if (lua_type(L, idx) == LUA_TTABLE)
    {
        auto it = sd->classTables.find(lua_topointer(L, idx));
        return it == sd->classTables.end() ? nullptr : it->second;
    }
    if (lua_type(L, idx) == LUA_TSTRING)
    {
        auto it = sd->classByName.find(lua_tostring(L, idx));
        return it == sd->classByName.end() ? nullptr : it->second;
    }
    return nullptr;
}

bool IsSubclass(const ClassInfo* type, const ClassInfo* base)
{
    return type && base && detail::IsA(type, base);
}

// Lists static methods, methods and constructors of the registered classes, one entry per member
// with its overloads. Properties are not included.
std::vector<Signature> Signatures(lua_State* L)
{
    detail::StateData* sd = detail::Data(L);
    std::vector<Signature> out;
    auto add = [&](const std::string& path, const std::string& name, const char* kind,
                   const detail::Member* m) {
        Signature s{path, name, kind, {}};
        for (auto& o : m->overloads)
        {
            std::vector<ParamInfo> params;
            if (o->Describe(params))
                s.overloads.emplace_back(std::move(params));
            else
                s.overloads.emplace_back(std::nullopt);
        }
        out.push_back(std::move(s));
    };
    for (const detail::ClassSlot& slot : sd->classes)
    {
        if (!slot.registered)
            continue;
        // With no dot in the path, rfind gives npos and adding 1 wraps to 0, so the whole path is
        // the name.
        const std::string cls = slot.path.substr(slot.path.rfind('.') + 1);
        for (auto& [name, m] : slot.staticByName)
            add(slot.path, name, "static", m);
        for (auto& [name, m] : slot.methodByName)
            add(slot.path, name, "method", m);
        if (slot.constructor)
            add(slot.path, cls, "constructor", slot.constructor);
    }
    // Sorted so the result does not depend on registration order. The kind settles ties when a
    // static and a method share a name.
    std::sort(out.begin(), out.end(), [](const Signature& a, const Signature& b) {
        return std::tie(a.path, a.name, a.kind) < std::tie(b.path, b.name, b.kind);
    });
    return out;
}

namespace detail {
namespace {

// Pushes an array of {path, name, kind, overloads}, where each overload is {params = ...}. An
// overload that cannot describe itself has params = false, while one that takes no arguments has
// an empty table, so scripts can tell them apart.
int PushSignatures(lua_State* L)
{
    const std::vector<Signature> list = Signatures(L);
    lua_createtable(L, int(list.size()), 0);
    int i = 0;
    for (const Signature& s : list)
    {
        lua_createtable(L, 0, 4);
        lua_pushlstring(L, s.path.data(), s.path.size());
        lua_setfield(L, -2, "path");
        lua_pushlstring(L, s.name.data(), s.name.size());
        lua_setfield(L, -2, "name");
        lua_pushstring(L, s.kind.c_str());
        lua_setfield(L, -2, "kind");
        lua_createtable(L, int(s.overloads.size()), 0);
        int k = 0;
        for (const auto& o : s.overloads)
        {
            lua_createtable(L, 0, 1);
            if (!o)
                lua_pushboolean(L, 0);
            else
            {
                lua_createtable(L, int(o->size()), 0);
                int j = 0;
                for (const ParamInfo& p : *o)
                {
                    lua_createtable(L, 0, 2);
                    lua_pushstring(L, p.type.c_str());
                    lua_setfield(L, -2, "type");
                    lua_pushboolean(L, p.nilOk);
                    lua_setfield(L, -2, "nilOk");
                    lua_rawseti(L, -2, ++j);
                }
            }
            lua_setfield(L, -2, "params");
            lua_rawseti(L, -2, ++k);
        }
        lua_setfield(L, -2, "overloads");
        lua_rawseti(L, -2, ++i);
    }
    return 1;
}

// Guarded because building the C++ vectors can throw, and a C++ exception must not pass through
// Lua's C frames.
int SignaturesFn(lua_State* L)
{
    return Guarded(L, Data(L), nullptr, [&] { return PushSignatures(L); });
}

} // namespace
} // namespace detail

// ---- modules -----------------------------------------------------------------------------

void RegisterModule(std::string name, Opener open)
{
    auto& r = detail::Modules();
    std::lock_guard lock(r.mutex);
    // A second registration under the same name replaces the first. States that are already open
    // are not affected.
    r.openers[std::move(name)] = open;
}

std::vector<std::string> RegisteredModules()
{
    auto& r = detail::Modules();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (auto& [name, fn] : r.openers)
        out.push_back(name);
    return out;
}

// Opens each registered module and returns how many there were. The first failure throws, leaving
// the modules after it unopened.
int OpenModules(lua_State* L)
{
    std::vector<std::pair<std::string, Opener>> list;
    {
        auto& r = detail::Modules();
        std::lock_guard lock(r.mutex);
        // Copied so that the openers run without the lock. One that registers or opens another
        // module would otherwise deadlock.
        list.assign(r.openers.begin(), r.openers.end());
    }
    for (auto& [name, open] : list)
        detail::RunOpener(L, name, open);
    return int(list.size());
}

bool OpenModule(lua_State* L, std::string_view name)
{
    Opener open = nullptr;
    {
        auto& r = detail::Modules();
        std::lock_guard lock(r.mutex);
        auto it = r.openers.find(name);
        if (it == r.openers.end())
            return false;
        open = it->second;
    }
    detail::RunOpener(L, std::string(name), open);
    return true;
}

// ---- State -------------------------------------------------------------------------------

State::State(Options options)
{
    m_L = luaL_newstate();
    if (!m_L)
        throw std::bad_alloc();
    auto* sd = new detail::StateData();
    m_sd = sd;
    sd->owner = this;
    sd->L = m_L;
    // Shared with handles that may outlive the state. Close clears its pointer, which is how they
    // learn that the state is gone.
    sd->anchor = std::make_shared<detail::Anchor>();
    sd->anchor->sd = sd;
    {
        void* ud = nullptr;
        lua_getallocf(m_L, &ud);
        auto& r = detail::Modules();
        std::lock_guard lock(r.mutex);
        // Without a distinct allocator block per state, Data() always takes the registry path.
        if (ud && r.allocUds.insert(ud).second)
            sd->allocUd = ud;
    }
    lua_State* L = m_L;
    // The registry is common to all coroutines of a state, so the StateData can be found from any
    // of their lua_State pointers.
    lua_pushlightuserdata(L, detail::RegistryKey());
    lua_pushlightuserdata(L, sd);
    lua_rawset(L, LUA_REGISTRYINDEX);

    luaL_openlibs(L);
    // pairs honours __pairs (as Lua 5.2 does), so that pairs over a class table lists its members.
    lua_getglobal(L, "pairs");
    lua_pushcclosure(L, detail::PairsEntry, 1);
    lua_setglobal(L, "pairs");

    // require: package.preload, then our loaders; nothing from the file system.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    // Loader 1 is the package.preload searcher and stays. Clearing from the end keeps the rest of
    // the array free of holes, and AddLoader then appends from slot 2.
    for (int i = int(lua_objlen(L, -1)); i >= 2; --i)
    {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pop(L, 1);
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pop(L, 1);

    lua_newtable(L); // what every proxy metatable shares
    const std::pair<const char*, lua_CFunction> fns[] = {{"__newindex", detail::ProxyNewIndex},
        {"__gc", detail::ProxyGc}, {"__tostring", detail::ProxyToString}};
    for (auto& [name, fn] : fns)
    {
        lua_pushlightuserdata(L, sd);
        lua_pushcclosure(L, fn, 1);
        lua_setfield(L, -2, name);
    }
    sd->proxyFns = luaL_ref(L, LUA_REGISTRYINDEX);
    if (luaL_loadbuffer(L, detail::kIndexLua, sizeof(detail::kIndexLua) - 1, "=index"))
        throw Error(lua_tostring(L, -1));
    lua_getglobal(L, "type");
    lua_getglobal(L, "next");
    lua_call(L, 2, 1);
    sd->indexFactory = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_newtable(L); // identity cache: weak values, so proxies still die when unused
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    sd->cache = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, sd);
    lua_pushcclosure(L, detail::TracebackHandler, 1);
    sd->traceback = luaL_ref(L, LUA_REGISTRYINDEX);
    // The ref number is dropped on purpose of never releasing it: the registry keeps the thread
    // alive until lua_close.
    sd->callThread = lua_newthread(L);
    luaL_ref(L, LUA_REGISTRYINDEX);
    // Leaves the traceback handler at index 1 of the new thread's empty stack.
    lua_rawgeti(sd->callThread, LUA_REGISTRYINDEX, sd->traceback);
    // coroutine.running answers on the call thread as it does on the main thread.
    lua_getglobal(L, "coroutine");
    lua_getfield(L, -1, "running"); // [-2] coroutine [-1] running
    {
        // The built-in running is at base, so its n results fill base + 1 to base + n and the
        // table that collects them sits above. With n = 2 the table at base + 3 replaces base + 1
        // and the rest is cut. With n = 0 it is already at base + 1.
        const int base = lua_gettop(L);
        lua_pushvalue(L, -1);
        lua_call(L, 0, LUA_MULTRET);
        const int n = lua_gettop(L) - base;
        lua_createtable(L, n, 1);
        for (int i = 1; i <= n; ++i)
        {
            lua_pushvalue(L, base + i);
            lua_rawseti(L, -2, i);
        }
        lua_pushinteger(L, n);
        lua_setfield(L, -2, "n");
        if (n > 0)
            lua_replace(L, base + 1);
        lua_settop(L, base + 1);
    } // [-3] coroutine [-2] running [-1] main's results
    lua_pushlightuserdata(L, sd->callThread);
    lua_pushcclosure(L, detail::RunningEntry, 3);
    lua_setfield(L, -2, "running");
    lua_pop(L, 1);
    lua_pushcfunction(L, detail::SignaturesFn);
    lua_setfield(L, LUA_REGISTRYINDEX, "lua.signatures");
    lua_pushcfunction(L, detail::ProtectedGetFunction());
    sd->protectedGet = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, detail::ProtectedSetFunction());
    sd->protectedSet = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_newtable(L);
    lua_setglobal(L, "Native");
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "Engine"); // [-1] Engine

    // A constructor that throws gets no destructor call, so failures from here on close the state
    // by hand.
    try
    {
        if (luaL_loadbuffer(L, detail::kValuesLua, sizeof(detail::kValuesLua) - 1, "=Values"))
            throw Error(lua_tostring(L, -1));
        lua_insert(L, -2);
        detail::PCall(sd, L, 1, 6);
        // luaL_ref pops from the top, so counting down puts the chunk's first result into slot 0.
        // That order has to match the ValueKind used as index in PushValueTable.
        for (int i = 5; i >= 0; --i)
            sd->valueMts[i] = luaL_ref(L, LUA_REGISTRYINDEX);
        if (options.openModules)
            OpenModules(L);
    }
    catch (...)
    {
        Close();
        throw;
    }
}

State::~State()
{
    Close();
}

// Touches no Lua state, only the logs under their lock, so the destroying thread need not be the
// one running Lua. The address serves as a key and is not dereferenced. The next Tick does the Lua
// side.
void NoteDeath(const void* mostDerived)
{
    auto& log = detail::Deaths();
    std::lock_guard lock(log.mutex);
    for (detail::StateData* sd : log.states)
        detail::NoteDied(sd, mostDerived);
}

// Opts the state in to the death log, after which Tick can look up just the logged addresses.
// Calling it again does nothing.
void TrackDeaths(lua_State* L)
{
    detail::StateData* sd = detail::Data(L);
    auto& log = detail::Deaths();
    std::lock_guard lock(log.mutex);
    if (sd->trackDeaths)
        return;
    sd->trackDeaths = true;
    sd->walkAll = true; // proxies made before now
    log.states.push_back(sd);
}

// Does nothing when already closed, so the destructor can follow an explicit call. The state
// leaves the death log first, so that no other thread writes to its StateData while it is torn
// down.
void State::Close()
{
    if (!m_L)
        return;
    {
        auto& log = detail::Deaths();
        std::lock_guard lock(log.mutex);
        std::erase(log.states, m_sd);
    }
    // Handles and callables that outlive the state turn inert before anything is freed.
    m_sd->anchor->sd = nullptr;
    m_sd->bridges.clear();
    // Finalizers run in here and still use the StateData, so it is deleted afterwards.
    lua_close(m_L);
    {
        auto& r = detail::Modules();
        std::lock_guard lock(r.mutex);
        // Lets a later state whose allocator block gets the same address claim it.
        if (m_sd->allocUd)
            r.allocUds.erase(m_sd->allocUd);
    }
    delete m_sd;
    m_sd = nullptr;
    m_L = nullptr;
}

// Works from any coroutine of the state and gives null for a lua_State that has no State behind
// it.
State* State::From(lua_State* L)
{
    lua_pushlightuserdata(L, detail::RegistryKey());
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* sd = static_cast<detail::StateData*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return sd ? static_cast<State*>(sd->owner) : nullptr;
}

void State::AddLoader(Loader loader)
{
    lua_State* L = m_L;
    detail::TopGuard guard(L);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    detail::PushCopy(L, std::move(loader));
    lua_pushcclosure(L, detail::LoaderEntry, 1);
    // Appended at the end, so loaders are asked in the order they were added, after
    // package.preload.
    lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
}

void State::Preload(const std::string& name, lua_CFunction opener)
{
    lua_State* L = m_L;
    detail::TopGuard guard(L);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, opener);
    lua_setfield(L, -2, name.c_str());
}

// Compiles a chunk without running it. With a non-nil env the function gets that table as its
// environment, otherwise it sees the globals.
Function State::Load(std::string_view bytes, std::string_view chunkName, const Table* env)
{
    lua_State* L = m_sd->Thread();
    detail::TopGuard guard(L);
    std::string name(chunkName);
    // Without a "@" or "=" in front, Lua would quote the name as source text in messages. So
    // "main.lua" becomes "@main.lua", while "=index" is kept.
    if (name.empty() || (name[0] != '@' && name[0] != '='))
        name.insert(0, "@");
    if (luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str()) != 0)
        throw Error(lua_tostring(L, -1) ? lua_tostring(L, -1) : "load failed");
    if (env && !env->isNil())
    {
        env->push(L);
        lua_setfenv(L, -2);
    }
    return Function(L, -1);
}

std::vector<Ref> State::Run(std::string_view bytes, std::string_view chunkName, const Table* env)
{
    return Load(bytes, chunkName, env).callAll();
}

Table State::Globals() const
{
    lua_pushvalue(m_L, LUA_GLOBALSINDEX);
    Table t(m_L, -1);
    lua_pop(m_L, 1);
    return t;
}

Table State::NewTable() const
{
    return Table::New(m_L);
}

// Does a garbage collection step, then releases the proxies whose objects died. Without death
// tracking it checks every cached proxy, with it usually just the logged ones.
void State::Tick(int gcStepKB)
{
    lua_State* L = m_L;
    detail::TopGuard guard(L);
    lua_gc(L, LUA_GCSTEP, gcStepKB);
    bool all = true;
    {
        auto& log = detail::Deaths();
        std::lock_guard lock(log.mutex);
        if (m_sd->trackDeaths)
        {
            // A full walk is due after the log overflowed, right after tracking began, or while
            // some proxy's type does not report its deaths.
            all = m_sd->walkAll || m_sd->untrackedProxies > 0;
            m_sd->walkAll = false;
            // Taken over under the lock and worked through without it. Releasing a strong
            // reference below may destroy an object that calls NoteDeath, which needs the lock and
            // appends to died, not to the list being read.
            m_sd->tickDied.swap(m_sd->died);
            m_sd->died.clear();
        }
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_sd->cache);
    const int cache = lua_gettop(L);
    // [-2] key [-1] proxy: when its object died, the proxy lets go of it and leaves the cache.
    auto visit = [&] {
        const int key = lua_gettop(L) - 1;
        auto* h = static_cast<detail::Holder*>(lua_touserdata(L, -1));
        // The object is asked again even when its address was logged: that address may already
        // belong to a new, live object, whose proxy must stay. An address with no cached proxy
        // gives nil, so h is null and nothing happens.
        if (h && h->type && !h->dead && h->type->isAlive && !h->type->isAlive(h->ptr))
        {
            // The proxy keeps answering "destroyed"; the object itself may now be freed.
            h->dead = true;
            h->strong.reset();
            if (h->untracked)
            {
                h->untracked = false;
                --m_sd->untrackedProxies;
            }
            ++m_sd->stats.releasedProxies;
            lua_pushvalue(L, key);
            lua_pushnil(L);
            lua_rawset(L, cache); // clearing a visited key is allowed during traversal
        }
        // Removes the proxy and leaves the key, as lua_next expects. The loop over logged
        // addresses pops its key itself.
        lua_pop(L, 1);
    };
    if (all)
    {
        lua_pushnil(L);
        while (lua_next(L, cache))
            visit();
    }
    else
    {
        for (const void* p : m_sd->tickDied)
        {
            lua_pushlightuserdata(L, const_cast<void*>(p));
            lua_pushvalue(L, -1);
            lua_rawget(L, cache);
            visit();
            lua_pop(L, 1);
        }
    }
    m_sd->tickDied.clear();
    ++m_sd->stats.ticks;
}

void State::ClearDelegateBridges()
{
    m_sd->bridges.clear();
}

Stats State::stats() const
{
    return m_sd->stats;
}

size_t State::MemoryBytes() const
{
    // Lua reports whole kilobytes and the remainder separately: 3 and 200 make 3 * 1024 + 200 =
    // 3272 bytes.
    return size_t(lua_gc(m_L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(m_L, LUA_GCCOUNTB, 0));
}

} // namespace lua
