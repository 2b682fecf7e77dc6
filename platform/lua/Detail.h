#pragma once
// Internals of the binding layer shared by its headers. Not for wrap files.
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "lua/Error.h"

namespace lua {

// Counters of one state, for tests and diagnostics.
struct Stats
{
    int64_t liveRefs = 0;        // lua::Ref handles alive (also inside bridges)
    int64_t proxies = 0;         // userdata proxies of host objects not yet collected
    int64_t bridges = 0;         // Lua functions held as C++ callables
    int64_t ticks = 0;           // housekeeping ticks run
    int64_t releasedProxies = 0; // proxies released by ticks because their object died
};

namespace detail {

struct StateData;
struct Member;

// Shared by every handle into one state; `sd` is null once the state is closed, so handles
// that outlive their state become inert instead of touching freed memory.
struct Anchor
{
    StateData* sd = nullptr;
};

// What the layer knows of one C++ class, process-wide. Members are per state (ClassSlot).
struct TypeInfo
{
    const std::type_info* cpp = nullptr;
    std::string name; // the script-facing class name
    int id = 0;
    const TypeInfo* parent = nullptr;
    void* (*toParent)(void*) = nullptr;
    // Registered subclasses, with a checked downcast from this type (polymorphic classes), so
    // an object of an unregistered subclass shows as its nearest registered class.
    std::vector<TypeInfo*> children;
    void* (*fromParent)(void*) = nullptr;
    // Further bases (interfaces such as IDisposable): their members show, and the object
    // converts to them.
    struct Interface
    {
        TypeInfo* type;
        void* (*cast)(void*);
    };
    std::vector<Interface> interfaces;
    bool (*isAlive)(const void*) = nullptr; // for classes with IsAlive(): engine objects
    // Deaths of its objects are reported (NoteDeath): T::kReportsDeaths.
    bool reportsDeaths = false;
};

TypeInfo& NewType(const std::type_info& cpp, bool (*isAlive)(const void*));
const TypeInfo* FindType(const std::type_info& cpp);
bool IsA(const TypeInfo* type, const TypeInfo* base);
// `p` (an object of `from`) as `to`, or null when `to` is not `from` or one of its bases.
void* CastTo(const TypeInfo* from, void* p, const TypeInfo* to);

template <class T>
bool AliveOf(const void* p)
{
    return static_cast<const T*>(p)->IsAlive();
}

template <class T>
TypeInfo& TypeOf()
{
    static TypeInfo& type = []() -> TypeInfo& {
        bool (*alive)(const void*) = nullptr;
        if constexpr (requires(const T& t) {
                          {
                              t.IsAlive()
                              } -> std::convertible_to<bool>;
                      })
            alive = &AliveOf<T>;
        TypeInfo& made = NewType(typeid(T), alive);
        if constexpr (requires { T::kReportsDeaths; })
            made.reportsDeaths = T::kReportsDeaths;
        return made;
    }();
    return type;
}

enum class Owner : uint8_t
{
    Borrowed, // C++ owns the object and keeps it alive longer than the proxy
    Shared,   // held through `strong`
    Value,    // a copy owned by the proxy (stored right behind the holder)
};

// The block of every proxy userdata.
struct Holder
{
    const TypeInfo* type = nullptr;
    void* ptr = nullptr; // the object as `type`
    std::shared_ptr<void> strong;
    void (*destroy)(void*) = nullptr; // Value: destroys *ptr
    Owner owner = Owner::Borrowed;
    bool dead = false; // released by a tick after its object was destroyed
    bool cached = false;
    bool handedOver = false; // a move-only value was moved out to C++
    bool untracked = false;  // cached, of a type with IsAlive whose deaths are not reported
};

// Per-state members of one class.
struct ClassSlot
{
    bool registered = false;
    int methods = LUA_NOREF; // name -> closure, own members only
    int getters = LUA_NOREF; // name -> lightuserdata Member
    int setters = LUA_NOREF;
    int staticGetters = LUA_NOREF;
    int staticSetters = LUA_NOREF;
    int classTable = LUA_NOREF;
    int flatMethods = LUA_NOREF; // own and inherited, rebuilt when the state's version moves
    int flatGetters = LUA_NOREF;
    int flatSetters = LUA_NOREF;
    unsigned flatVersion = 0;
    std::string path; // "Native.Foo", as registered
    // The metatable of this class's proxies in this state. Its __index runs in the VM over the
    // flattened tables; until they are built (and again after registrations change) it is a
    // C stub that builds them.
    int proxyMt = LUA_NOREF;
    const TypeInfo* info = nullptr; // set with proxyMt
    bool indexBuilt = false;
    Member* constructor = nullptr;
    std::unordered_map<std::string, Member*> methodByName, staticByName;
};

struct Bridge;

struct StateData
{
    void* owner = nullptr;        // the lua::State
    lua_State* L = nullptr;       // main thread
    lua_State* current = nullptr; // thread of the innermost binding call in progress
    void* allocUd = nullptr;      // tells states apart cheaply (see Data)
    std::shared_ptr<Anchor> anchor;
    int proxyFns = LUA_NOREF; // table of the shared __newindex, __gc, __tostring closures
    int indexFactory = LUA_NOREF; // Lua function (methods, getters) -> __index function
    std::vector<int> builtIndexes; // type ids whose proxy metatable has its VM __index
    std::unordered_map<const std::type_info*, const TypeInfo*> typeCache; // FindType hits
    int cache = LUA_NOREF;     // weak values: lightuserdata address -> proxy
    int traceback = LUA_NOREF; // message handler of PCall
    int protectedGet = LUA_NOREF;
    int protectedSet = LUA_NOREF;
    // Vector2, Vector3, Color, Rect, Quaternion, Vector4
    int valueMts[6] = {LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF};
    std::string lastTraceback;
    std::vector<ClassSlot> classes; // by TypeInfo::id
    std::vector<std::unique_ptr<Member>> members;
    std::unordered_map<const void*, const TypeInfo*> classTables; // class table -> type
    std::unordered_map<std::string, const TypeInfo*> classByName;
    std::unordered_map<const void*, std::weak_ptr<Bridge>> bridges; // by Lua function
    unsigned version = 1;
    int nativeDepth = 0; // calls from C++ into Lua in progress, nested
    // Callbacks called from outside any binding call run on this thread, whose slot 1 holds
    // the traceback handler for good: nothing to push or remove per call. Scripts never see
    // it (coroutine.running answers there as on the main thread).
    lua_State* callThread = nullptr;
    bool callThreadBusy = false;
    // Deaths reported since the last Tick (TrackDeaths), or walkAll when Tick must visit
    // every proxy (tracking off, just turned on, or too many deaths to keep).
    bool trackDeaths = false;
    bool walkAll = true;
    std::vector<const void*> died;
    std::vector<const void*> tickDied; // Tick's copy, kept for its capacity
    int64_t untrackedProxies = 0;      // Holder::untracked ones: Tick walks every proxy
    Stats stats;

