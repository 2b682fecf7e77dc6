#pragma once
// A list of Lua calls made in slot order by one call into Lua: a Lua loop calls the function
// of each filled slot with that slot's argument, each call under its own protection. An error
// in one is reported to C++ as the lua::Error a call from C++ (Function::call) would have
// raised, with the same message and traceback, and the loop goes on with the next slot.
//
// Slots are numbered from 0 and are empty (skipped) until set. The list belongs to the state
// of the first function set in it; functions of another state are refused. While every slot
// is empty it holds nothing in the state. Main thread only.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "lua/Stack.h"

namespace lua {

class CallList
{
public:
    CallList() = default;
    CallList(const CallList&) = delete;
    CallList& operator=(const CallList&) = delete;

    size_t size() const { return m_size; }
    void push_back(); // an empty slot at the end
    // Slot `slot` calls fn(arg). False (and the slot left as it was) when `fn` is not a
    // function or belongs to another state than the list.
    bool set(size_t slot, const Ref& fn, const Ref& arg);
    void clear(size_t slot);
    // Removes the slots for which `drop(slot)` is true, keeping the others' order.
    void eraseIf(const std::function<bool(size_t)>& drop);

    // Calls the filled slots of [first, last] in order (a slot filled or emptied by an earlier
    // call is seen as it is then). `onError(slot, error)` runs for each call that raises.
    void run(size_t first, size_t last, const std::function<void(size_t, const Error&)>& onError);

private:
    static int Handler(lua_State* L);
    bool bind(lua_State* L); // makes the tables and the loop in L's state
    void unbindIfEmpty();    // lets go of them when no slot is filled
    void fill(size_t slot, bool on);
    std::string m_trace;     // taken by Handler for the call that failed
    bool m_traced = false;
    size_t m_size = 0;
    std::vector<char> m_filled; // by slot
    size_t m_filledCount = 0;
    int m_running = 0;
    Ref m_fns, m_args, m_loop, m_handler;
};

} // namespace lua
