// websocketpp client connections, all served by one I/O thread.
//
// Everything that touches websocketpp runs on that thread: the calls of Link post their
// work to it, and the handlers websocketpp calls hold only a weak reference to their
// link, so a released link is freed once its queued work has run. Built as C++17 with
// ASIO_STANDALONE (see CMakeLists.txt).
#include "websocket/Transport.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace engine::websocket_detail {

namespace {

using PlainClient = websocketpp::client<websocketpp::config::asio_client>;
using TlsClient = websocketpp::client<websocketpp::config::asio_tls_client>;
using SslContext = websocketpp::lib::shared_ptr<asio::ssl::context>;

template <class Client>
void Quiet(Client& c)
{
    c.clear_access_channels(websocketpp::log::alevel::all);
    c.clear_error_channels(websocketpp::log::elevel::all);
}

bool IsIpAddress(const std::string& host)
{
    asio::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// The chain against the system store (or the tests' CA file), and the host name or IP
// address against the certificate; a failure fails the handshake.
SslContext MakeTlsContext(const std::string& host, const std::string& caFile)
try
{
    auto ctx = websocketpp::lib::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    ctx->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                     asio::ssl::context::no_sslv3);
    ctx->set_verify_mode(asio::ssl::verify_peer);
    if (caFile.empty())
        ctx->set_default_verify_paths();
    else
        ctx->load_verify_file(caFile);
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx->native_handle());
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    if (IsIpAddress(bare))
        X509_VERIFY_PARAM_set1_ip_asc(param, bare.c_str());
    else
    {
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        X509_VERIFY_PARAM_set1_host(param, bare.c_str(), bare.size());
    }
    return ctx;
}
catch (const std::exception&)
{
    return nullptr; // an unreadable CA file: the connection fails
}

} // namespace

// Ends a connection without a closing handshake. Closing the socket first cancels a
// connect or handshake in flight, which terminate alone leaves running.
template <class Con>
void Abandon(Con& con)
{
    asio::error_code ec;
    con.get_raw_socket().close(ec);
    con.terminate(websocketpp::lib::error_code());
}

struct LinkImpl;

struct TlsTarget
{
    std::string host, caFile;
};

struct Transport::Impl
{
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    PlainClient plain;
    TlsClient tls;
    std::thread thread;
    std::atomic<bool> stopping{false};
    // I/O thread only: every connection not ended yet (also those of released links, which
    // may still be closing), so that shutdown can end them all.
    std::set<PlainClient::connection_ptr> plainLive;
    std::set<TlsClient::connection_ptr> tlsLive;
    TlsTarget tlsTarget;

    auto& Live(PlainClient&) { return plainLive; }
    auto& Live(TlsClient&) { return tlsLive; }

    template <class F>
    bool Post(F&& f)
    {
        if (stopping.load())
            return false;
        asio::post(io, std::forward<F>(f));
        return true;
    }
};

struct LinkImpl : Link, std::enable_shared_from_this<LinkImpl>
{
    std::weak_ptr<Transport::Impl> transport;
    std::string url, caFile;
    bool secure = false;

    // I/O thread only.
    LinkEvents events;
    // Weak: the transport's live sets own the connections, so that none outlives the
    // transport, also when the program keeps its link.
    std::weak_ptr<PlainClient::connection_type> plainCon;
    std::weak_ptr<TlsClient::connection_type> tlsCon;
    bool opened = false, ended = false;

    void Send(std::string data, bool isText) override
    {
        Run([data = std::move(data), isText](LinkImpl& self) {
            auto op = isText ? websocketpp::frame::opcode::text : websocketpp::frame::opcode::binary;
            if (auto c = self.plainCon.lock())
                c->send(data, op);
            else if (auto t = self.tlsCon.lock())
                t->send(data, op);
            // A send that races the connection's end is dropped: the close event follows.
        });
    }

    void Close(int code, std::string reason) override
    {
        Run([code, reason = std::move(reason)](LinkImpl& self) { self.End(code, reason); });
    }

    void Release() override
    {
        Run([](LinkImpl& self) {
            self.events = {};
            self.End(websocketpp::close::status::normal, "");
            self.ended = true;
        });
    }

    template <class F>
    void Run(F&& f)
    {
        auto t = transport.lock();
        if (!t)
            return;
        t->Post([self = shared_from_this(), f = std::forward<F>(f)]() mutable { f(*self); });
    }

    void End(int code, const std::string& reason)
    {
        websocketpp::lib::error_code ec;
        auto end = [&](auto& weak) {
            auto con = weak.lock();
            if (!con)
                return;
            if (opened)
                con->close(websocketpp::close::status::value(code), reason, ec);
            if (!opened || ec)
                Abandon(*con);
        };
        end(plainCon);
        end(tlsCon);
    }

