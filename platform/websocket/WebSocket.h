#pragma once
// The engine's WebSocket client.
//
//   auto ws = std::make_shared<engine::WebSocket>("wss://example.invalid/chat");
//   ws->onMessage.Add([](std::string data, bool isText) { ... });
//   ws->Connect();
//   ... ws->Send("hello") once the open event ran ... ws->Close(1000, "bye");
//
// URLs: ws:// and wss:// only (the constructor throws std::invalid_argument for anything
// else). wss always verifies the server's chain against the system's store and its host
// name (or IP address); nothing turns that off.
//
// Ready state: Connecting (0) from construction, Open (1) just before the open handlers
// run, Closing (2) as soon as Close is called, Closed (3) just before the close handlers
// run. A connection that cannot be made raises the error event and then the close event
// with code 1006 (no error event when Close abandoned it).
//
// Threads: the connections run on one I/O thread shared by every client, started by the
// first Connect and joined when the engine that was current then is destroyed (its clients
// then stay as they were, without a connection). Everything on this class is main thread only; events are handed to
// the main thread through engine::MainThread::Post and run at the start of a frame, never
// for a client that was already released. Releasing the last reference closes the
// connection (code 1000) without further events.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "lua/Callable.h"

namespace engine {

namespace websocket_detail {
class Link;
}

// A list of handlers for one event. Handlers run in the order added; a raise calls the
// handlers present when it began. Remove takes out the last entry equal to the handler
// (same Lua function, or same plain function pointer) and ignores one never added. An
// exception escaping a handler is logged and the next handler runs.
template <class... A>
class WebSocketEvent
{
public:
    using Handler = std::function<void(A...)>;
    void Add(Handler h); // an empty handler throws std::invalid_argument
    void Remove(const Handler& h);
    size_t Count() const { return m_handlers.size(); }
    void Raise(A... args);

private:
    std::vector<Handler> m_handlers;
};

class WebSocket : public std::enable_shared_from_this<WebSocket>
{
public:
    enum class State { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

    explicit WebSocket(std::string url);
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    const std::string& url() const { return m_url; }
    State state() const { return m_state; }

    // Starts connecting (the object must be held by a shared_ptr). Throws std::logic_error
    // when called again, or after Close.
    void Connect();
    // Throws std::logic_error unless the state is Open; nothing is queued.
    void Send(std::string_view data, bool isText = true);
    void Send(const std::vector<uint8_t>& bytes) { Send({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, false); }
    // Code 1000 or 3000..4999, reason at most 123 bytes (std::invalid_argument otherwise).
    // Open or connecting: Closing until the close event. Never connected: Closed at once,
    // without events. Closing or closed: nothing.
    void Close(int code = 1000, std::string reason = {});

    WebSocketEvent<> onOpen;
    WebSocketEvent<int, std::string> onClose;          // code, reason
    WebSocketEvent<std::string, bool> onMessage;       // data, is text
    WebSocketEvent<std::string> onError;               // what failed

    // Tests only: the CA certificates (PEM file) that wss connections made afterwards trust
    // instead of the system's store. Empty restores the system store. Validation stays on.
    static void SetTestCertificateAuthorities(std::string pemFile);

private:
    void handleOpen();
    void handleMessage(std::string data, bool isText);
    void handleFail(std::string error);
    void handleClose(int code, std::string reason);

    std::string m_url;
    State m_state = State::Connecting;
    bool m_connectCalled = false;
    std::shared_ptr<websocket_detail::Link> m_link;
};

template <class... A>
void WebSocketEvent<A...>::Add(Handler h)
{
    if (!h)
        throw std::invalid_argument("the handler is nil");
    m_handlers.push_back(std::move(h));
}

template <class... A>
void WebSocketEvent<A...>::Remove(const Handler& h)
{
    if (!h)
        throw std::invalid_argument("the handler is nil");
    for (size_t i = m_handlers.size(); i-- > 0;)
        if (lua::SameCallable(m_handlers[i], h))
        {
            m_handlers.erase(m_handlers.begin() + long(i));
            return;
        }
}

template <class... A>
void WebSocketEvent<A...>::Raise(A... args)
{
    auto handlers = m_handlers; // a handler may add or remove handlers
    for (auto& h : handlers)
    {
        try
        {
            h(args...);
        }
        catch (const std::exception& e)
        {
            Debug::LogException(e.what(), "in a WebSocket event handler");
        }
        catch (...)
        {
            Debug::LogException("unknown exception", "in a WebSocket event handler");
        }
    }
}

} // namespace engine
