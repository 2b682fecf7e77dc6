// Proxies, members, errors and handles of the binding layer.
//
// Error discipline: binding code may throw C++ exceptions (conversion failures, errors of the
// bound C++ code, lua::Error from nested calls). Guarded catches them, copies the message onto
// the Lua stack, lets the exception object die, and only then raises the Lua error. LuaJIT on
// x86-64 unwinds C++ frames when a Lua error passes through them, so RAII in binding code is
// safe, but an escaping C++ exception would reach the script as a bare "C++ exception". Never
// use catch (...) on the way: it would swallow LuaJIT's own unwinding.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "lua/Stack.h"

namespace lua {

// The base class is initialised before the members, so what() is built from the parameters while
// they are still whole; only then are they moved into m_message and m_traceback. With a traceback,
// what() is the message, a newline and the traceback.
Error::Error(std::string message, std::string traceback)
    : std::runtime_error(traceback.empty() ? message : message + "\n" + traceback),
      m_message(std::move(message)), m_traceback(std::move(traceback))
{
}

namespace detail {

namespace {

// The vector owns the TypeInfos and the map points into it. Each one sits behind a unique_ptr, so
// references handed out stay valid while the vector grows.
struct TypeRegistry
{
    std::mutex mutex;
    std::unordered_map<const std::type_info*, TypeInfo*> byType;
    std::vector<std::unique_ptr<TypeInfo>> all;
};

TypeRegistry& Types()
{
    static TypeRegistry r;
    return r;
}


// Raised for calls on objects the engine destroyed; reported with the member's name.
class DestroyedError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A type can be known to the registry before a class has given it a script name; until then error
// messages fall back on the C++ type name.
std::string NameOf(const TypeInfo& t)
{
    return t.name.empty() ? std::string(t.cpp->name()) : t.name;
}

} // namespace

std::string ClassName(const TypeInfo& type)
{
    return NameOf(type);
}

// Lookup and insertion happen under one lock, so two threads asking for the same type get the same
// TypeInfo. A type already present is returned as it is, and the `isAlive` passed with the later
// call is ignored.
TypeInfo& NewType(const std::type_info& cpp, bool (*isAlive)(const void*))
{
    auto& r = Types();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(&cpp);
    if (it != r.byType.end())
        return *it->second;
    auto t = std::make_unique<TypeInfo>();
    t->cpp = &cpp;
    t->isAlive = isAlive;
    // Ids are positions in `all`: the first type gets 0, the next 1. StateData::Slot relies on
    // this density to index a plain per-state array by id.
    t->id = int(r.all.size());
    TypeInfo* raw = t.get();
    r.all.push_back(std::move(t));
    r.byType.emplace(&cpp, raw);
    return *raw;
}

const TypeInfo* FindType(const std::type_info& cpp)
{
    auto& r = Types();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(&cpp);
    if (it != r.byType.end())
        return it->second;
    // type_info objects may be duplicated across shared objects; names are unique.
    for (auto& t : r.all)
        if (*t->cpp == cpp)
            return t.get();
    return nullptr;
}

// Walks up the parent chain and, at each level, searches the interfaces recursively, so an
// interface of a base class counts as well. A type is its own base here; a null `type` gives
// false.
bool IsA(const TypeInfo* type, const TypeInfo* base)
{
    for (; type; type = type->parent)
    {
        if (type == base)
            return true;
        for (auto& i : type->interfaces)
            if (IsA(i.type, base))
                return true;
    }
    return false;
}

// Follows the same paths as IsA but adjusts the pointer at each step, since under multiple
// inheritance a base subobject can lie at another address than the whole object. The result is
// meant for use as `to`; null means the types are unrelated.
void* CastTo(const TypeInfo* from, void* p, const TypeInfo* to)
{
    for (; from; from = from->parent)
    {
        if (from == to)
            return p;
        for (auto& i : from->interfaces)
            if (void* q = CastTo(i.type, i.cast(p), to))
                return q;
        p = from->toParent ? from->toParent(p) : p;
    }
    return nullptr;
}

// Follows parents and not interfaces. PushObject compares roots to tell whether a cached proxy and
// a new object at the same address can be one and the same object.
static const TypeInfo* RootOf(const TypeInfo* t)
{
    while (t->parent)
        t = t->parent;
    return t;
}

// Ids are shared by the whole process while slots belong to one state, so a state grows its list
// on demand: asking for id 7 with 3 slots present resizes to 8.
ClassSlot& StateData::Slot(const TypeInfo& type)
{
    if (size_t(type.id) >= classes.size())
        classes.resize(size_t(type.id) + 1);
    return classes[size_t(type.id)];
}

// Its value is unused; the address serves as a key in the Lua registry that no other code can
// produce by accident.
static int g_registryKey;

StateData* Data(lua_State* L)
{
    // Inside a binding call on this very thread (the common case): no lookup at all.
    StateData* current = CallScope::Current();
    if (current && current->current == L)
        return current;
    void* ud = nullptr;
    // The allocator's user data is the same for all coroutines of a state, so this recognises a
    // coroutine of the current state without a registry lookup. A null value identifies nothing,
    // which is why `ud` is tested too.
    lua_getallocf(L, &ud);
    if (current && ud && current->allocUd == ud)
        return current;
    lua_pushlightuserdata(L, &g_registryKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* sd = static_cast<StateData*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!sd)
        throw std::logic_error("Lua state without the binding layer");
    return sd;
}

void* RegistryKey()
{
    return &g_registryKey;
}

// ---- errors ------------------------------------------------------------------------------

const char* TypeNameAt(lua_State* L, int idx)
{
    if (lua_type(L, idx) == LUA_TUSERDATA)
        if (Holder* h = ToHolder(L, idx); h && h->type)
            return h->type->name.empty() ? h->type->cpp->name() : h->type->name.c_str();
    if (lua_type(L, idx) == LUA_TNONE)
        return "no value";
    return luaL_typename(L, idx);
}

// Throws instead of raising in Lua, so it may be used wherever a C++ exception can still reach
// Guarded. `idx` is kept as the raw stack index; RaiseFailure turns it into the argument number
// the script's author sees.
void TypeError(lua_State* L, int idx, const char* expected)
{
    throw ArgError(idx, std::string(expected) + " expected, got " + TypeNameAt(L, idx));
}

// A value that is not a string, a number included, gets the plain type error. Only an unknown name
// gets the list of accepted names.
void EnumError(lua_State* L, int idx, const EnumTable& table)
{
    const std::string name = table.name.empty() ? "enum" : table.name;
    if (lua_type(L, idx) != LUA_TSTRING)
        TypeError(L, idx, name.c_str());
    std::string names;
    for (auto& [n, v] : table.values)
        names += (names.empty() ? "" : ", ") + n;
    throw ArgError(idx,
        "invalid " + name + " '" + lua_tostring(L, idx) + "' (expected one of: " + names + ")");
}

// Getters run from the proxies' Lua __index ("=index"): the position of an error is the
// script's line that read the property, one level further up.
static int WhereLevel(lua_State* L, const Member* m)
{
    if (!m || m->kind != MemberKind::Getter)
        return 1;
    lua_Debug ar;
    if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "Sf", &ar))
        return 1;
    const bool viaIndex =
        std::strcmp(ar.source, "=index") == 0 || lua_tocfunction(L, -1) == IndexStubFunction();
    lua_pop(L, 1);
    return viaIndex ? 2 : 1;
}