    // Handlers on the I/O thread.
    void OnOpen()
    {
        opened = true;
        if (events.open)
            events.open();
    }
    void OnMessage(std::string data, bool isText)
    {
        if (events.message)
            events.message(std::move(data), isText);
    }
    template <class Con>
    void OnFail(Con& con)
    {
        auto events = std::move(this->events);
        this->events = {};
        Drop();
        if (ended)
            return;
        ended = true;
        std::string why = con->get_ec() ? con->get_ec().message() : "connection failed";
        if (opened)
        {
            if (events.close)
                events.close(websocketpp::close::status::abnormal_close, "");
        }
        else if (events.fail)
            events.fail(why);
    }
    template <class Con>
    void OnClose(Con& con)
    {
        auto events = std::move(this->events);
        this->events = {};
        Drop();
        if (ended)
            return;
        ended = true;
        if (events.close)
            events.close(int(con->get_remote_close_code()), con->get_remote_close_reason());
    }
    void Drop()
    {
        plainCon.reset();
        tlsCon.reset();
    }

    // The TLS endpoint's init handler runs inside get_connection: it finds the host and CA
    // file of the connection being made in im.tlsTarget.
    template <class Client>
    void Start(Transport::Impl& im, Client& client,
               std::weak_ptr<typename Client::connection_type>& slot)
    {
        websocketpp::lib::error_code ec;
        im.tlsTarget = {websocketpp::uri(url).get_host(), caFile};
        auto con = client.get_connection(url, ec);
        if (ec)
        {
            ended = true;
            if (events.fail)
                events.fail(ec.message());
            events = {};
            return;
        }
        std::weak_ptr<LinkImpl> weak = shared_from_this();
        using Hdl = websocketpp::connection_hdl;
        auto& live = im.Live(client);
        con->set_open_handler([weak, &client, &live](Hdl h) {
            auto self = weak.lock();
            if (self && !self->ended)
                return self->OnOpen();
            // Released or abandoned while its address was being resolved: websocketpp
            // connects such a connection all the same, so it is closed now.
            websocketpp::lib::error_code e;
            if (auto c = client.get_con_from_hdl(h, e))
            {
                live.insert(c);
                c->close(websocketpp::close::status::normal, "", e);
            }
        });
        con->set_message_handler([weak](Hdl, typename Client::message_ptr msg) {
            if (auto self = weak.lock())
                self->OnMessage(std::move(msg->get_raw_payload()),
                                msg->get_opcode() == websocketpp::frame::opcode::text);
        });
        con->set_fail_handler([weak, &client, &live](Hdl h) {
            websocketpp::lib::error_code e;
            auto c = client.get_con_from_hdl(h, e);
            live.erase(c);
            if (auto self = weak.lock(); self && c)
                self->OnFail(c);
        });
        con->set_close_handler([weak, &client, &live](Hdl h) {
            websocketpp::lib::error_code e;
            auto c = client.get_con_from_hdl(h, e);
            live.erase(c);
            if (auto self = weak.lock(); self && c)
                self->OnClose(c);
        });
        live.insert(con);
        slot = con;
        client.connect(con);
    }
};

std::string NormaliseUrl(const std::string& url)
{
    auto colon = url.find("://");
    if (colon == std::string::npos)
        throw std::invalid_argument("not a ws:// or wss:// URL: " + url);
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme != "ws" && scheme != "wss")
        throw std::invalid_argument("not a ws:// or wss:// URL: " + url);
    std::string out = scheme + url.substr(colon);
    websocketpp::uri parsed(out);
    if (!parsed.get_valid() || parsed.get_host().empty())
        throw std::invalid_argument("malformed WebSocket URL: " + url);
    return out;
}

Transport::Transport() : m_impl(std::make_shared<Impl>())
{
    auto& im = *m_impl;
    Quiet(im.plain);
    Quiet(im.tls);
    im.plain.init_asio(&im.io);
    im.tls.init_asio(&im.io);
    im.tls.set_tls_init_handler([&im](websocketpp::connection_hdl) {
        return MakeTlsContext(im.tlsTarget.host, im.tlsTarget.caFile);
    });
    im.thread = std::thread([&im] { im.io.run(); });
}

Transport::~Transport()
{
    auto& im = *m_impl;
    // Every connection ends at once, and the thread returns.
    asio::post(im.io, [&im] {
        auto plain = std::move(im.plainLive);
        auto tls = std::move(im.tlsLive);
        for (auto& c : plain)
            Abandon(*c);
        for (auto& c : tls)
            Abandon(*c);
        // What the ended connections still have in flight (a timer, a shutdown) is dropped
        // with the I/O context rather than waited for.
        im.io.stop();
    });
    im.stopping = true;
    im.work.reset();
    im.thread.join();
}

std::shared_ptr<Link> Transport::Connect(const std::string& url, const std::string& caFile,
                                         LinkEvents events)
{
    auto link = std::make_shared<LinkImpl>();
    link->transport = m_impl;
    link->url = url;
    link->caFile = caFile;
    link->secure = url.compare(0, 6, "wss://") == 0;
    auto* im = m_impl.get();
    m_impl->Post([link, im, events = std::move(events)]() mutable {
        link->events = std::move(events);
        if (link->secure)
            link->Start(*im, im->tls, link->tlsCon);
        else
            link->Start(*im, im->plain, link->plainCon);
    });
    return link;
}

} // namespace engine::websocket_detail
