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
        return NewType(typeid(T), alive);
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
    int proxyMt = LUA_NOREF;
    const void* proxyMtPtr = nullptr;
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
    Stats stats;

    ClassSlot& Slot(const TypeInfo& type);
    lua_State* Thread() const { return current ? current : L; }
};

// The binding data of the state that `L` belongs to; throws std::logic_error for a state not
// made by lua::State.
StateData* Data(lua_State* L);

void* RegistryKey(); // registry slot of the StateData pointer
lua_CFunction ProtectedGetFunction();
lua_CFunction ProtectedSetFunction();

// Marks a binding call in progress on thread `L` (callbacks run on it; Data finds `sd` fast).
class CallScope
{
public:
    CallScope(StateData* sd, lua_State* L);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    StateData* m_sd;
    lua_State* m_prevThread;
    StateData* m_prevData;
};

// Calls the function below `nargs` arguments with a traceback handler. On error the stack is
// restored and lua::Error is thrown.
void PCall(StateData* sd, lua_State* L, int nargs, int nresults);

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
        std::string message;
        try
        {
            return body();
        }
        catch (const ArgError& e)
        {
            kind = 1;
            index = e.index();
            message = e.what();
        }
        catch (const Error& e)
        {
            kind = 2;
            message = e.message();
        }
        catch (const std::exception& e)
        {
            kind = 3;
            message = e.what();
        }
        lua_pushlstring(L, message.data(), message.size());
    }
    return RaiseFailure(L, m, kind, index);
}

// Pushes a new closure over `m` (owned by the state).
Member* NewMember(StateData* sd, std::string name, MemberKind kind);
void PushMember(lua_State* L, Member* m);

// Proxies.
enum class Want : uint8_t
{
    Self, // destroyed or released: error
    Ref,  // nil or released: error
    Ptr,  // nil or released: null
};
Holder* ToHolder(lua_State* L, int idx); // null when the value is no proxy
// `p` is the object as `staticType`; `dynamic` its most derived type, `mostDerived` its address.
void PushObject(lua_State* L, const TypeInfo& staticType, void* p, const void* mostDerived,
    const std::type_info& dynamic, std::shared_ptr<void> strong);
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
