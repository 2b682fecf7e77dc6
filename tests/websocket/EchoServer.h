#pragma once
// A WebSocket echo server on 127.0.0.1 for tests, on a port the system chooses, served by
// a thread of its own (websocketpp's server, in the C++17 file EchoServer.cpp).
//
// Every text or binary message comes back unchanged, except a text "close <code> <reason>",
// which makes the server close the connection with that code and reason.
#include <memory>
#include <string>

namespace websocket_test {

class EchoServer
{
public:
    EchoServer();                                            // ws://
    EchoServer(const std::string& certFile, const std::string& keyFile); // wss://, PEM files
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    int port() const;
    std::string Url(const std::string& path = "/") const; // ws:// or wss://127.0.0.1:port

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace websocket_test