// lua_error does not return, so the return statement only suits callers that write `return
// RaiseAt(...)`. The position and the formatted text are two stack values, joined by the concat.
static int RaiseAt(lua_State* L, int level, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    luaL_where(L, level);
    lua_pushvfstring(L, fmt, args);
    va_end(args);
    lua_concat(L, 2);
    return lua_error(L);
}

// Kind 1 is an argument error at stack position `index`, kind 2 an error the script raised itself,
// and other kinds are general failures. The message stays on the stack below whatever is pushed
// here, which keeps `msg` valid until the new error text has been built.
int RaiseFailure(lua_State* L, const Member* m, int kind, int index)
{
    // [-1] message
    const char* msg = lua_tostring(L, -1);
    const char* name = m ? m->name.c_str() : "?";
    if (kind == 2)
        return lua_error(L); // a script's own error: keep it as it is
    const int level = WhereLevel(L, m);
    if (kind == 1)
    {
        const MemberKind mk = m ? m->kind : MemberKind::Static;
        if (mk == MemberKind::Setter && index >= 2)
            return RaiseAt(L, level, "bad value for '%s' (%s)", name, msg);
        int pos = index;
        // The receiver takes stack index 1, so for a method the value at index 2 is reported as
        // argument #1, and index 1 becomes 0, a bad self. Constructors are shifted the same way
        // but keep the argument wording even at position 0.
        if (mk == MemberKind::Method || mk == MemberKind::Getter || mk == MemberKind::Setter ||
            mk == MemberKind::Constructor)
            pos = index - 1;
        if (pos <= 0 && mk != MemberKind::Static && mk != MemberKind::Constructor)
            return RaiseAt(L, level, "bad self for '%s' (%s)", name, msg);
        return RaiseAt(L, level, "bad argument #%d to '%s' (%s)", pos, name, msg);
    }
    if (!m)
        return RaiseAt(L, level, "%s", msg);
    // C++ messages often start with their function's name already: name it once.
    std::string_view text = msg ? msg : "";
    std::string_view full = m->name;
    // For the name "Engine.GameObject.Find" the member part is "Find", so the text "Find: no
    // match" loses its prefix and is reported as "Engine.GameObject.Find: no match". Without a
    // dot, rfind gives npos, npos + 1 wraps to 0 and the whole name is used.
    std::string_view member = full.substr(full.rfind('.') + 1);
    for (std::string_view prefix : {full, member})
        if (text.size() > prefix.size() + 1 && text.substr(0, prefix.size()) == prefix &&
            text.substr(prefix.size(), 2) == ": ")
        {
            text.remove_prefix(prefix.size() + 2);
            break;
        }
    luaL_where(L, level);
    lua_pushfstring(L, "%s: ", name);
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 3);
    return lua_error(L);
}

