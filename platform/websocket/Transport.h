#pragma once
// Private to the WebSocket client. The connections themselves run on websocketpp over
// standalone asio, which does not compile as C++20: Transport.cpp, built as C++17, is the
// only file that includes it, and this interface is all the rest of the program sees.
#include <functional>
#include <memory>
#include <string>

namespace engine::websocket_detail {

// The events of one connection, called on the I/O thread (they only hand over). After
// `fail` or `close` nothing more is called.
struct LinkEvents
{
    std::function<void()> open;
    std::function<void(std::string data, bool isText)> message;
    std::function<void(std::string error)> fail; // the connection or its handshake failed
    std::function<void(int code, std::string reason)> close; // an open connection ended
};

// One connection. Any thread; the calls reach the I/O thread in call order.
class Link
{
public:
    virtual ~Link() = default;
    virtual void Send(std::string data, bool isText) = 0;
    // An open connection starts the closing handshake; one still connecting is abandoned
    // (it then fails).
    virtual void Close(int code, std::string reason) = 0;
    // No event is called any more, and the connection closes (code 1000).
    virtual void Release() = 0;
};

// The URL with its scheme in lower case, when it is a ws:// or wss:// URL with a host;
// otherwise throws std::invalid_argument saying why.
std::string NormaliseUrl(const std::string& url);

// The I/O thread and the connections it serves.
class Transport
{
public:
    Transport(); // starts the I/O thread
    // Ends every connection at once (no closing handshake, no more events) and joins.
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Starts connecting to a URL that NormaliseUrl accepted. `caFile`: a PEM file that wss
    // connections trust instead of the system's store (tests); the chain and the host name
    // are always verified.
    std::shared_ptr<Link> Connect(const std::string& url, const std::string& caFile,
                                  LinkEvents events);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace engine::websocket_detail
