#include "lua/CallList.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lua {

namespace {

constexpr char kLoopSource[] =
#include "CallListLua.inc"
    ;

struct Traceback
{
    std::vector<std::string> head, tail; // tail empty when nothing was left out
    bool elided = false;
};

// luaL_traceback(L, L, nullptr, 1) split into its lines.
Traceback TakeTraceback(lua_State* L)
{
    luaL_traceback(L, L, nullptr, 1);
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    Traceback out;
    for (size_t at = text.find("\n\t"); at != std::string::npos;)
    {
        size_t next = text.find("\n\t", at + 2);
        std::string line = text.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        if (line == "...")
            out.elided = true;
        else
            (out.elided ? out.tail : out.head).push_back(std::move(line));
        at = next;
    }
    return out;
}

// The deepest level (lua_getstack costs the level's depth, so no walk one by one).
int Levels(lua_State* L)
{
    lua_Debug ar;
    int lo = 0, hi = 1; // level lo exists (0: the handler), hi may not
    while (lua_getstack(L, hi, &ar))
        lo = hi, hi *= 2;
    while (hi - lo > 1)
    {
        int mid = lo + (hi - lo) / 2;
        (lua_getstack(L, mid, &ar) ? lo : hi) = mid;
    }
    return lo;
}

bool FrameIs(lua_State* L, int level, int fnIndex)
{
    lua_Debug ar;
    if (!lua_getstack(L, level, &ar) || !lua_getinfo(L, "f", &ar))
        return false;
    bool is = lua_rawequal(L, -1, fnIndex);
    lua_pop(L, 1);
    return is;
}

// One traceback line of `level`, as luaL_traceback writes it.
std::string FrameLine(lua_State* L, int level)
{
    lua_Debug ar;
    if (!lua_getstack(L, level, &ar) || !lua_getinfo(L, "Snlf", &ar))
        return "?";
    const void* fn = lua_topointer(L, -1);
    lua_pop(L, 1);
    std::string line = std::string(ar.short_src) + ":";
    if (ar.currentline > 0)
        line += std::to_string(ar.currentline) + ":";
    if (ar.namewhat && *ar.namewhat)
        line += std::string(" in function '") + (ar.name ? ar.name : "?") + "'";
    else if (*ar.what == 'm')
        line += " in main chunk";
    else if (*ar.what == 'C')
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, " at %p", fn);
        line += buf;
    }
    else
        line += " in function <" + std::string(ar.short_src) + ":" + std::to_string(ar.linedefined) + ">";
    return line;
}

// The traceback luaL_traceback(L, L, nullptr, 1) gives, as if levels [cut, cut + skip) were
// not on the stack: the same lines, and the same levels left out ("...") on a long stack.
std::string TracebackWithout(lua_State* L, int cut, int skip)
{
    // Lines of the real traceback are taken as they are; the levels it left out are written
    // here in its format.
    Traceback real = TakeTraceback(L);
    const int levels = Levels(L);
    auto line = [&](int r) -> std::string {
        if (r >= 1 && r <= int(real.head.size()))
            return real.head[size_t(r - 1)];
        const int fromEnd = levels - r; // 0 for the last level
        if (real.elided && fromEnd < int(real.tail.size()))
            return real.tail[real.tail.size() - 1 - size_t(fromEnd)];
        return FrameLine(L, r);
    };
    const int total = levels - skip;
    auto realLevel = [&](int v) { return v < cut ? v : v + skip; };
    std::string out = "stack traceback:";
    // A traceback leaves levels out when it would show more than head + tail + 1 of them.
    const int head = int(real.head.size()), tail = int(real.tail.size());
    const bool elided = real.elided && total >= head + tail + 2;
    for (int v = 1; v <= (elided ? head : total); ++v)
        out += "\n\t" + line(realLevel(v));
    if (elided)
    {
        out += "\n\t...";
        for (int v = total - tail + 1; v <= total; ++v)
            out += "\n\t" + line(realLevel(v));
    }
    return out;
}

} // namespace

// The loop's handler (upvalues: the list, the loop, its xpcall): the traceback as a call from
// C++ would have taken it, without the loop's frames.
int CallList::Handler(lua_State* L)
{
    auto* self = static_cast<CallList*>(lua_touserdata(L, lua_upvalueindex(1)));
    // The loop is the deepest call of it (an entry may run the list's loop again only
    // through C++, which starts a new protected call), searched from the bottom: below it are
    // only the frames of whoever stepped the engine.
    int loopLevel = 0;
    for (int level = Levels(L); level >= 1; --level)
        if (FrameIs(L, level, lua_upvalueindex(2)))
        {
            loopLevel = level;
            break;
        }
    if (loopLevel == 0)
    {
        luaL_traceback(L, L, nullptr, 1);
        self->m_trace = lua_tostring(L, -1);
    }
    else
    {
        int cut = loopLevel, skip = 1;
        if (loopLevel > 1 && FrameIs(L, loopLevel - 1, lua_upvalueindex(3)))
            cut = loopLevel - 1, skip = 2;
        self->m_trace = TracebackWithout(L, cut, skip);
    }
    self->m_traced = true;
    lua_settop(L, 1);
    return 1;
}