    ClassSlot& Slot(const TypeInfo& type);
    void Changed(lua_State* L); // registrations moved: flattened tables and indexes go stale
    lua_State* Thread() const { return current ? current : callThreadBusy ? callThread : L; }
};

// Notes that the proxy just made for `mostDerived` holds an object that is dead already, so
// the next Tick visits it (with TrackDeaths on).
void NoteDeadOnPush(StateData* sd, const void* mostDerived);

// The binding data of the state that `L` belongs to; throws std::logic_error for a state not
// made by lua::State.
StateData* Data(lua_State* L);

void* RegistryKey(); // registry slot of the StateData pointer
lua_CFunction ProtectedGetFunction();
lua_CFunction IndexStubFunction(); // the __index of proxies until their tables are built
lua_CFunction ProtectedSetFunction();

// Marks a binding call in progress on thread `L` (callbacks run on it; Data finds `sd` fast).
class CallScope
{
public:
    CallScope(StateData* sd, lua_State* L)
        : m_sd(sd), m_prevThread(sd->current), m_prevData(s_current)
    {
        sd->current = L;
        s_current = sd;
    }
    ~CallScope()
    {
        m_sd->current = m_prevThread;
        s_current = m_prevData;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

    static StateData* Current() { return s_current; }

private:
    static inline thread_local StateData* s_current = nullptr;
    StateData* m_sd;
    lua_State* m_prevThread;
    StateData* m_prevData;
};

// Calls the function below `nargs` arguments with a traceback handler. On error the stack is
// restored and lua::Error is thrown. Past kMaxNativeDepth nested calls it throws
// "stack overflow (native re-entry)" without calling: every nesting also nests C++ frames,
// and the thread's stack would run out long before Lua's own limits.
constexpr int kMaxNativeDepth = 200;
void PCall(StateData* sd, lua_State* L, int nargs, int nresults);
// The same with the handler already pushed at `handler`, below the function; the handler
// stays where it is (the caller's stack guard removes it).
void PCallWith(StateData* sd, lua_State* L, int handler, int nargs, int nresults);
inline void PushTraceback(lua_State* L, StateData* sd)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, sd->traceback);
}

// One Lua argument of an overload, for signature listings: the Lua type a script passes
// ("string", "number", "boolean", "function", "table", "enum", "any", "...", or a class name)
// and whether nil is accepted there.
struct ParamInfo
{
    std::string type;
    bool nilOk = false;
};

// One registered function name: its overloads, tried in registration order.
struct Callable
{
    virtual ~Callable() = default;
    virtual int Call(lua_State* L, int first) = 0;
    // Whether the Lua values from `first` to `top` fit this overload.
    virtual bool Match(lua_State* L, int first, int top) const = 0;
    // The Lua arguments (self not counted); false when unknown (hand-written members).
    virtual bool Describe(std::vector<ParamInfo>&) const { return false; }
    // A closure entry that calls this overload without the virtual dispatch (upvalues: the
    // Member, the metatable of its class's proxies), or null.
    virtual lua_CFunction Direct() const { return nullptr; }
};

enum class MemberKind : uint8_t
{
    Method,      // self at `first`
    Static,      // arguments from `first`
    Constructor, // arguments from 2 (the class table is at 1)
    Getter,
    Setter,
};

struct Member
{
    StateData* sd = nullptr;
    std::string name; // "Class.member", for messages
    MemberKind kind = MemberKind::Static;
    std::vector<std::unique_ptr<Callable>> overloads;

