#pragma once
// A list of handlers. Add returns a token for Remove; handlers run in the order added.
// Removing during a raise takes effect at once (the removed handler is not called later
// in that raise); handlers added during a raise are first called by the next raise.
// Outside a raise a removal frees its slot at once, so add/remove cycles of an event that
// is rarely raised neither grow the list nor slow removal down.
// Main-thread only unless stated otherwise by the owner.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Event
{
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token Add(Handler h)
    {
        Token t = ++m_next;
        m_handlers.push_back({t, std::move(h)});
        return t;
    }

    bool Remove(Token t)
    {
        // Tokens only grow, so the list is sorted by token.
        auto it = std::lower_bound(m_handlers.begin(), m_handlers.end(), t,
            [](const Entry& e, Token key) { return e.token < key; });
        if (it == m_handlers.end() || it->token != t || !it->fn)
            return false;
        if (m_depth == 0)
        {
            m_handlers.erase(it);
            return true;
        }
        it->fn = nullptr; // a raise walks the list by index: leave the slot until it ends
        m_dirty = true;
        return true;
    }

    void Clear()
    {
        if (m_depth == 0)
        {
            m_handlers.clear();
            m_dirty = false;
            return;
        }
        for (auto& e : m_handlers)
            e.fn = nullptr;
        m_dirty = true;
    }

    size_t Count() const
    {
        size_t n = 0;
        for (auto& e : m_handlers)
            n += e.fn ? 1 : 0;
        return n;
    }

    // An exception escaping a handler propagates to the caller (later handlers are skipped).
    void Raise(Args... args)
    {
        RaiseImpl(nullptr, args...);
    }

    // Every handler runs; an exception escaping one is handed to onError and the raise goes on.
    void RaiseGuarded(const std::function<void(std::exception_ptr)>& onError, Args... args)
    {
        RaiseImpl(&onError, args...);
    }

private:
    struct Entry
    {
        Token token;
        Handler fn;
    };
    void RaiseImpl(const std::function<void(std::exception_ptr)>* onError, Args&... args)
    {
        struct Depth // unwinds the depth even when a handler throws
        {
            Event& e;
            explicit Depth(Event& ev) : e(ev) { ++e.m_depth; }
            ~Depth()
            {
                if (--e.m_depth == 0 && e.m_dirty)
                {
                    std::erase_if(e.m_handlers, [](const Entry& x) { return !x.fn; });
                    e.m_dirty = false;
                }
            }
        } depth(*this);
        size_t n = m_handlers.size();
        for (size_t i = 0; i < n; ++i)
        {
            Handler h = m_handlers[i].fn; // copy: the handler may remove itself
            if (!h)
                continue;
            if (!onError)
            {
                h(args...);
                continue;
            }
            try
            {
                h(args...);
            }
            catch (...)
            {
                (*onError)(std::current_exception());
            }
        }
    }

    std::vector<Entry> m_handlers;
    Token m_next = 0;
    int m_depth = 0;
    bool m_dirty = false;
};

} // namespace engine
