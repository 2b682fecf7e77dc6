// websocketpp's own server, as the echo peer of the WebSocket tests. C++17 (see
// CMakeLists.txt), like the client's transport.
#include "websocket/EchoServer.h"

#include <websocketpp/config/asio.hpp>
#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace websocket_test {

namespace {

using PlainServer = websocketpp::server<websocketpp::config::asio>;
using TlsServer = websocketpp::server<websocketpp::config::asio_tls>;

// Hides which server template is in use, so that Impl can hold the plain or the TLS server through
// one pointer.
struct Base
{
    virtual ~Base() = default;
    virtual int port() = 0;
};

template <class Server>
struct Serve : Base
{
    Server server;
    std::thread thread;
    int boundPort = 0;

    // The order matters: `setup` runs after init_asio() and before start_accept(), so a TLS
    // handler is in place before the first connection object is made. A null `setup` is skipped.
    explicit Serve(std::function<void(Server&)> setup)
    {
        server.clear_access_channels(websocketpp::log::alevel::all);
        server.clear_error_channels(websocketpp::log::elevel::all);
        server.init_asio();
        server.set_reuse_addr(true);
        if (setup)
            setup(server);
        server.set_message_handler([this](websocketpp::connection_hdl h,
                                          typename Server::message_ptr msg) {
            websocketpp::lib::error_code ec;
            const std::string& text = msg->get_payload();
            // Text shorter than six characters, or without the space, compares unequal and is
            // echoed like the rest.
            if (msg->get_opcode() == websocketpp::frame::opcode::text &&
                text.compare(0, 6, "close ") == 0)
            {
                std::istringstream in(text.substr(6));
                int code = 1000;
                in >> code;
                // std::ws drops the blank after the number: "close 4001 going away now" gives 4001
                // and "going away now".
                std::string reason;
                std::getline(in >> std::ws, reason);
                server.close(h, websocketpp::close::status::value(code), reason, ec);
                return;
            }
            // The opcode is passed on, so binary stays binary. With `ec` a failed send does not
            // throw on the server thread.
            server.send(h, text, msg->get_opcode(), ec);
        });
        asio::ip::tcp::endpoint at(asio::ip::address_v4::loopback(), 0);
        server.listen(at);
        websocketpp::lib::error_code ec;
        // Port 0 is replaced by a real one when listen() binds, so it can only be read afterwards.
        boundPort = server.get_local_endpoint(ec).port();
        server.start_accept();
        // Started last: boundPort is written before the thread exists, so port() needs no lock,
        // and the pending accept keeps run() from returning at once.
        thread = std::thread([this] { server.run(); });
    }

    ~Serve() override
    {
        asio::post(server.get_io_service(), [this] {
            websocketpp::lib::error_code ec;
            server.stop_listening(ec);
        });
        server.stop();
        // The thread uses `server`, so it must have ended before the members are destroyed.
        thread.join();
    }

    int port() override { return boundPort; }
};

} // namespace

struct EchoServer::Impl
{
    std::unique_ptr<Base> server;
    bool tls = false;
};

EchoServer::EchoServer() : m_impl(std::make_unique<Impl>())
{
    m_impl->server = std::make_unique<Serve<PlainServer>>(nullptr);
}

EchoServer::EchoServer(const std::string& certFile, const std::string& keyFile)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->tls = true;
    m_impl->server = std::make_unique<Serve<TlsServer>>([certFile, keyFile](TlsServer& s) {
        // Called for each new connection, after the constructor's arguments may be gone, hence the
        // copies of both paths.
        s.set_tls_init_handler([certFile, keyFile](websocketpp::connection_hdl) {
            auto ctx = websocketpp::lib::make_shared<asio::ssl::context>(
                asio::ssl::context::tls_server);
            ctx->use_certificate_chain_file(certFile);
            ctx->use_private_key_file(keyFile, asio::ssl::context::pem);
            return ctx;
        });
    });
}

// Defined here because unique_ptr needs the complete Impl to delete it.
EchoServer::~EchoServer() = default;

int EchoServer::port() const { return m_impl->server->port(); }

std::string EchoServer::Url(const std::string& path) const
{
    return std::string(m_impl->tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port()) +
           path;
}

} // namespace websocket_test