    int Invoke(lua_State* L, int first);
};

// lua_CFunction of a Member closure (upvalue 1: the Member).
int MemberEntry(lua_State* L);

// The receiver at index 1 when it is a live proxy of exactly `want`; null otherwise (the
// caller then takes the checked path). Only proxies hold a TypeInfo pointer at the start of a
// full userdata at least a Holder in size, so that tells them apart without fetching the
// metatable (light userdata measure 0).
inline void* FastSelf(lua_State* L, const TypeInfo& want)
{
    auto* h = static_cast<Holder*>(lua_touserdata(L, 1));
    if (!h || lua_objlen(L, 1) < sizeof(Holder))
        return nullptr;
    if (h->type != &want || h->dead || (want.isAlive && !want.isAlive(h->ptr)))
        return nullptr;
    return h->ptr;
}

// Runs `body` for a binding call of `m` (or of an internal helper when `m` is null): C++
// exceptions become Lua errors after the exception is gone, with the member's name.
int RaiseFailure(lua_State* L, const Member* m, int kind, int index);

template <class F>
int Guarded(lua_State* L, StateData* sd, const Member* m, F&& body)
{
    int kind = 0;
    int index = 0;
    {
        CallScope scope(sd, L);
        // The message is pushed from the handler; the error is raised once it is left.
        try
        {
            return body();
        }
        catch (const ArgError& e)
        {
            kind = 1;
            index = e.index();
            lua_pushstring(L, e.what());
        }
        catch (const Error& e)
        {
            kind = 2;
            lua_pushlstring(L, e.message().data(), e.message().size());
        }
        catch (const std::exception& e)
        {
            kind = 3;
            lua_pushstring(L, e.what());
        }
    }
    return RaiseFailure(L, m, kind, index);
}

// Pushes a new closure over `m` (owned by the state); `type` is the class whose proxies the
// closure recognises at once (null: none).
Member* NewMember(StateData* sd, std::string name, MemberKind kind);
void PushMember(lua_State* L, Member* m, const TypeInfo* type = nullptr);
// [-0, +1] the metatable of `type`'s proxies in this state, made on first use.
void PushProxyMetatable(lua_State* L, StateData* sd, const TypeInfo& type);

// Proxies.
enum class Want : uint8_t
{
    Self, // destroyed or released: error
    Ref,  // nil or released: error
    Ptr,  // nil or released: null
};
Holder* ToHolder(lua_State* L, int idx); // null when the value is no proxy
// `p` is the object as `staticType`; `dynamic` its most derived type, `mostDerived` its address.
// `makeStrong(src, p)` gives the owning pointer (empty: borrowed); it runs only when a new
// proxy is made or a borrowed one can take ownership.
using MakeStrong = std::shared_ptr<void> (*)(const void* src, void* p);
void PushObject(lua_State* L, const TypeInfo& staticType, void* p, const void* mostDerived,
    const std::type_info& dynamic, MakeStrong makeStrong, const void* src);
void SetParent(
    TypeInfo& type, TypeInfo& parent, void* (*toParent)(void*), void* (*fromParent)(void*));
void AddInterface(TypeInfo& type, TypeInfo& iface, void* (*cast)(void*));
// The most derived registered class of `p` (known as `st`); *out receives p as that class.
const TypeInfo* Resolve(const TypeInfo& st, void* p, const void* mostDerived,
    const std::type_info& dynamic, void** out);
// A new Value proxy with room for `size` bytes; returns the room. Set holder->destroy once
// the value is constructed.
void* NewValue(lua_State* L, const TypeInfo& type, size_t size, size_t align, Holder** holder);
// The object at `idx` as `want`, or null (Ptr only); throws ArgError.
void* CheckObject(
    lua_State* L, int idx, const TypeInfo& want, Want mode, Holder** holder = nullptr);
bool MatchObject(lua_State* L, int idx, const TypeInfo& want, bool nilOk);
[[noreturn]] void TypeError(lua_State* L, int idx, const char* expected);
const char* TypeNameAt(lua_State* L, int idx); // class name for proxies

// Lua functions held by C++.
struct Bridge
{
    std::shared_ptr<Anchor> anchor;
    int ref = LUA_NOREF;
    const void* identity = nullptr;
    ~Bridge();
};
std::shared_ptr<Bridge> BridgeFor(lua_State* L, int idx);

// Userdata-owned members (for std::function values pushed to Lua).
void PushOwnedMember(lua_State* L, std::unique_ptr<Member> m);

} // namespace detail
} // namespace lua