// ---- members -----------------------------------------------------------------------------

int Member::Invoke(lua_State* L, int first)
{
    // A single overload is called without a Match, so a wrong argument fails in its own conversion
    // and the error names that argument. With several, the first that matches wins, which makes
    // registration order significant.
    if (overloads.size() == 1)
        return overloads[0]->Call(L, first);
    const int top = lua_gettop(L);
    for (auto& o : overloads)
        if (o->Match(L, first, top))
            return o->Call(L, first);
    std::string types;
    // For methods the list starts after the receiver, so the error shows just the arguments the
    // script wrote between the parentheses.
    for (int i = kind == MemberKind::Method ? first + 1 : first; i <= top; ++i)
        types += std::string(types.empty() ? "" : ", ") + TypeNameAt(L, i);
    throw std::runtime_error("no overload takes (" + types + ")");
}

int MemberEntry(lua_State* L)
{
    auto* m = static_cast<Member*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Guarded(L, m->sd, m, [&] { return m->Invoke(L, 1); });
}

Member* NewMember(StateData* sd, std::string name, MemberKind kind)
{
    auto m = std::make_unique<Member>();
    m->sd = sd;
    m->name = std::move(name);
    m->kind = kind;
    sd->members.push_back(std::move(m));
    return sd->members.back().get();
}

// Both upvalues are set whichever function is chosen: the member at 1, the proxy metatable or nil
// at 2. MemberEntry reads the first. A sole overload may offer its own entry function through
// Direct(), which then replaces the general path through Invoke.
void PushMember(lua_State* L, Member* m, const TypeInfo* type)
{
    lua_pushlightuserdata(L, m);
    if (type)
        PushProxyMetatable(L, m->sd, *type);
    else
        lua_pushnil(L);
    lua_CFunction direct = m->overloads.size() == 1 ? m->overloads[0]->Direct() : nullptr;
    lua_pushcclosure(L, direct ? direct : MemberEntry, 2);
}

// Unlike NewMember, which leaves ownership with the state data, this ties the member's life to the
// closure: upvalue 2 is the box that owns it, upvalue 1 the plain pointer that MemberEntry reads.
void PushOwnedMember(lua_State* L, std::unique_ptr<Member> m)
{
    m->sd = Data(L);
    Member* raw = m.get();
    PushCopy(L, std::move(m)); // [-1] box owning the member
    lua_pushlightuserdata(L, raw);
    lua_insert(L, -2);
    lua_pushcclosure(L, MemberEntry, 2);
}

// ---- proxies -----------------------------------------------------------------------------

Holder* ToHolder(lua_State* L, int idx)
{
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx))
        return nullptr;
    // Every proxy metatable carries its state's data at [1].
    lua_rawgeti(L, -1, 1);
    const void* mark = lua_touserdata(L, -1);
    lua_pop(L, 2);
    if (!mark || mark != Data(L))
        return nullptr;
    auto* h = static_cast<Holder*>(lua_touserdata(L, idx));
    return h->type ? h : nullptr;
}

static Holder* NewHolder(
    lua_State* L, StateData* sd, const TypeInfo& type, size_t extra, size_t align, void** room)
{
    // The object follows the Holder in the same userdata block. Lua's memory may be aligned to
    // just 8 bytes, so larger alignments get `align` spare bytes and the address is rounded again
    // below. With a head of 64, align 16 and a block at 0x1008, 0x1048 becomes 0x1050.
    const size_t head = (sizeof(Holder) + align - 1) / align * align;
    void* mem = lua_newuserdata(L, head + extra + (align > 8 ? align : 0));
    auto* h = new (mem) Holder();
    if (room)
    {
        auto addr = reinterpret_cast<uintptr_t>(mem) + head;
        addr = (addr + align - 1) / align * align;
        *room = reinterpret_cast<void*>(addr);
    }
    ++sd->stats.proxies;
    PushProxyMetatable(L, sd, type);
    lua_setmetatable(L, -2);
    return h;
}

