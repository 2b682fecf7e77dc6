#pragma once
// A list of handlers. Add returns a token for Remove; handlers run in the order added.
// Removing during a raise takes effect at once (the removed handler is not called later
// in that raise); handlers added during a raise are first called by the next raise.
// Main-thread only unless stated otherwise by the owner.
#include <cstdint>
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
        for (auto& e : m_handlers)
            if (e.token == t && e.fn)
            {
                e.fn = nullptr;
                m_dirty = true;
                return true;
            }
        return false;
    }

    void Clear()
    {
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

    void Raise(Args... args)
    {
        ++m_depth;
        size_t n = m_handlers.size();
        for (size_t i = 0; i < n; ++i)
        {
            Handler h = m_handlers[i].fn; // copy: the handler may remove itself
            if (h)
                h(args...);
        }
        if (--m_depth == 0 && m_dirty)
        {
            std::erase_if(m_handlers, [](const Entry& e) { return !e.fn; });
            m_dirty = false;
        }
    }

private:
    struct Entry
    {
        Token token;
        Handler fn;
    };
    std::vector<Entry> m_handlers;
    Token m_next = 0;
    int m_depth = 0;
    bool m_dirty = false;
};

} // namespace engine
