/*
 * Forwards script calls to the engine's WebSocket object: each function passes its handle through
 * one null check, then reads the state or edits one of four event lists, keeping no state of its
 * own.
 */
#include "Utils/WebSocketUtils.h"

#include <stdexcept>

namespace tessary {

namespace {

// The reference does not extend the socket's life; it is used only within the caller's statement,
// while the caller's handle holds it.
engine::WebSocket& Check(const WebSocketUtils::Socket& ws)
{
    if (!ws)
        throw std::invalid_argument("the WebSocket is nil");
    return *ws;
}

} // namespace

int WebSocketUtils::GetReadyState(const Socket& ws) { return int(Check(ws).state()); }

void WebSocketUtils::AddOpenListener(const Socket& ws, OpenHandler handler)
{
    // The handler arrives by value, so it can be moved into the list without another copy.
    Check(ws).onOpen.Add(std::move(handler));
}
void WebSocketUtils::RemoveOpenListener(const Socket& ws, const OpenHandler& handler)
{
    Check(ws).onOpen.Remove(handler);
}
void WebSocketUtils::AddCloseListener(const Socket& ws, CloseHandler handler)
{
    Check(ws).onClose.Add(std::move(handler));
}
void WebSocketUtils::RemoveCloseListener(const Socket& ws, const CloseHandler& handler)
{
    Check(ws).onClose.Remove(handler);
}
void WebSocketUtils::AddMessageListener(const Socket& ws, MessageHandler handler)
{
    Check(ws).onMessage.Add(std::move(handler));
}
void WebSocketUtils::RemoveMessageListener(const Socket& ws, const MessageHandler& handler)
{
    Check(ws).onMessage.Remove(handler);
}
void WebSocketUtils::AddErrorListener(const Socket& ws, ErrorHandler handler)
{
    Check(ws).onError.Add(std::move(handler));
}
void WebSocketUtils::RemoveErrorListener(const Socket& ws, const ErrorHandler& handler)
{
    Check(ws).onError.Remove(handler);
}

} // namespace tessary