// Setting the same parent again is a no-op, so registering a class in several states does not list
// it twice among the parent's children, which ResolveIn walks.
void SetParent(
    TypeInfo& type, TypeInfo& parent, void* (*toParent)(void*), void* (*fromParent)(void*))
{
    auto& r = Types();
    std::lock_guard lock(r.mutex);
    if (type.parent == &parent)
        return;
    type.parent = &parent;
    type.toParent = toParent;
    type.fromParent = fromParent;
    parent.children.push_back(&type);
}

void AddInterface(TypeInfo& type, TypeInfo& iface, void* (*cast)(void*))
{
    auto& r = Types();
    std::lock_guard lock(r.mutex);
    for (auto& i : type.interfaces)
        if (i.type == &iface)
            return;
    type.interfaces.push_back({&iface, cast});
}

static const TypeInfo* FindTypeCached(StateData* sd, const std::type_info& dynamic)
{
    auto it = sd->typeCache.find(&dynamic);
    if (it != sd->typeCache.end())
        return it->second;
    const TypeInfo* t = FindType(dynamic);
    if (t) // misses are not kept: the type may be registered later
        sd->typeCache.emplace(&dynamic, t);
    return t;
}

static const TypeInfo* ResolveIn(StateData* sd, const TypeInfo& st, void* p,
    const void* mostDerived, const std::type_info& dynamic, void** out)
{
    *out = p;
    if (dynamic == *st.cpp)
        return &st;
    // The exact dynamic type is registered, so the address of the complete object is the right
    // pointer for it. The IsA test guards against a type registered without a link to `st`, whose
    // members would otherwise not include those of the static type.
    if (const TypeInfo* t = sd ? FindTypeCached(sd, dynamic) : FindType(dynamic);
        t && IsA(t, &st))
    {
        *out = const_cast<void*>(mostDerived);
        return t;
    }
    // An unregistered subclass: walk down through checked casts.
    const TypeInfo* cur = &st;
    // Each round tries the children of the current type and descends into the first whose checked
    // cast succeeds. If A is the static type, B its registered child and the object an
    // unregistered subclass of B, the walk ends at B with `*out` pointing to the B part. Children
    // without a downcast are skipped.
    for (bool deeper = true; deeper;)
    {
        deeper = false;
        for (const TypeInfo* child : cur->children)
        {
            if (!child->fromParent)
                continue;
            if (void* q = child->fromParent(*out))
            {
                cur = child;
                *out = q;
                deeper = true;
                break;
            }
        }
    }
    return cur;
}

// The most derived registered class of an object known as `st`.
const TypeInfo* Resolve(
    const TypeInfo& st, void* p, const void* mostDerived, const std::type_info& dynamic, void** out)
{
    return ResolveIn(nullptr, st, p, mostDerived, dynamic, out);
}

// Gives one proxy per object, keyed by the address of the complete object, so pushing it through
// different base pointers finds the same proxy. Leaves exactly one value on the stack.
void PushObject(lua_State* L, const TypeInfo& staticType, void* p, const void* mostDerived,
    const std::type_info& dynamic, MakeStrong makeStrong, const void* src)
{
    StateData* sd = Data(L);
    void* ptr = nullptr;
    const TypeInfo* type = ResolveIn(sd, staticType, p, mostDerived, dynamic, &ptr);
    lua_checkstack(L, 4);
    lua_rawgeti(L, LUA_REGISTRYINDEX, sd->cache);
    lua_pushlightuserdata(L, const_cast<void*>(mostDerived));
    lua_rawget(L, -2); // [-2] cache [-1] proxy or nil
    if (auto* h = static_cast<Holder*>(lua_touserdata(L, -1))) // the cache holds only proxies
    {
        // An address alone does not prove identity, since memory is reused and different objects
        // can share a starting address. A dead proxy or one from an unrelated hierarchy is
        // therefore passed over, and the new proxy takes its cache entry.
        if (h->type && !h->dead && RootOf(h->type) == RootOf(type))
        {
            // The object may first have been pushed when less was known of its class. The existing
            // proxy is then refined in place, type, pointer and metatable together, so references
            // the script already holds gain the derived members.
            if (type != h->type && IsA(type, h->type))
            {
                h->type = type;
                h->ptr = ptr;
                PushProxyMetatable(L, sd, *type);
                lua_setmetatable(L, -2);
            }
            // A proxy that only borrowed its object starts to share ownership once a push can
            // supply a strong pointer. The reverse does not happen: a later borrowed push leaves a
            // shared proxy shared.
            if (h->owner == Owner::Borrowed && makeStrong)
            {
                if (auto strong = makeStrong(src, p))
                {
                    h->strong = std::move(strong);
                    h->owner = Owner::Shared;
                }
            }
            lua_remove(L, -2);
            return;
        }
    }
    lua_pop(L, 1); // [-1] cache
    std::shared_ptr<void> strong = makeStrong ? makeStrong(src, p) : nullptr;
    Holder* h = NewHolder(L, sd, *type, 0, alignof(Holder), nullptr);
    h->type = type;
    h->ptr = ptr;
    h->owner = strong ? Owner::Shared : Owner::Borrowed;
    h->strong = std::move(strong);
    h->cached = true;
    if (type->isAlive && !type->reportsDeaths)
    {
        h->untracked = true;
        ++sd->untrackedProxies;
    }
    else if (sd->trackDeaths && type->isAlive && !type->isAlive(ptr))
        NoteDeadOnPush(sd, mostDerived);
    lua_pushlightuserdata(L, const_cast<void*>(mostDerived));
    lua_pushvalue(L, -2);
    lua_rawset(L, -4); // cache[address] = proxy
    lua_remove(L, -2);
}

