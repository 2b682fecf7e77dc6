#pragma once
// Script helpers over the engine's WebSocket client: the ready state as an integer, and the
// event listeners added and removed by identity (removing takes the last equal entry; one
// never added: nothing). Scripts also call them as methods of the client. A null client
// throws std::invalid_argument. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "websocket/WebSocket.h"

namespace tessary {

class WebSocketUtils
{
public:
    using Socket = std::shared_ptr<engine::WebSocket>;
    using OpenHandler = std::function<void()>;
    using CloseHandler = std::function<void(int code, std::string reason)>;
    using MessageHandler = std::function<void(std::string data, bool isText)>;
    using ErrorHandler = std::function<void(std::string error)>;

    // 0 connecting, 1 open, 2 closing, 3 closed.
    static int GetReadyState(const Socket& ws);

    static void AddOpenListener(const Socket& ws, OpenHandler handler);
    static void RemoveOpenListener(const Socket& ws, const OpenHandler& handler);
    static void AddCloseListener(const Socket& ws, CloseHandler handler);
    static void RemoveCloseListener(const Socket& ws, const CloseHandler& handler);
    static void AddMessageListener(const Socket& ws, MessageHandler handler);
    static void RemoveMessageListener(const Socket& ws, const MessageHandler& handler);
    static void AddErrorListener(const Socket& ws, ErrorHandler handler);
    static void RemoveErrorListener(const Socket& ws, const ErrorHandler& handler);
};

} // namespace tessary
