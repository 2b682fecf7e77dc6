/*
 * Keeps the client's ready state on the main thread, passes calls on to a Link and turns the
 * link's events into handler calls. Connect gives the link callbacks that run on the I/O thread
 * and only post to the main thread, so m_state needs no lock. The program may call Close between
 * an event's posting and its running, so the handle methods test m_state again before they act.
 */
#include "websocket/WebSocket.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/MainThread.h"
#include "websocket/Transport.h"

namespace engine {

namespace {

using websocket_detail::Transport;

std::string& TestCaFile()
{
    static std::string file;
    return file;
}

// The transport lives as a layer of the engine that was current at the first Connect: it is
// joined when that engine goes. Clients made under a nested engine share it. Main thread.
struct Layer
{
    std::shared_ptr<Transport> transport;
};

Transport& TransportForCurrentEngine()
{
    // Weak, so that only the layer's reference keeps the transport alive. Once that engine is gone
    // the lock fails, and the next Connect makes a transport in the engine then current.
    static std::weak_ptr<Transport> shared;
    if (auto t = shared.lock())
        return *t; // owned by its engine's layer, alive while that engine is
    auto& layer = Engine::Current().LayerState<Layer>();
    if (!layer.transport)
        layer.transport = std::make_shared<Transport>();
    shared = layer.transport;
    return *layer.transport;
}

} // namespace

WebSocket::WebSocket(std::string url) : m_url(websocket_detail::NormaliseUrl(url)) {}

WebSocket::~WebSocket()
{
    if (m_link)
        m_link->Release();
}

void WebSocket::SetTestCertificateAuthorities(std::string pemFile)
{
    TestCaFile() = std::move(pemFile);
}

void WebSocket::Connect()
{
    if (m_connectCalled)
        throw std::logic_error("Connect was already called");
    if (m_state != State::Connecting)
        throw std::logic_error("the WebSocket was closed");
    // Checked before m_connectCalled is set, so a call that throws here can be repeated once a
    // shared_ptr holds the object.
    std::weak_ptr<WebSocket> weak = weak_from_this();
    if (weak.expired())
        throw std::logic_error("a WebSocket must be held by a shared_ptr to connect");
    auto& transport = TransportForCurrentEngine();
    m_connectCalled = true;
    // Each event is handed to the main thread; a released client gets none.
    websocket_detail::LinkEvents events;
    // The callbacks hold the client weakly: a strong reference would close a cycle through m_link
    // and keep the destructor from releasing the link.
    events.open = [weak] {
        MainThread::Post([weak] {
            if (auto self = weak.lock())
                self->handleOpen();
        });
    };
    events.message = [weak](std::string data, bool isText) {
        MainThread::Post([weak, data = std::move(data), isText]() mutable {
            if (auto self = weak.lock())
                self->handleMessage(std::move(data), isText);
        });
    };
    events.fail = [weak](std::string error) {
        MainThread::Post([weak, error = std::move(error)]() mutable {
            if (auto self = weak.lock())
                self->handleFail(std::move(error));
        });
    };
    events.close = [weak](int code, std::string reason) {
        MainThread::Post([weak, code, reason = std::move(reason)]() mutable {
            if (auto self = weak.lock())
                self->handleClose(code, std::move(reason));
        });
    };
    m_link = transport.Connect(m_url, TestCaFile(), std::move(events));
}

void WebSocket::Send(std::string_view data, bool isText)
{
    if (m_state != State::Open)
        throw std::logic_error("the WebSocket is not open");
    // m_link is set here, since only an event of the link leads to Open.
    m_link->Send(std::string(data), isText);
}

void WebSocket::Close(int code, std::string reason)
{
    // 1000, 3000 and 4999 pass; 1001 and 2999 throw, even when the socket is already closed.
    if (code != 1000 && (code < 3000 || code > 4999))
        throw std::invalid_argument("close code must be 1000 or 3000..4999, not " +
                                    std::to_string(code));
    // A control frame carries at most 125 bytes, two of which hold the code. size() counts bytes,
    // not characters.
    if (reason.size() > 123)
        throw std::invalid_argument("close reason longer than 123 bytes");
    if (m_state == State::Closing || m_state == State::Closed)
        return;
    if (!m_link)
    {
        m_state = State::Closed;
        return;
    }
    // Set before the link reports back, so an open event already queued is ignored by handleOpen.
    m_state = State::Closing;
    m_link->Close(code, std::move(reason));
}

void WebSocket::handleOpen()
{
    if (m_state != State::Connecting)
        return; // Close came first: the connection is on its way down
    m_state = State::Open;
    onOpen.Raise();
}

void WebSocket::handleMessage(std::string data, bool isText)
{
    // Messages are still delivered while Closing, until the close event has run.
    if (m_state == State::Closed)
        return;
    onMessage.Raise(std::move(data), isText);
}

void WebSocket::handleFail(std::string error)
{
    if (m_state == State::Closed)
        return;
    bool abandoned = m_state == State::Closing;
    if (!abandoned)
        onError.Raise(std::move(error));
    m_state = State::Closed;
    onClose.Raise(1006, std::string());
}

void WebSocket::handleClose(int code, std::string reason)
{
    if (m_state == State::Closed)
        return;
    // Set first, so that a handler calling Close finds nothing left to do.
    m_state = State::Closed;
    onClose.Raise(code, std::move(reason));
}

} // namespace engine