bool CallList::bind(lua_State* L)
{
    detail::TopGuard guard(L);
    if (luaL_loadbuffer(L, kLoopSource, sizeof kLoopSource - 1, "=calllist") || lua_pcall(L, 0, 2, 0))
        return false;
    m_loop = Ref(L, -2);
    lua_pushlightuserdata(L, this);
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_pushcclosure(L, &CallList::Handler, 3);
    m_handler = Ref(L, -1);
    lua_createtable(L, int(m_size), 0);
    lua_createtable(L, int(m_size), 0);
    for (size_t i = 1; i <= m_size; ++i)
    {
        lua_pushboolean(L, 0);
        lua_rawseti(L, -3, int(i));
        lua_pushboolean(L, 0);
        lua_rawseti(L, -2, int(i));
    }
    m_fns = Ref(L, -2);
    m_args = Ref(L, -1);
    return true;
}

void CallList::fill(size_t slot, bool on)
{
    if (bool(m_filled[slot]) == on)
        return;
    m_filled[slot] = on;
    m_filledCount += on ? 1 : size_t(-1);
}

void CallList::unbindIfEmpty()
{
    if (m_filledCount == 0 && m_running == 0)
        m_fns = m_args = m_loop = m_handler = Ref();
}

void CallList::push_back()
{
    ++m_size;
    m_filled.push_back(0);
    if (lua_State* L = m_fns.state())
    {
        detail::TopGuard guard(L);
        lua_checkstack(L, 4);
        m_fns.push(L);
        m_args.push(L);
        lua_pushboolean(L, 0);
        lua_rawseti(L, -3, int(m_size));
        lua_pushboolean(L, 0);
        lua_rawseti(L, -2, int(m_size));
    }
}

bool CallList::set(size_t slot, const Ref& fn, const Ref& arg)
{
    lua_State* L = fn.state();
    if (!L || slot >= m_size || fn.type() != LUA_TFUNCTION)
        return false;
    if (!m_fns.isSet())
    {
        m_fns = m_args = m_loop = m_handler = Ref();
        if (!bind(L))
            return false;
    }
    else if (m_fns.state() != L)
        return false;
    detail::TopGuard guard(L);
    lua_checkstack(L, 4);
    m_fns.push(L);
    fn.push(L);
    lua_rawseti(L, -2, int(slot + 1));
    m_args.push(L);
    arg.push(L);
    lua_rawseti(L, -2, int(slot + 1));
    fill(slot, true);
    return true;
}

void CallList::clear(size_t slot)
{
    lua_State* L = m_fns.state();
    if (!L || slot >= m_size)
        return;
    detail::TopGuard guard(L);
    lua_checkstack(L, 4);
    m_fns.push(L);
    lua_pushboolean(L, 0);
    lua_rawseti(L, -2, int(slot + 1));
    m_args.push(L);
    lua_pushboolean(L, 0);
    lua_rawseti(L, -2, int(slot + 1));
    fill(slot, false);
    unbindIfEmpty();
}

void CallList::eraseIf(const std::function<bool(size_t)>& drop)
{
    lua_State* L = m_fns.state();
    std::optional<detail::TopGuard> guard;
    if (L)
    {
        guard.emplace(L);
        lua_checkstack(L, 6);
        m_fns.push(L);  // [-2] fns
        m_args.push(L); // [-1] args
    }
    size_t w = 0;
    for (size_t r = 0; r < m_size; ++r)
    {
        if (drop(r))
        {
            fill(r, false);
            continue;
        }
        if (w != r)
        {
            m_filled[w] = m_filled[r];
            if (L)
                for (int t = -2; t <= -1; ++t)
                {
                    lua_rawgeti(L, t, int(r + 1));
                    lua_rawseti(L, t - 1, int(w + 1));
                }
        }
        ++w;
    }
    if (L)
        for (size_t i = w; i < m_size; ++i)
            for (int t = -2; t <= -1; ++t)
            {
                lua_pushnil(L);
                lua_rawseti(L, t - 1, int(i + 1));
            }
    m_size = w;
    m_filled.resize(w);
    guard.reset();
    unbindIfEmpty();
}

void CallList::run(size_t first, size_t last, const std::function<void(size_t, const Error&)>& onError)
{
    lua_State* main = m_fns.state();
    if (!main || first > last || first >= m_size)
        return;
    if (last >= m_size)
        last = m_size - 1;
    detail::StateData* sd = detail::Data(main);
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    if (!lua_checkstack(L, 10))
        throw std::runtime_error("Lua stack overflow");
    struct Running
    {
        CallList& list;
        ~Running()
        {
            --list.m_running;
            list.unbindIfEmpty();
        }
    } running{*this};
    ++m_running;
    for (size_t from = first; from <= last;)
    {
        detail::PushTraceback(L, sd);
        m_loop.push(L);
        m_fns.push(L);
        m_args.push(L);
        m_handler.push(L);
        lua_pushinteger(L, lua_Integer(from + 1));
        lua_pushinteger(L, lua_Integer(last + 1));
        m_traced = false;
        try
        {
            detail::PCallWith(sd, L, guard.top + 1, 5, 2);
        }
        catch (const Error& e)
        {
            // The loop itself could not run (no room for one more call from C++): each call
            // it would have made fails the same way.
            lua_settop(L, guard.top);
            for (size_t i = from; i <= last && i < m_size; ++i)
                if (m_filled[i])
                    onError(i, e);
            return;
        }
        const lua_Integer at = lua_tointeger(L, -2);
        if (at <= 0)
            return;
        std::string message;
        if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
            message = lua_tostring(L, -1);
        else
            message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
        lua_settop(L, guard.top);
        // The handler could not run: the script filled the Lua stack.
        Error error = m_traced ? Error(std::move(message), std::move(m_trace))
                               : Error("stack overflow", "stack traceback:\n\t(not taken: the Lua stack was full)");
        m_trace.clear();
        onError(size_t(at - 1), error);
        from = size_t(at);
    }
}

} // namespace lua