// Runs no constructor: the caller must build the object in the returned room. These proxies are
// not entered in the address cache, because the object lives inside the proxy's own memory.
void* NewValue(lua_State* L, const TypeInfo& type, size_t size, size_t align, Holder** holder)
{
    StateData* sd = Data(L);
    void* room = nullptr;
    Holder* h =
        NewHolder(L, sd, type, size, align < alignof(Holder) ? alignof(Holder) : align, &room);
    h->type = &type;
    h->ptr = room;
    h->owner = Owner::Value;
    *holder = h;
    return room;
}

void* CheckObject(lua_State* L, int idx, const TypeInfo& want, Want mode, Holder** holder)
{
    const int t = lua_type(L, idx);
    // LUA_TNONE is -1 and LUA_TNIL 0, so this covers both a missing argument and an explicit nil.
    // In Ptr mode both become a null pointer and `holder` is left untouched.
    if (t <= LUA_TNIL)
    {
        if (mode == Want::Ptr)
            return nullptr;
        TypeError(L, idx, NameOf(want).c_str());
    }
    Holder* h = ToHolder(L, idx);
    void* p = h ? CastTo(h->type, h->ptr, &want) : nullptr;
    if (!p)
        TypeError(L, idx, NameOf(want).c_str());
    // Checked after the type, so a destroyed object of the wrong class is reported as a type
    // mismatch. In Ptr mode a destroyed object reads as null, like nil.
    if (h->dead)
    {
        if (mode == Want::Ptr)
            return nullptr;
        throw DestroyedError("attempt to use a destroyed " + NameOf(*h->type));
    }
    // Asks the object itself only when it is the receiver of a call. For ordinary arguments the
    // proxy's `dead` mark alone decides.
    if (mode == Want::Self && h->type->isAlive && !h->type->isAlive(h->ptr))
        throw DestroyedError("attempt to use a destroyed " + NameOf(*h->type));
    if (holder)
        *holder = h;
    return p;
}

// Looks at types only. A destroyed object still matches, so overload choice settles on the fitting
// overload and CheckObject then reports the destruction instead of a misleading "no overload".
bool MatchObject(lua_State* L, int idx, const TypeInfo& want, bool nilOk)
{
    if (lua_type(L, idx) <= LUA_TNIL)
        return nilOk;
    Holder* h = ToHolder(L, idx);
    return h && IsA(h->type, &want);
}

// ---- bridges -----------------------------------------------------------------------------

Bridge::~Bridge()
{
    StateData* sd = anchor ? anchor->sd : nullptr;
    if (!sd)
        return;
    luaL_unref(sd->L, LUA_REGISTRYINDEX, ref);
    --sd->stats.bridges;
    auto it = sd->bridges.find(identity);
    // By now this bridge's own weak entry has expired. An entry that still locks belongs to a
    // newer bridge made for the same function and must stay.
    if (it != sd->bridges.end() && it->second.expired())
        sd->bridges.erase(it);
}

// The map holds weak pointers, so it doesn't prolong a bridge's life, yet all callables made from
// one function share a bridge while any of them lives. The registry reference keeps the function
// from being collected, which keeps its address usable as the identity.
std::shared_ptr<Bridge> BridgeFor(lua_State* L, int idx)
{
    StateData* sd = Data(L);
    const void* id = lua_topointer(L, idx);
    auto it = sd->bridges.find(id);
    if (it != sd->bridges.end())
        if (auto b = it->second.lock())
            return b;
    auto b = std::make_shared<Bridge>();
    b->anchor = sd->anchor;
    lua_pushvalue(L, idx);
    b->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    b->identity = id;
    ++sd->stats.bridges;
    sd->bridges[id] = b;
    return b;
}

// ---- calls from C++ ----------------------------------------------------------------------

void ThrowBadResult(const ArgError& e, int base)
{
    // Turns a stack index into a result number: with the first result at 5, a failure at index 6
    // is reported as result #2.
    throw Error("bad result #" + std::to_string(e.index() - base + 1) + " (" + e.what() + ")");
}

