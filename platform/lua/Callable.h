#pragma once
// Script functions held by C++ as std::function, with identity.
//
// The binding layer turns a Lua function into a std::function whose target is a
// lua::ScriptCallable<Sig>. Converting the same Lua function twice (also after the state's
// delegate cache was cleared) gives callables with the same identity, so code that keeps
// callbacks can find again what it stored:
//
//     void RemoveListener(const std::function<void(int)>& fn)
//     {
//         std::erase_if(m_listeners, [&](auto& l) { return lua::SameCallable(l, fn); });
//     }
//
// This header needs no Lua headers. Calling a ScriptCallable runs the Lua function on the
// main thread of its state; a Lua error becomes lua::Error, a closed state std::runtime_error.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace lua {

namespace detail {
struct Bridge; // anchors the Lua function; defined by the binding layer
template <class R, class... A>
R InvokeBridge(Bridge& b, A... args); // defined with the conversions (lua/Stack.h)
}

template <class Sig>
struct ScriptCallable;

template <class R, class... A>
struct ScriptCallable<R(A...)>
{
    std::shared_ptr<detail::Bridge> bridge;
    const void* identity = nullptr; // the Lua function's address, stable while anchored

    R operator()(A... args) const
    {
        return detail::InvokeBridge<R, A...>(*bridge, std::forward<A>(args)...);
    }
};

// The identity of a callable made from a Lua function, or null for any other callable.
template <class Sig>
const void* CallableIdentity(const std::function<Sig>& fn)
{
    if (auto* s = fn.template target<ScriptCallable<Sig>>())
        return s->identity;
    return nullptr;
}

// True when both are empty, both come from the same Lua function, or both wrap the same plain
// function pointer. Other C++ callables have no identity and never compare equal.
template <class Sig>
bool SameCallable(const std::function<Sig>& a, const std::function<Sig>& b)
{
    if (!a || !b)
        return !a && !b;
    if (const void* id = CallableIdentity(a))
        return id == CallableIdentity(b);
    using Ptr = std::add_pointer_t<Sig>;
    auto* pa = a.template target<Ptr>();
    auto* pb = b.template target<Ptr>();
    return pa && pb && *pa == *pb;
}

} // namespace lua
