// The engine's WebSocket client against echo servers started here on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "websocket/EchoServer.h"
#include "websocket/WebSocket.h"

namespace {

using engine::WebSocket;
using State = WebSocket::State;
using websocket_test::EchoServer;

// Steps frames (1 ms apart) until `done` holds; false after 10 s.
bool StepUntil(engine::Engine& e, const std::function<bool()>& done)
{
    return test_support::WaitUntil(done, std::chrono::seconds(10), std::chrono::milliseconds(1),
                                   [&e] { e.Step(); });
}

// Everything a client reported, in order, with the ready state seen inside each handler.
struct Record
{
    std::vector<std::string> events;
    std::vector<State> states;
    // The payload, and true if it came as text, false if binary.
    std::vector<std::pair<std::string, bool>> messages;
    std::string error;
    int code = 0;
    std::string reason;

    // The handlers write into this Record, so events may only be delivered while it lives.
    void Watch(const std::shared_ptr<WebSocket>& ws)
    {
        // A raw pointer, because a shared_ptr captured in the client's own handlers would form a
        // cycle and keep the client alive for good.
        WebSocket* w = ws.get();
        ws->onOpen.Add([this, w] { Note("open", w); });
        ws->onMessage.Add([this, w](std::string d, bool text) {
            messages.emplace_back(std::move(d), text);
            Note("message", w);
        });
        ws->onError.Add([this, w](std::string e) {
            error = std::move(e);
            Note("error", w);
        });
        ws->onClose.Add([this, w](int c, std::string r) {
            code = c;
            reason = std::move(r);
            Note("close", w);
        });
    }
    // Reads the state while the handler is still running, which shows whether it changes before or
    // after the event is raised. events[i] and states[i] belong together.
    void Note(const char* what, WebSocket* w)
    {
        events.push_back(what);
        states.push_back(w->state());
    }
    bool Saw(const std::string& what) const
    {
        return std::find(events.begin(), events.end(), what) != events.end();
    }
};

// A test CA, a certificate it issued for 127.0.0.1, and one it issued for another host.
struct Certificates
{
    test_support::TempDir dir{"tessary-ws-certs"};
    // Makes a self-signed CA, then one key and one signing request, and signs that request twice
    // with different host names. Both server certificates therefore belong to srv.key.
    Certificates()
    {
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        Run("openssl req -x509" + ec + " -keyout " + P("ca.key") + " -out " + P("ca.crt") +
            " -days 2 -subj /CN=Tessary-WS-Test-CA");
        Run("openssl req" + ec + " -keyout " + P("srv.key") + " -out " + P("srv.csr") +
            " -subj /CN=127.0.0.1");
        // The test URLs name the host by its address, so the matching certificate needs an IP
        // entry; a DNS entry alone would not cover 127.0.0.1.
        test_support::WriteFile(dir / "ip.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        test_support::WriteFile(dir / "wrong.ext", "subjectAltName=DNS:wrong.invalid\n");
        const std::string sign = "openssl x509 -req -in " + P("srv.csr") + " -CA " + P("ca.crt") +
                                 " -CAkey " + P("ca.key") + " -CAcreateserial -days 2";
        Run(sign + " -extfile " + P("ip.ext") + " -out " + P("srv.crt"));
        Run(sign + " -extfile " + P("wrong.ext") + " -out " + P("wrong.crt"));
    }
    std::string P(const std::string& name) const { return dir / name; }
    // Throws on a non-zero exit status, so a test stops at the command that failed instead of at a
    // puzzling TLS error later.
    static void Run(const std::string& cmd)
    {
        int status = 0;
        test_support::Shell(cmd + " 2>&1", &status);
        if (status != 0)
            throw std::runtime_error("failed: " + cmd);
    }
};

class WebSocketTest : public ::testing::Test
{
protected:
    // The CA setting is static and would carry over into later tests. TearDown also runs when an
    // ASSERT has ended the test early.
    void TearDown() override { WebSocket::SetTestCertificateAuthorities(""); }
    // Events reach the handlers while this engine is stepped, which is why the tests wait with
    // StepUntil.
    engine::Engine eng;
};

// Takes one client through its whole life and checks at each stage which calls are refused.
TEST_F(WebSocketTest, ReadyStatesEventsAndRoundTrips)
{
    EchoServer server;
    auto ws = std::make_shared<WebSocket>(server.Url("/echo"));
    Record r;
    r.Watch(ws);
    // A client is already Connecting before Connect() is called, so the state alone does not tell
    // whether an attempt has begun.
    EXPECT_EQ(ws->state(), State::Connecting);
    EXPECT_THROW(ws->Send("early"), std::logic_error); // nothing is queued
    ws->Connect();
    EXPECT_EQ(ws->state(), State::Connecting);
    EXPECT_THROW(ws->Connect(), std::logic_error);
    ASSERT_TRUE(StepUntil(eng, [&] { return r.Saw("open"); }));
    EXPECT_EQ(ws->state(), State::Open);

    // The length is given because the leading zero byte would otherwise end the string: four bytes
    // up to the blank plus the six of "binary" make 10. The byte 0xff is not valid UTF-8, so this
    // must travel as a binary message.
    const std::string bytes("\0\x01\xff binary", 10);
    ws->Send("hello");
    ws->Send(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(StepUntil(eng, [&] { return r.messages.size() == 2; }));
    EXPECT_EQ(r.messages[0], std::make_pair(std::string("hello"), true));
    EXPECT_EQ(r.messages[1], std::make_pair(bytes, false));

    ws->Close(1000, "bye");
    // Close() changes the state at once; Closed follows only with the close event, in a later
    // frame.
    EXPECT_EQ(ws->state(), State::Closing);
    ws->Close(); // already closing: nothing
    ASSERT_TRUE(StepUntil(eng, [&] { return r.Saw("close"); }));
    // Comparing the whole list also rules out an extra error or a second open.
    EXPECT_EQ(r.events, (std::vector<std::string>{"open", "message", "message", "close"}));
    // The state changes with the event that announces it.
    EXPECT_EQ(r.states,
              (std::vector<State>{State::Open, State::Open, State::Open, State::Closed}));
    EXPECT_EQ(r.code, 1000);
    EXPECT_EQ(r.reason, "bye");
    EXPECT_THROW(ws->Send("late"), std::logic_error);
    // A client serves for one connection; after the close a new one has to be made.
    EXPECT_THROW(ws->Connect(), std::logic_error);
}

TEST_F(WebSocketTest, ServerCloseCarriesItsCodeAndReason)
{
    EchoServer server;
    auto ws = std::make_shared<WebSocket>(server.Url());
    Record r;
    r.Watch(ws);
    ws->Connect();
    ASSERT_TRUE(StepUntil(eng, [&] { return r.Saw("open"); }));
    // The echo server takes this text as a command, so the close starts on its side.
    ws->Send("close 4001 going away now");
    ASSERT_TRUE(StepUntil(eng, [&] { return r.Saw("close"); }));
    EXPECT_EQ(r.code, 4001);
    EXPECT_EQ(r.reason, "going away now");
    EXPECT_EQ(ws->state(), State::Closed);
    // A close the server asked for is an orderly end, whatever its code, and raises no error.
    EXPECT_FALSE(r.Saw("error"));
}

TEST_F(WebSocketTest, RefusedConnectionRaisesErrorThenClose1006)
{
    int port;
    {
        EchoServer gone; // a port that was just free and is closed again
        // The server's destructor joins its thread at the end of this block, so by the time the
        // client connects nobody listens on the port.
        port = gone.port();
    }
    auto ws = std::make_shared<WebSocket>("ws://127.0.0.1:" + std::to_string(port) + "/");
    Record r;
    r.Watch(ws);
    ws->Connect();
    ASSERT_TRUE(StepUntil(eng, [&] { return r.Saw("close"); }));
    EXPECT_EQ(r.events, (std::vector<std::string>{"error", "close"}));
    // The error handler still sees Connecting; the state moves on only with the close event.
    EXPECT_EQ(r.states, (std::vector<State>{State::Connecting, State::Closed}));
    EXPECT_FALSE(r.error.empty());
    // 1006 is the code WebSocket reserves for a connection that ended without a close frame. It is
    // reported locally and never sent.
    EXPECT_EQ(r.code, 1006);
}

TEST_F(WebSocketTest, CloseWhileConnectingAbandonsWithoutError)
{
    EchoServer server;
    auto ws = std::make_shared<WebSocket>(server.Url());
    Record r;
    r.Watch(ws);
    ws->Connect();
    // No frame is stepped between Connect() and Close(), so no open event can have been delivered,
    // even if the handshake is already under way.
    ws->Close();
    EXPECT_EQ(ws->state(), State::Closing);
    ASSERT_TRUE(StepUntil(eng, [&] { return r.Saw("close"); }));
    EXPECT_EQ(r.events, (std::vector<std::string>{"close"}));
    EXPECT_EQ(ws->state(), State::Closed);

    auto never = std::make_shared<WebSocket>(server.Url());
    never->Close(); // never connected: closed at once, no events
    // Without a connection there is nothing to wait for: the state skips Closing and no frame is
    // needed.
    EXPECT_EQ(never->state(), State::Closed);
}

TEST_F(WebSocketTest, SecureConnectionsVerifyChainAndHost)
{
    Certificates certs;
    EchoServer good(certs.P("srv.crt"), certs.P("srv.key"));
    // The same key as above fits, since both certificates were signed from one request. Only the
    // host name in the certificate differs.
    EchoServer wrongHost(certs.P("wrong.crt"), certs.P("srv.key"));

    struct Case
    {
        const char* name;
        EchoServer* server;
        // Whether the client is given the test CA for this case.
        bool testCa;
        bool opens;
    } cases[] = {
        {"test CA, right host", &good, true, true},
        {"system store only", &good, false, false},
        {"test CA, certificate for another host", &wrongHost, true, false},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set anew for each case and before the client is made; otherwise the second case would
        // still trust the CA of the first.
        WebSocket::SetTestCertificateAuthorities(c.testCa ? certs.P("ca.crt") : "");
        auto ws = std::make_shared<WebSocket>(c.server->Url());
        Record r;
        r.Watch(ws);
        ws->Connect();
        // Waits for either outcome, so that an unexpected one shows up at once and not after the
        // 10 s timeout.
        ASSERT_TRUE(StepUntil(eng, [&] { return r.Saw("open") || r.Saw("close"); }));
        if (c.opens)
        {
            ws->Send("secret");
            ASSERT_TRUE(StepUntil(eng, [&] { return !r.messages.empty(); }));
            EXPECT_EQ(r.messages[0].first, "secret");
            ws->Close();
            ASSERT_TRUE(StepUntil(eng, [&] { return r.Saw("close"); }));
            // Close() without arguments ends with the normal code 1000.
            EXPECT_EQ(r.code, 1000);
        }
        else
        {
            // A failed certificate check looks to the caller just like a refused connection, and
            // open is never raised.
            EXPECT_EQ(r.events, (std::vector<std::string>{"error", "close"}));
            EXPECT_EQ(r.code, 1006);
        }
    }
}

// Has an address of its own that is never passed to Add, to try removing an unknown listener.
void NeverAdded() {}

TEST_F(WebSocketTest, ListenersAreRemovedByIdentityLastEntryFirst)
{
    // Static, because only lambdas without captures convert to the plain function pointers used
    // below.
    static std::string calls;
    engine::WebSocketEvent<> ev;
    using Fn = void (*)();
    // Function pointers can be compared, which removal by identity needs; two separate lambda
    // expressions would have different types.
    Fn a = [] { calls += "a"; };
    Fn b = [] { calls += "b"; };
    ev.Add(a);
    ev.Add(b);
    ev.Add(a);
    ev.Remove(a); // the last a goes
    ev.Remove(&NeverAdded); // never added: nothing
    ev.Raise();
    // From a, b, a the last a was removed, which leaves "ab". Removing the first one would have
    // given "ba".
    EXPECT_EQ(calls, "ab");
    ev.Remove(a);
    // The call before took the only a left, so this one finds nothing and must leave b alone.
    ev.Remove(a);
    calls.clear();
    ev.Raise();
    EXPECT_EQ(calls, "b");
    EXPECT_THROW(ev.Add(nullptr), std::invalid_argument);
}

TEST_F(WebSocketTest, HandlerErrorsAreLoggedAndTheOthersRun)
{
    EchoServer server;
    auto ws = std::make_shared<WebSocket>(server.Url());
    int opened = 0;
    // Added before the counting handler, so the count shows that the exception did not stop the
    // rest.
    ws->onOpen.Add([] { throw std::runtime_error("handler broke"); });
    ws->onOpen.Add([&] { ++opened; });
    engine::LogCapture log;
    // The error is expected, so it is kept off the test's output; the capture must still receive
    // it.
    engine::Debug::SetStderrEnabled(false);
    ws->Connect();
    ASSERT_TRUE(StepUntil(eng, [&] { return opened == 1; }));
    engine::Debug::SetStderrEnabled(true);
    EXPECT_TRUE(log.contains("handler broke"));
}

TEST_F(WebSocketTest, ReleasedClientGetsNoEventsAndClosesItsConnection)
{
    EchoServer server;
    static int events = 0;
    // The initialiser of a static runs once per process, so a repeated run of the test needs this
    // reset.
    events = 0;
    {
        auto ws = std::make_shared<WebSocket>(server.Url());
        ws->onOpen.Add([] { ++events; });
        ws->onClose.Add([](int, std::string) { ++events; });
        ws->Connect();
    } // released while connecting
    std::shared_ptr<WebSocket> open = std::make_shared<WebSocket>(server.Url());
    bool opened = false;
    // Not counted in `events`: this connection is meant to open, and only what comes after its
    // release must stay silent.
    open->onOpen.Add([&] { opened = true; });
    open->onClose.Add([](int, std::string) { ++events; });
    open->Connect();
    ASSERT_TRUE(StepUntil(eng, [&] { return opened; }));
    open.reset(); // released while open
    // The test expects nothing to happen, so there is no condition to wait for. About 50 ms of
    // frames give late events the chance to show up.
    for (int i = 0; i < 50; ++i)
    {
        eng.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(events, 0);
}

TEST_F(WebSocketTest, EngineTeardownJoinsWithConnectionsOpen)
{
    EchoServer server;
    // Declared outside the block so that the client survives the engine it was connected under.
    std::shared_ptr<WebSocket> outlives;
    {
        engine::Engine inner;
        outlives = std::make_shared<WebSocket>(server.Url());
        bool opened = false;
        outlives->onOpen.Add([&] { opened = true; });
        outlives->Connect();
        ASSERT_TRUE(StepUntil(inner, [&] { return opened; }));
    } // joins the I/O thread; the client stays but its connection is gone
    outlives->Send("into the void"); // dropped, no crash
    // A new engine's clients get a new I/O thread.
    auto again = std::make_shared<WebSocket>(server.Url());
    bool opened = false;
    again->onOpen.Add([&] { opened = true; });
    // Events for this client are delivered by the fixture's engine, which existed all along beside
    // the inner one.
    again->Connect();
    EXPECT_TRUE(StepUntil(eng, [&] { return opened; }));
}

TEST(WebSocketArguments, UrlsAndCloseCodesAreChecked)
{
    // Covers other schemes, a missing scheme, a missing host and an empty string; all are refused
    // by the constructor, before any connection attempt.
    for (const char* bad : {"http://127.0.0.1/", "ftp://127.0.0.1/", "127.0.0.1:80", "ws://",
                            "", "file:///etc/passwd"})
        EXPECT_THROW(WebSocket{bad}, std::invalid_argument) << bad;
    // The scheme may be in capitals, a query may follow the path, and an IPv6 host stands in
    // brackets.
    for (const char* good : {"ws://127.0.0.1:1/", "WSS://localhost/x?y=1", "ws://[::1]:80/"})
        EXPECT_NO_THROW(WebSocket{good}) << good;
    WebSocket ws("ws://127.0.0.1:1/");
    // Values around the limits of what a caller may send: 1000 and 3000 to 4999 are the codes the
    // browser WebSocket API allows too.
    for (int code : {0, 999, 1001, 1006, 2999, 5000})
        EXPECT_THROW(ws.Close(code), std::invalid_argument) << code;
    // A control frame carries at most 125 bytes, two of which hold the code. That leaves 123 for
    // the reason, so 124 is one too many.
    EXPECT_THROW(ws.Close(1000, std::string(124, 'x')), std::invalid_argument);
    // A refused Close() leaves the client as it was.
    EXPECT_EQ(ws.state(), State::Connecting);
    // Highest code and longest reason together. The client never connected, so it is Closed at
    // once.
    ws.Close(4999, std::string(123, 'x'));
    EXPECT_EQ(ws.state(), State::Closed);
}

} // namespace