[[noreturn]] static void ThrowCallError(StateData* sd, lua_State* L, int rc)
{
    std::string message;
    if (rc == LUA_ERRERR)
    {
        // The traceback handler raises nothing of its own: it failed because the Lua stack
        // was full when the script overflowed it, too full to call the handler at all.
        lua_pop(L, 1);
        throw Error("stack overflow", "stack traceback:\n\t(not taken: the Lua stack was full)");
    }
    // Error objects that are neither strings nor numbers are described by their type. The text is
    // copied before the pop, after which Lua may collect the string.
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        message = lua_tostring(L, -1);
    else
        message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    lua_pop(L, 1);
    throw Error(std::move(message), std::move(sd->lastTraceback));
}

namespace {

// Counts one nested call from C++ into Lua; refuses one past the limit (the function and
// its arguments are popped).
struct NativeDepth
{
    int& n;
    NativeDepth(StateData* sd, lua_State* L, int nargs) : n(sd->nativeDepth)
    {
        // The throw comes before the increment. A constructor that throws gets no destructor call,
        // so the count stays balanced without further care.
        if (n >= kMaxNativeDepth)
        {
            lua_pop(L, nargs + 1);
            luaL_traceback(L, L, nullptr, 1);
            std::string trace = lua_tostring(L, -1);
            lua_pop(L, 1);
            throw Error("stack overflow (native re-entry)", std::move(trace));
        }
        ++n;
    }
    ~NativeDepth() { --n; }
    NativeDepth(const NativeDepth&) = delete;
    NativeDepth& operator=(const NativeDepth&) = delete;
};

} // namespace

// Consumes the function and its arguments; on success the results are left, on failure lua::Error
// is thrown with the stack as it was below the function.
void PCall(StateData* sd, lua_State* L, int nargs, int nresults)
{
    NativeDepth depth(sd, L, nargs);
    const int base = lua_gettop(L) - nargs; // the function
    lua_rawgeti(L, LUA_REGISTRYINDEX, sd->traceback);
    // With 2 arguments and a top of 7 the function is at 5. The handler goes in at 5 and moves the
    // function to 6, and after the call the same index is used to take the handler out from under
    // the results or the error.
    lua_insert(L, base);
    sd->lastTraceback.clear();
    const int rc = lua_pcall(L, nargs, nresults, base);
    lua_remove(L, base);
    if (rc != 0)
        ThrowCallError(sd, L, rc);
}

// Same as PCall for callers that keep a handler on the stack across several calls. `handler` must
// be an absolute index below the function; it is left in place.
void PCallWith(StateData* sd, lua_State* L, int handler, int nargs, int nresults)
{
    NativeDepth depth(sd, L, nargs);
    if (!sd->lastTraceback.empty())
        sd->lastTraceback.clear();
    if (const int rc = lua_pcall(L, nargs, nresults, handler); rc != 0)
        ThrowCallError(sd, L, rc);
}

static int ProtectedGetFn(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
}

static int ProtectedSetFn(lua_State* L)
{
    lua_settable(L, 1);
    return 0;
}

// Takes the table and key from the top of the stack and leaves the value. The lookup may run an
// __index metamethod, and running it inside a protected call turns its errors into lua::Error.
void ProtectedGet(StateData* sd, lua_State* L)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, sd->protectedGet);
    lua_insert(L, -3);
    PCall(sd, L, 2, 1);
}

void ProtectedSet(StateData* sd, lua_State* L)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, sd->protectedSet);
    lua_insert(L, -4);
    PCall(sd, L, 3, 0);
}

void RequireTable(lua_State* L, int idx)
{
    if (lua_type(L, idx) != LUA_TTABLE)
        throw std::logic_error(std::string("Lua handle holds ") + luaL_typename(L, idx) +
            ", not a table");
}

lua_CFunction ProtectedGetFunction()
{
    return ProtectedGetFn;
}

lua_CFunction ProtectedSetFunction()
{
    return ProtectedSetFn;
}

} // namespace detail

namespace detail {
namespace {

const char kViewType[] = "lua.ReadOnlyView";

// The view's environment: [1] the copied table, [2] the label, [3] views of nested tables.
void PushViewEnv(lua_State* L, int idx)
{
    luaL_checkudata(L, idx, kViewType);
    lua_getfenv(L, idx);
}

int ViewIndex(lua_State* L)
{
    PushViewEnv(L, 1); // [3] env
    lua_rawgeti(L, 3, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2); // [5] value
    if (lua_type(L, -1) != LUA_TTABLE)
        return 1;
    // Records inside the copy are views too, one per record.
    lua_rawgeti(L, 3, 3);
    lua_pushvalue(L, 5);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1))
        return 1;
    lua_pop(L, 1);        // [6] nested views
    lua_rawgeti(L, 3, 2); // [7] label
    lua_pushvalue(L, 5);
    WrapReadOnly(L, lua_tostring(L, 7)); // [8] view of the record
    lua_pushvalue(L, 5);
    lua_pushvalue(L, 8);
    lua_rawset(L, 6);
    return 1;
}

