#pragma once
// A Lua state with the binding layer installed.
//
// `require` looks in package.preload, then in the loaders added with AddLoader, in order; the
// standard path and cpath searchers are removed, so nothing is ever loaded from the working
// folder. The globals `Engine` and `Native` hold the bound classes; every module registered
// with RegisterModule is opened into each new state. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/Stack.h"

namespace lua {

// Binding openers, process-wide: a framework module registers its classes once (usually with
// LUA_BINDINGS in its wrap file) and every State opens them when it is created.
using Opener = void (*)(lua_State* L);
void RegisterModule(std::string name, Opener open); // same name: replaces
std::vector<std::string> RegisteredModules();       // in name order
int OpenModules(lua_State* L);                      // all of them, in name order
bool OpenModule(lua_State* L, std::string_view name);

// The functions that the registrations made callable in a state: statics, methods and
// constructors of every class, sorted by class path and name. An overload's parameters are
// unknown (nullopt) for hand-written members. Scripts get the same list as a table from
// debug.getregistry()["lua.signatures"](): { {path=, name=, kind="static"|"method"|
// "constructor", overloads={ {params={ {type=, nilOk=}, ... }} or {params=false} }}, ... }.
using ParamInfo = detail::ParamInfo;
struct Signature
{
    std::string path; // "Native.Foo"
    std::string name; // "Load"; the class name for a constructor
    std::string kind;
    std::vector<std::optional<std::vector<ParamInfo>>> overloads;
};
std::vector<Signature> Signatures(lua_State* L);

// Tells every state that tracks deaths that the host object at `mostDerived` (its most
// derived address) died. Any thread.
void NoteDeath(const void* mostDerived);
// From now on the state's Tick visits only the proxies of objects reported dead through
// NoteDeath (or dead already when their proxy was made); the next Tick still visits all.
void TrackDeaths(lua_State* L);

class State
{
public:
    struct Options
    {
        bool openModules = true; // run every registered opener
    };

    State() : State(Options{}) {}
    explicit State(Options options);
    ~State(); // closes the state; handles into it turn nil, callables into it throw
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    lua_State* get() const { return m_L; }
    operator lua_State*() const { return m_L; }
    static State* From(lua_State* L); // null for states not made here

    // A searcher for `require`: gets the module name, may rewrite it (the rewritten name
    // becomes the chunk name), and returns the chunk's bytes or nullopt for "not mine". An
    // exception it throws becomes the error of that `require`.
    using Loader = std::function<std::optional<std::string>(std::string& name)>;
    void AddLoader(Loader loader);
    // Opened on its first `require`.
    void Preload(const std::string& name, lua_CFunction opener);

    // Text or LuaJIT bytecode. A plain chunk name gets "@" in front (errors then read
    // "name:line:"); names starting with "@" or "=" are kept. With `env`, the chunk's globals
    // are that table. Throws lua::Error for a syntax error or incompatible bytecode.
    Function Load(std::string_view bytes, std::string_view chunkName, const Table* env = nullptr);
    // Loads and calls; returns every result. Throws lua::Error.
    std::vector<Ref> Run(
        std::string_view bytes, std::string_view chunkName, const Table* env = nullptr);

    Table Globals() const;
    Table NewTable() const;
    template <class T = Ref>
    T Get(std::string_view name) const
    {
        return Globals().get<T>(name);
    }
    template <class V>
    void Set(std::string_view name, V&& value) const
    {
        Globals().set(name, std::forward<V>(value));
    }

    // Housekeeping: one incremental GC step, then proxies whose host object was destroyed
    // drop their hold on it (further use reports "destroyed"). Counted in stats().ticks.
    // With TrackDeaths only the proxies of objects that died since visit; else all.
    void Tick(int gcStepKB = 0);
    // Forgets the cache from Lua functions to C++ callables. Callables already made keep
    // working and keep their identity; the next conversion makes a new bridge.
    void ClearDelegateBridges();

    Stats stats() const;
    size_t MemoryBytes() const;

private:
    void Close();
    lua_State* m_L = nullptr;
    detail::StateData* m_sd = nullptr;
};

} // namespace lua

// Registers a binding opener for every new state, from a wrap file:
//     LUA_BINDINGS(SingletonManager) { lua::Class<SingletonManager>(L, "Native.SingletonManager")... }
// The wrap file's library must be linked whole (tessary_lua_bindings in CMake), or the
// registration is dropped by the linker.
#define LUA_BINDINGS(Name)                                                                         \
    static void lua_open_##Name(lua_State* L);                                                     \
    [[maybe_unused]] static const bool lua_registered_##Name =                                     \
        (::lua::RegisterModule(#Name, &lua_open_##Name), true);                                    \
    static void lua_open_##Name([[maybe_unused]] lua_State* L)