int ViewNewIndex(lua_State* L)
{
    PushViewEnv(L, 1);
    lua_rawgeti(L, -1, 2);
    return luaL_error(L, "%s is a read-only copy: a change to it would be lost",
        lua_tostring(L, -1));
}

int ViewLen(lua_State* L)
{
    PushViewEnv(L, 1);
    lua_rawgeti(L, -1, 1);
    size_t n = lua_objlen(L, -1);
    // A raw length of 0 may mean a record and not an empty list, so the keys are counted instead:
    // {x=1, y=2} gives 2. A table with a list part reports just that length, so {5, x=1} gives 1.
    if (n == 0)
    {
        lua_pushnil(L);
        while (lua_next(L, -2))
        {
            ++n;
            lua_pop(L, 1);
        }
    }
    lua_pushinteger(L, lua_Integer(n));
    return 1;
}

int ViewToString(lua_State* L)
{
    PushViewEnv(L, 1);
    lua_rawgeti(L, -1, 2);
    lua_pushfstring(L, "read-only copy of %s", lua_tostring(L, -1));
    return 1;
}

} // namespace

void WrapReadOnly(lua_State* L, const char* label)
{
    // [-1] table
    lua_newuserdata(L, 0);
    // True just for the first view made in a state; later views reuse the metatable. Its
    // __metatable field makes getmetatable in a script return the string instead of the table.
    if (luaL_newmetatable(L, kViewType))
    {
        const luaL_Reg fns[] = {{"__index", ViewIndex}, {"__newindex", ViewNewIndex},
            {"__len", ViewLen}, {"__tostring", ViewToString}, {nullptr, nullptr}};
        luaL_register(L, nullptr, fns);
        lua_pushliteral(L, "ReadOnlyView");
        lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
    lua_createtable(L, 3, 0);
    lua_pushvalue(L, -3);
    lua_rawseti(L, -2, 1);
    lua_pushstring(L, label ? label : "this value");
    lua_rawseti(L, -2, 2);
    lua_newtable(L);
    lua_rawseti(L, -2, 3);
    lua_setfenv(L, -2); // [-2] table [-1] view
    lua_remove(L, -2);
}

} // namespace detail

void KeepAlive(lua_State* L, int idx, std::shared_ptr<void> owner)
{
    detail::Holder* h = detail::ToHolder(L, idx);
    // A Value proxy contains its object and needs no owner. For the others the new owner replaces
    // any earlier one, whose share is released here.
    if (!h || !owner || h->owner == detail::Owner::Value)
        return;
    h->strong = std::move(owner);
    h->owner = detail::Owner::Shared;
}

// ---- handles -----------------------------------------------------------------------------

Ref::Ref(lua_State* L, int idx)
{
    if (lua_type(L, idx) == LUA_TNONE)
        return;
    detail::StateData* sd = detail::Data(L);
    m_anchor = sd->anchor;
    lua_pushvalue(L, idx);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // luaL_ref gives nil no registry slot but the negative LUA_REFNIL, so only real slots are
    // counted, matching the test in release().
    if (m_ref >= 0)
        ++sd->stats.liveRefs;
}

Ref::Ref(const Ref& o) : m_anchor(o.m_anchor)
{
    detail::StateData* sd = m_anchor ? m_anchor->sd : nullptr;
    if (!sd || o.m_ref < 0)
    {
        m_ref = o.m_ref;
        return;
    }
    // A copy takes a registry slot of its own, so each handle can release its slot independently
    // of the others.
    lua_rawgeti(sd->L, LUA_REGISTRYINDEX, o.m_ref);
    m_ref = luaL_ref(sd->L, LUA_REGISTRYINDEX);
    ++sd->stats.liveRefs;
}

Ref::Ref(Ref&& o) noexcept
    : m_anchor(std::move(o.m_anchor)), m_ref(std::exchange(o.m_ref, LUA_NOREF))
{
}

Ref& Ref::operator=(const Ref& o)
{
    // The copy is made first and then moved in, so if copying throws, this handle still holds its
    // old value.
    if (this != &o)
        *this = Ref(o);
    return *this;
}

Ref& Ref::operator=(Ref&& o) noexcept
{
    if (this != &o)
    {
        release();
        m_anchor = std::move(o.m_anchor);
        m_ref = std::exchange(o.m_ref, LUA_NOREF);
    }
    return *this;
}

Ref::~Ref()
{
    release();
}

// When the state has closed, its registry went with it, so only the handle's own fields are reset.
// Calling this twice is harmless because the first call leaves LUA_NOREF.
void Ref::release() noexcept
{
    detail::StateData* sd = m_anchor ? m_anchor->sd : nullptr;
    if (sd && m_ref >= 0)
    {
        luaL_unref(sd->L, LUA_REGISTRYINDEX, m_ref);
        --sd->stats.liveRefs;
    }
    m_ref = LUA_NOREF;
    m_anchor.reset();
}

detail::StateData* Ref::data() const
{
    detail::StateData* sd = m_anchor ? m_anchor->sd : nullptr;
    if (!sd)
        throw std::logic_error(m_anchor ? "Lua handle into a closed state" : "empty Lua handle");
    return sd;
}

lua_State* Ref::state() const
{
    detail::StateData* sd = m_anchor ? m_anchor->sd : nullptr;
    return sd ? sd->L : nullptr;
}

// `L` must belong to the handle's own state, as the main thread or a coroutine: the reference
// number means something only in that registry. Empty handles and handles into a closed state push
// nil.
void Ref::push(lua_State* L) const
{
    detail::StateData* sd = m_anchor ? m_anchor->sd : nullptr;
    if (!sd || m_ref < 0)
        lua_pushnil(L);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
}

int Ref::type() const
{
    detail::StateData* sd = m_anchor ? m_anchor->sd : nullptr;
    if (!sd || m_ref < 0)
        return LUA_TNIL;
    lua_State* L = sd->Thread();
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
    int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t;
}

bool Ref::isNil() const
{
    return type() == LUA_TNIL;
}

std::string Ref::toString() const
{
    detail::StateData* sd = m_anchor ? m_anchor->sd : nullptr;
    if (!sd || m_ref < 0)
        return "nil";
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    push(L);
    switch (lua_type(L, -1))
    {
    case LUA_TSTRING:
    case LUA_TNUMBER:
    {
        size_t len = 0;
        // lua_tolstring turns a number into a string in place, which here changes the stack copy
        // and not the referenced value. The explicit length keeps embedded zero bytes.
        const char* s = lua_tolstring(L, -1, &len);
        return std::string(s, len);
    }
    case LUA_TBOOLEAN:
        return lua_toboolean(L, -1) ? "true" : "false";
    default:
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s: %p", luaL_typename(L, -1), lua_topointer(L, -1));
        return buf;
    }
    }
}

// Empty handles, nil and handles into closed states all count as nil and equal each other. Other
// values compare raw, without __eq, and differ whenever their states differ.
bool operator==(const Ref& a, const Ref& b)
{
    detail::StateData* sa = a.m_anchor ? a.m_anchor->sd : nullptr;
    detail::StateData* sb = b.m_anchor ? b.m_anchor->sd : nullptr;
    const bool nilA = !sa || a.m_ref < 0, nilB = !sb || b.m_ref < 0;
    if (nilA || nilB)
        return nilA && nilB;
    if (sa != sb)
        return false;
    lua_State* L = sa->Thread();
    a.push(L);
    b.push(L);
    bool eq = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return eq;
}

Table Table::New(lua_State* L, int narr, int nrec)
{
    lua_createtable(L, narr, nrec);
    Table t(L, -1);
    lua_pop(L, 1);
    return t;
}

Table Table::metatable() const
{
    detail::StateData* sd = data();
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    push(L);
    if (!lua_getmetatable(L, -1))
        return Table();
    return Table(L, -1);
}

void Table::setMetatable(const Table& mt) const
{
    detail::StateData* sd = data();
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    push(L);
    // Required before lua_setmetatable: for a number, string or other value without a metatable of
    // its own, that call would change the metatable of the whole type in this state.
    detail::RequireTable(L, -1);
    if (mt.isNil())
        lua_pushnil(L);
    else
        mt.push(L);
    lua_setmetatable(L, -2);
}

// The raw length, without __len. If the handle holds nil the result is 0.
size_t Table::length() const
{
    detail::StateData* sd = data();
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    push(L);
    return lua_objlen(L, -1);
}

// Takes a snapshot without calling metamethods, so the caller may change the table while going
// through the result. The order is that of lua_next and is not specified.
std::vector<std::pair<Ref, Ref>> Table::pairs() const
{
    detail::StateData* sd = data();
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    std::vector<std::pair<Ref, Ref>> out;
    push(L);
    if (lua_type(L, -1) != LUA_TTABLE)
        return out;
    const int t = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, t))
    {
        out.emplace_back(Ref(L, -2), Ref(L, -1));
        // Drops the value and keeps the key, which lua_next needs to find the following entry.
        lua_pop(L, 1);
    }
    return out;
}

} // namespace lua
