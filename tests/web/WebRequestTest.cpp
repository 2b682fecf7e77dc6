// The engine's web request against servers on 127.0.0.1: the in-process test server for
// HTTP, nginx-light with certificates made at test time for HTTPS, zip files for jar URLs.
#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "web/TestHttpServer.h"
#include "web/TlsServer.h"
#include "web/WebRequest.h"
#include "web/WebTestSupport.h"

using engine::WebRequest;
using Result = engine::WebRequest::Result;
using namespace web_test;

namespace {

// Gives a game object a component on which a test can start a coroutine.
struct Host : engine::Component
{};

// gtest builds a new fixture for each test, so the engine, the server and its list of recorded
// requests start fresh every time.
class WebRequestTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ClearProxyEnvironment(); }
    // The certificate setting is static, not part of a request, so without this reset one test's
    // choice would carry over into the next.
    void TearDown() override { WebRequest::SetTestCertificateAuthorities(""); }

    // Sends a GET and steps the engine until it is done. It uses EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value; after a timeout the caller
    // therefore gets a request that is still running.
    std::shared_ptr<WebRequest> Fetch(const std::string& url, int timeoutMs = 10000)
    {
        auto r = WebRequest::Get(url);
        r->SendWebRequest();
        EXPECT_TRUE(StepUntil(
            engine, [&] { return r->isDone(); }, timeoutMs))
            << url;
        return r;
    }

    engine::Engine engine;
    TestHttpServer server;
};

TEST_F(WebRequestTest, GetDeliversStatusHeadersAndBodyAndSendsCustomHeaders)
{
    std::string body = TestHttpServer::Generated(0, 300000);
    server.Serve("/a.bin", Resource::Of(Mode::Range, body));
    auto r = WebRequest::Get(server.Url("/a.bin"));
    // An open-ended range from offset 1000 of 300000 bytes leaves 299000, the last one at index
    // 299999. The Content-Range and length checks below follow from these numbers.
    r->SetRequestHeader("Range", "bytes=1000-");
    r->SetRequestHeader("X-Game", "first");
    r->SetRequestHeader("x-game", "second"); // same name: replaced, not repeated
    // Sending returns the request itself, which is what lets a routine write co_await
    // r->SendWebRequest().
    EXPECT_EQ(r->SendWebRequest(), r);
    EXPECT_FALSE(r->isDone());
    ASSERT_TRUE(StepUntil(engine, [&] { return r->isDone(); }));

    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->responseCode(), 206);
    EXPECT_EQ(r->GetResponseHeader("content-range"), "bytes 1000-299999/300000");
    EXPECT_EQ(r->contentLength(), 299000);
    EXPECT_EQ(r->downloadedBytes(), 299000u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing 299000 bytes.
    EXPECT_TRUE(r->body() == std::string_view(body).substr(1000));
    EXPECT_FLOAT_EQ(r->progress(), 1.0f);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].Header("Range"), "bytes=1000-");
    EXPECT_EQ(requests[0].Header("X-Game"), "second");
    int games = 0;
    // Either spelling may go out on the wire, so both are counted; a total of 2 would mean the
    // second call had added a header instead of replacing it.
    for (auto& h : requests[0].headers)
        games += h.first == "X-Game" || h.first == "x-game";
    EXPECT_EQ(games, 1);
}

TEST_F(WebRequestTest, BodyIsReadableWhileItArrivesAndCanBeReleasedAsItIsConsumed)
{
    std::string body = TestHttpServer::Generated(0, 20 * 1000);
    // Twenty pieces of 1000 bytes, 15 ms apart, take about 300 ms, which leaves many frames in
    // which just a part has arrived.
    server.Serve("/drip", Resource::Of(Mode::Drip, body).Drip(1000, 15));
    auto r = WebRequest::Get(server.Url("/drip"));
    r->SendWebRequest();

    std::string consumed;
    // A set, so frames that bring no new bytes do not count twice.
    std::set<uint64_t> seenBeforeDone;
    ASSERT_TRUE(StepUntil(engine, [&] {
        if (r->downloadedBytes() > consumed.size())
        {
            // downloadedBytes counts from the start of the response, while body() holds what has
            // not been discarded. With 3000 bytes consumed and 2000 more arrived, the offset is
            // 3000, the body 2000 long and the count 5000.
            EXPECT_EQ(r->bodyOffset(), consumed.size());
            consumed.append(r->body());
            r->DiscardBodyBefore(r->downloadedBytes());
            EXPECT_TRUE(r->body().empty());
            EXPECT_EQ(r->downloadedBytes(), consumed.size()); // discarding keeps the count
        }
        if (!r->isDone())
            seenBeforeDone.insert(r->downloadedBytes());
        return r->isDone() && r->downloadedBytes() == consumed.size();
    }));
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(consumed, body);
    // Several partial lengths were visible before the request finished.
    EXPECT_GE(std::count_if(seenBeforeDone.begin(), seenBeforeDone.end(),
                            [&](uint64_t n) { return n > 0 && n < body.size(); }),
              5);
}

TEST_F(WebRequestTest, ErrorStatusFailsAsSoonAsItsHeadersArriveAndDeliversNoBody)
{
    server.Serve("/missing", Resource::Of(Mode::NotFound));
    auto r = Fetch(server.Url("/missing"));
    EXPECT_EQ(r->result(), Result::ProtocolError);
    EXPECT_TRUE(r->isFailed());
    EXPECT_EQ(r->responseCode(), 404);
    EXPECT_EQ(r->error(), "HTTP/1.1 404 Not Found");
    // The server does send an HTML page with its 404, so zero here means the page was withheld,
    // not that there was none.
    EXPECT_EQ(r->downloadedBytes(), 0u);
    EXPECT_EQ(r->text(), "");
}

TEST_F(WebRequestTest, BrokenTransfersFailWithAConnectionError)
{
    // The response announces 10000 bytes and the connection closes after 3000, so the client can
    // tell that the body is cut short.
    server.Serve("/early", Resource::Of(Mode::CloseEarly, std::string(10000, 'x')).Limit(3000));
    int closedPort = 0;
    {
        TestHttpServer gone; // its port is free again once it is destroyed
        closedPort = gone.port();
    }
    // The first URL breaks in the middle of a body, the second finds nobody listening. Both must
    // end in the same result, each with an error text.
    for (std::string url :
         {server.Url("/early"), "http://127.0.0.1:" + std::to_string(closedPort) + "/"})
    {
        auto r = Fetch(url);
        EXPECT_EQ(r->result(), Result::ConnectionError) << url;
        EXPECT_FALSE(r->error().empty()) << url;
    }
}

TEST_F(WebRequestTest, OnlyHttpAndHttpsAreFetchedRedirectsIncluded)
{
    server.Serve("/a", Resource::Of(Mode::Range, "payload"));
    server.Serve("/to-a", Resource::RedirectTo("/a"));
    server.Serve("/to-file", Resource::RedirectTo("file:///etc/hostname"));
    server.Serve("/to-ftp",
                 Resource::RedirectTo("ftp://127.0.0.1:" + std::to_string(server.port()) + "/a"));
    std::string host = "127.0.0.1:" + std::to_string(server.port());
    // ok marks the URLs that must deliver the payload. The letter case of a scheme must change
    // nothing: "hTtP" is still fetched and "FILE" is still refused.
    struct Case
    {
        std::string url;
        bool ok;
    } cases[] = {
        {"http://" + host + "/a", true},
        {"HTTP://" + host + "/a", true},
        {"hTtP://" + host + "/a", true},
        {"http://" + host + "/to-a", true},
        {"ftp://" + host + "/a", false},
        {"gopher://" + host + "/a", false},
        {"file:///etc/hostname", false},
        {"FILE:///etc/hostname", false},
        {host + "/a", false}, // no scheme: not guessed
        {"http://" + host + "/to-file", false},
        {"http://" + host + "/to-ftp", false},
    };
    for (auto& c : cases)
    {
        auto r = Fetch(c.url);
        EXPECT_EQ(r->result() == Result::Success, c.ok) << c.url << ": " << r->error();
        if (c.ok)
            EXPECT_EQ(r->text(), "payload") << c.url;
        else
            EXPECT_EQ(r->downloadedBytes(), 0u) << c.url;
    }
    // The refused schemes never reached the server; the refused redirects got no further.
    for (auto& req : server.Requests())
        EXPECT_TRUE(req.target == "/a" || req.target.starts_with("/to-")) << req.target;
    // Three direct URLs in different letter case plus the redirect from /to-a make four. A fifth
    // would mean that a refused URL had been fetched after all.
    EXPECT_EQ(server.RequestCount("/a"), 4u);
}

TEST_F(WebRequestTest, HeadersThatWouldBreakTheRequestAreRefused)
{
    auto r = WebRequest::Get(server.Url("/a"));
    // A line break inside a name or value would end the header line and let the rest of the text
    // pass as a header of its own. A lone \n is tested as well as \r\n.
    EXPECT_THROW(r->SetRequestHeader("X-A", "1\r\nEvil: yes"), std::invalid_argument);
    EXPECT_THROW(r->SetRequestHeader("X-A", "1\nEvil: yes"), std::invalid_argument);
    EXPECT_THROW(r->SetRequestHeader("Evil: yes\r\nX-A", "1"), std::invalid_argument);
    EXPECT_THROW(r->SetRequestHeader("", "1"), std::invalid_argument);
    // The explicit length keeps the NUL inside the string; built from the literal alone it would
    // stop at "a" and be a valid value.
    EXPECT_THROW(r->SetRequestHeader("X-A", std::string("a\0b", 3)), std::invalid_argument);
    // The refusals above leave the request usable. Once it is sent it is frozen, and further
    // changes raise logic_error, unlike the invalid_argument for bad values.
    r->SetRequestHeader("X-A", "fine");
    r->SendWebRequest();
    EXPECT_THROW(r->SetRequestHeader("X-B", "late"), std::logic_error);
    EXPECT_THROW(r->SendWebRequest(), std::logic_error);
}

TEST_F(WebRequestTest, ReleasingOrAbortingARunningRequestEndsItsTransfer)
{
    // 2000 of the 100000 bytes arrive and then nothing more, so a count of 2000 is a steady point
    // at which the transfer is known to be open.
    server.Serve("/stall", Resource::Of(Mode::Stall, std::string(100000, 's')).Limit(2000));
    {
        // r is the test's only reference and the lambda borrows it, so the end of this block
        // releases the request. The hang-up counted by the server shows that the connection closed
        // with it.
        auto r = WebRequest::Get(server.Url("/stall"));
        r->SendWebRequest();
        ASSERT_TRUE(StepUntil(engine, [&] { return r->downloadedBytes() == 2000; }));
    }
    EXPECT_TRUE(server.WaitForHangups(1, 5000));

    auto r = WebRequest::Get(server.Url("/stall"));
    r->SendWebRequest();
    int completions = 0;
    r->completed.Add([&](engine::AsyncOperation&) { ++completions; });
    ASSERT_TRUE(StepUntil(engine, [&] { return r->downloadedBytes() == 2000; }));
    // Abort completes the request on the spot: the checks that follow run without another engine
    // step.
    r->Abort();
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->result(), Result::ConnectionError);
    EXPECT_EQ(r->error(), "Request aborted");
    // The count runs over the whole test, so 2 is the released request plus this one.
    EXPECT_TRUE(server.WaitForHangups(2, 5000));
    // More frames give a second completion the chance to show itself.
    StepFor(engine, 30);
    EXPECT_EQ(completions, 1);
}

TEST_F(WebRequestTest, StalledTransfersAndHugeHeadersFailWithTheirReason)
{
    server.Serve("/stall", Resource::Of(Mode::Stall, std::string(100000, 's')).Limit(2000));
    auto r = WebRequest::Get(server.Url("/stall"));
    EXPECT_EQ(r->stallTimeout(), 60.0);
    r->SetStallTimeout(0.3);
    // Stalls on the same resource as r but with the limit off. That it is still running when r has
    // failed shows that 0 means no limit, not an instant timeout.
    auto quiet = WebRequest::Get(server.Url("/stall"));
    quiet->SetStallTimeout(0); // off
    r->SendWebRequest();
    quiet->SendWebRequest();
    EXPECT_THROW(r->SetStallTimeout(1), std::logic_error);
    ASSERT_TRUE(StepUntil(engine, [&] { return r->isDone(); }, 5000));
    EXPECT_EQ(r->result(), Result::ConnectionError);
    EXPECT_EQ(r->error(), "transfer stalled for 0.3 s");
    // The bytes that came before the stall stay counted.
    EXPECT_EQ(r->downloadedBytes(), 2000u);
    EXPECT_FALSE(quiet->isDone());
    quiet->Abort();
    // NaN is in the list because every ordered comparison with it is false, so a check for
    // negative values alone would let it through.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(WebRequest::Get(server.Url("/stall"))->SetStallTimeout(bad),
            std::invalid_argument);

    // Past curl's limit a header once reported "Out of memory".
    server.Serve("/huge", Resource::Of(Mode::HugeHeader, "body").Limit(200000));
    auto huge = WebRequest::Get(server.Url("/huge"));
    huge->SendWebRequest();
    ASSERT_TRUE(StepUntil(engine, [&] { return huge->isDone(); }, 5000));
    EXPECT_EQ(huge->error(), "the response header is too large");
}

TEST_F(WebRequestTest, SlowPollingPausesTheTransferInsteadOfBufferingEverything)
{
    // 40 MiB, or 41943040 bytes. The server generates them as it sends, so it does not hold the
    // body in memory.
    const size_t size = size_t(40) << 20;
    server.Serve("/big", Resource::GeneratedOf(Mode::Range, size));
    auto r = WebRequest::Get(server.Url("/big"));
    r->SendWebRequest();
    std::this_thread::sleep_for(std::chrono::milliseconds(400)); // no frames: nobody polls
    // Polled by hand, without a frame, so the count shows what a single poll hands over after 400
    // ms of neglect: something, but no more than 16 MiB of the 40.
    r->Poll();
    EXPECT_GT(r->downloadedBytes(), 0u);
    EXPECT_LE(r->downloadedBytes(), size_t(16) << 20);

    uint64_t checked = 0;
    bool same = true;
    ASSERT_TRUE(StepUntil(
        engine,
        [&] {
            if (r->downloadedBytes() > checked)
            {
                // Each pass discards all it has checked, so the body must begin exactly at
                // `checked`, and only that slice is generated for comparison. After a first
                // mismatch `same` stays false and the comparison is skipped.
                same = same && r->body() == TestHttpServer::Generated(checked, r->body().size());
                checked = r->downloadedBytes();
                r->DiscardBodyBefore(checked);
            }
            return r->isDone() && checked == r->downloadedBytes();
        },
        30000));
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(checked, size);
    EXPECT_TRUE(same);
}

TEST_F(WebRequestTest, RoutinesAwaitTheRequestAndResumeOnALaterFrame)
{
    server.Serve("/a", Resource::Of(Mode::Range, "routine body"));
    auto host = engine::GameObject::Create("host")->AddComponent<Host>();
    std::string seen;
    bool resumed = false;
    auto request = WebRequest::Get(server.Url("/a"));
    // Everything comes in as parameters because those are copied into the coroutine frame, where
    // the shared_ptr keeps the request alive during the wait. Captures would stay behind in the
    // lambda object.
    auto routine = [](std::shared_ptr<WebRequest> r, std::string* out,
                      bool* flag) -> engine::Routine {
        co_await r->SendWebRequest();
        *out = r->text();
        *flag = true;
    };
    host->StartCoroutine(routine(request, &seen, &resumed));
    int completions = 0;
    // Added after the routine was started, yet it must still run first: the flag may not be set
    // while completion is being reported.
    request->completed.Add([&](engine::AsyncOperation&) {
        ++completions;
        EXPECT_FALSE(resumed); // the routine resumes on the frame after completion
    });
    ASSERT_TRUE(StepUntil(engine, [&] { return resumed; }));
    EXPECT_EQ(seen, "routine body");
    EXPECT_EQ(completions, 1);
}
// Collects what the network thread streams, and can fail after a given byte count.
struct CollectingSink : engine::BodySink
{
    // Write runs on the network thread while the test thread calls Take, so both lock this before
    // touching `bytes`.
    std::mutex mutex;
    std::string bytes;
    // The largest total the sink accepts; the default never fails. Tests set it without the lock,
    // so it has to be set before the request is sent.
    size_t failAfter = SIZE_MAX;
    // Atomic because a test reads it while the transfer runs, without taking the lock.
    std::atomic<int> writes{0};
    void Write(const char* data, size_t size) override
    {
        std::lock_guard lock(mutex);
        // A block is taken whole or not at all. With a limit of 100000 and 98304 bytes held, a
        // block of 16384 would make 114688, so it throws and 98304 remain.
        if (bytes.size() + size > failAfter)
            throw std::runtime_error("disk full");
        bytes.append(data, size);
        ++writes;
    }
    // Returns a copy made under the lock; the sink keeps its bytes.
    std::string Take()
    {
        std::lock_guard lock(mutex);
        return bytes;
    }
};

TEST_F(WebRequestTest, AStreamedBodyReachesItsSinkInOrderWhetherSetBeforeOrAfterSending)
{
    const size_t size = size_t(12) << 20;
    server.Serve("/big", Resource::GeneratedOf(Mode::Range, size));
    struct Case
    {
        const char* name;
        bool before;
    } cases[] = {{"set before sending", true}, {"set once bytes wait for a poll", false}};
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto sink = std::make_shared<CollectingSink>();
        auto r = WebRequest::Get(server.Url("/big"));
        if (c.before)
            r->StreamBodyTo(sink);
        r->SendWebRequest();
        std::string held;
        if (!c.before)
        {
            // Some bytes are polled into the body, more wait (the transfer pauses on them).
            ASSERT_TRUE(StepUntil(engine, [&] { return r->downloadedBytes() > 0; }));
            held = std::string(r->body());
            // No frame runs during this sleep, so bytes arrive that no poll has picked up. They
            // must go to the sink when it is set, neither lost nor added to the body.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            r->StreamBodyTo(sink);
            EXPECT_EQ(r->body(), held); // held bytes stay for the caller
        }
        ASSERT_TRUE(StepUntil(engine, [&] { return r->isDone(); }, 30000));
        EXPECT_EQ(r->result(), Result::Success);
        EXPECT_EQ(r->downloadedBytes(), size);
        EXPECT_EQ(r->body().size(), held.size());
        // Joining both parts catches a gap, a repeat or a swap at the handover. With the sink set
        // before sending, `held` is empty and the sink must have the whole body.
        EXPECT_TRUE(held + sink->Take() == TestHttpServer::Generated(0, size));
        EXPECT_EQ(r->sinkFailure(), nullptr);
        EXPECT_THROW(r->StreamBodyTo(sink), std::logic_error);
    }
    EXPECT_THROW(WebRequest::Get("http://127.0.0.1/")->StreamBodyTo(nullptr),
                 std::invalid_argument);
}

TEST_F(WebRequestTest, ASinkThatThrowsFailsTheRequestAndAReleasedRequestNeverCallsIt)
{
    server.Serve("/big", Resource::GeneratedOf(Mode::Range, size_t(8) << 20));
    auto sink = std::make_shared<CollectingSink>();
    sink->failAfter = 100000;
    auto r = WebRequest::Get(server.Url("/big"));
    r->StreamBodyTo(sink);
    r->SendWebRequest();
    ASSERT_TRUE(StepUntil(engine, [&] { return r->isDone(); }, 10000));
    EXPECT_EQ(r->result(), Result::DataProcessingError);
    EXPECT_EQ(r->error(), "disk full");
    // error() carries just the message; the stored exception keeps its type for the caller. The
    // null check uses ASSERT because rethrowing a null exception_ptr is undefined behaviour.
    ASSERT_NE(r->sinkFailure(), nullptr);
    EXPECT_THROW(std::rethrow_exception(r->sinkFailure()), std::runtime_error);
    EXPECT_LE(sink->Take().size(), 100000u);

    // 200 pieces at 2 ms each last about 400 ms, so after four writes the transfer is still well
    // under way when the block below releases it.
    server.Serve("/drip", Resource::Of(Mode::Drip, std::string(200000, 'd')).Drip(1000, 2));
    auto slow = std::make_shared<CollectingSink>();
    {
        auto d = WebRequest::Get(server.Url("/drip"));
        d->StreamBodyTo(slow);
        d->SendWebRequest();
        ASSERT_TRUE(StepUntil(engine, [&] { return slow->writes > 3; }));
    }
    // Read right after the release. At one piece every 2 ms, the next 100 ms would bring dozens of
    // writes, so an equal count shows that the sink was let go by the time the request was gone.
    int after = slow->writes;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(slow->writes, after);
}

// ---- jar:file archive reads

class ArchiveTest : public WebRequestTest
{
protected:
    void SetUp() override
    {
        archive = dir / "package.apk";
        big = TestHttpServer::Generated(7, 3 << 20);
        int err = 0;
        zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        // libzip does not copy the buffer given to zip_source_buffer; it reads it during
        // zip_close. The strings passed in must live until then, which is why they are members. A
        // failed ASSERT_GE leaves the lambda only, not SetUp.
        auto add = [&](const char* name, const std::string& bytes, bool store) {
            auto* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
            zip_int64_t i = zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(i, 0);
            if (store)
                zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
        };
        small = "\xEF\xBB\xBFline one\nline two";
        damaged = "MARKER-" + std::string(5000, 'd');
        add("assets/small.txt", small, false);
        add("assets/big.bin", big, false);
        add("assets/damaged.bin", damaged, true);
        ASSERT_EQ(zip_close(z), 0);
        // Flip a stored byte of the damaged entry: its checksum no longer matches.
        std::string bytes = ReadFile(archive);
        auto at = bytes.find("MARKER-");
        ASSERT_NE(at, std::string::npos);
        // Offset 100 lies past the seven characters of the marker, among the d's. Flipping 0x20
        // turns 'd' (0x64) into 'D' (0x44), and the file keeps its length, so the archive still
        // opens.
        bytes[at + 100] ^= 0x20;
        WriteFile(archive, bytes);
    }

    // The text before "!/" is the archive's path and the text after it the entry's full name,
    // folders included: Jar("assets/small.txt") ends in "package.apk!/assets/small.txt".
    std::string Jar(const std::string& entry) const
    {
        return "jar:file://" + archive + "!/" + entry;
    }

    TempDir dir;
    std::string archive, small, big, damaged;
};

TEST_F(ArchiveTest, EntriesAreReadLikeHttpBodies)
{
    auto text = Fetch(Jar("assets/small.txt"));
    EXPECT_EQ(text->result(), Result::Success);
    EXPECT_EQ(text->responseCode(), 200);
    EXPECT_EQ(text->text(), "line one\nline two"); // the byte-order mark is not text
    // body() keeps the raw bytes: 3 for the mark and 17 of text make 20, where text() has 17.
    EXPECT_EQ(text->body(), small);

    auto r = Fetch(Jar("assets/big.bin")); // many read slices
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(r->contentLength(), int64_t(big.size()));
    EXPECT_TRUE(r->body() == big);
}

TEST_F(ArchiveTest, AnEntryCanStreamToASink)
{
    auto sink = std::make_shared<CollectingSink>();
    auto r = WebRequest::Get(Jar("assets/big.bin"));
    r->StreamBodyTo(sink);
    r->SendWebRequest();
    ASSERT_TRUE(StepUntil(engine, [&] { return r->isDone(); }));
    EXPECT_EQ(r->result(), Result::Success);
    // The sink was set before sending, so nothing is held in the request itself.
    EXPECT_TRUE(r->body().empty());
    EXPECT_TRUE(sink->Take() == big);

    auto failing = std::make_shared<CollectingSink>();
    failing->failAfter = 1000;
    auto f = WebRequest::Get(Jar("assets/big.bin"));
    f->StreamBodyTo(failing);
    f->SendWebRequest();
    ASSERT_TRUE(StepUntil(engine, [&] { return f->isDone(); }));
    EXPECT_EQ(f->result(), Result::DataProcessingError);
    EXPECT_EQ(f->error(), "disk full");
}

TEST_F(ArchiveTest, MissingOrDamagedEntriesFail)
{
    // The code tells how far a read got: 0 when no archive could be opened, 404 when the archive
    // has no such entry, 200 when the entry was found but its data failed the checksum.
    struct Case
    {
        std::string url;
        Result result;
        long code;
    } cases[] = {
        {Jar("assets/none.txt"), Result::ProtocolError, 404},
        {Jar("small.txt"), Result::ProtocolError, 404},
        {"jar:file://" + (dir / "absent.apk") + "!/assets/small.txt", Result::ConnectionError, 0},
        {"jar:file://" + archive + "/assets/small.txt", Result::ConnectionError, 0}, // no "!/"
        {Jar("assets/damaged.bin"), Result::DataProcessingError, 200},
    };
    for (auto& c : cases)
    {
        auto r = Fetch(c.url);
        EXPECT_EQ(r->result(), c.result) << c.url;
        EXPECT_EQ(r->responseCode(), c.code) << c.url;
        EXPECT_FALSE(r->error().empty()) << c.url;
    }
}

// ---- HTTPS

class RecordingHandler : public engine::CertificateHandler
{
public:
    explicit RecordingHandler(bool accept) : m_accept(accept) {}
    bool ValidateCertificate(const std::vector<uint8_t>& certificateData) override
    {
        std::lock_guard lock(m_mutex); // called on the network thread
        // Kept as a string so that it compares directly with what TlsServer::Der returns.
        m_seen.emplace_back(certificateData.begin(), certificateData.end());
        return m_accept;
    }
    std::vector<std::string> seen() const
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    bool m_accept;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

// One TLS server is shared by the whole suite, since making certificates and starting nginx for
// each test would be slow. Tests must therefore leave its files as they found them.
class HttpsTest : public WebRequestTest
{
protected:
    static void SetUpTestSuite()
    {
        // The static function here hides the one in the base fixture, which gtest then does not
        // call, so its work is repeated.
        ClearProxyEnvironment();
        tls = new TlsServer();
        tls->Put("hello.txt", "secure hello");
    }
    static void TearDownTestSuite()
    {
        // Deleting the server stops nginx and removes its folder. If the constructor threw, the
        // pointer is still null and delete does nothing.
        delete tls;
        tls = nullptr;
    }

    // Fetch sends at once and leaves no room to set a handler, hence this variant.
    std::shared_ptr<WebRequest> FetchWith(const std::string& url,
                                          std::shared_ptr<engine::CertificateHandler> handler)
    {
        auto r = WebRequest::Get(url);
        r->SetCertificateHandler(std::move(handler));
        r->SendWebRequest();
        EXPECT_TRUE(StepUntil(engine, [&] { return r->isDone(); })) << url;
        return r;
    }

    static TlsServer* tls;
};

TlsServer* HttpsTest::tls = nullptr;

TEST_F(HttpsTest, StandardValidationDecidesForEveryHttpsUrl)
{
    // Each failing row has one flaw: an unknown issuer, a wrong host or a past date. The rows with
    // another spelling of the scheme show that validation cannot be skipped by writing "HTTPS".
    struct Case
    {
        Cert cert;
        bool testCa;
        std::string scheme;
        bool ok;
    } cases[] = {
        {Cert::Trusted, true, "https", true},     {Cert::Trusted, true, "HTTPS", true},
        {Cert::Trusted, false, "https", false}, // the system store does not know the test CA
        {Cert::SelfSigned, true, "https", false}, {Cert::SelfSigned, true, "HTTPS", false},
        {Cert::SelfSigned, true, "Https", false}, {Cert::WrongHost, true, "https", false},
        {Cert::Expired, true, "https", false},
    };
    for (auto& c : cases)
    {
        // Set anew for each row, because the setting is shared by all requests and the rows
        // differ.
        WebRequest::SetTestCertificateAuthorities(c.testCa ? tls->caFile() : "");
        std::string url = tls->Url(c.cert, "/hello.txt", c.scheme);
        auto r = Fetch(url);
        EXPECT_EQ(r->result() == Result::Success, c.ok) << url << " " << r->error();
        EXPECT_EQ(r->text(), c.ok ? "secure hello" : "") << url;
        if (!c.ok)
        {
            EXPECT_EQ(r->result(), Result::ConnectionError) << url;
            EXPECT_FALSE(r->error().empty()) << url;
        }
    }
}

TEST_F(HttpsTest, CertificateHandlerSeesTheLeafAndCanOnlyRefuse)
{
    WebRequest::SetTestCertificateAuthorities(tls->caFile());
    auto accepting = std::make_shared<RecordingHandler>(true);
    auto r = FetchWith(tls->Url(Cert::Trusted, "/hello.txt"), accepting);
    EXPECT_EQ(r->result(), Result::Success) << r->error();
    ASSERT_EQ(accepting->seen().size(), 1u);
    // The handler gets the server's own certificate in DER form, not that of the CA which signed
    // it.
    EXPECT_EQ(accepting->seen()[0], tls->Der(Cert::Trusted));

    // Redirected on the same server: still checked, still accepted.
    auto redirected = std::make_shared<RecordingHandler>(true);
    r = FetchWith(tls->Url(Cert::Trusted, "/redirect"), redirected);
    EXPECT_EQ(r->result(), Result::Success) << r->error();
    EXPECT_EQ(r->text(), "secure hello");
    // A lower bound, since the redirected request may reuse the first connection or open another.
    EXPECT_GE(redirected->seen().size(), 1u);

    auto refusing = std::make_shared<RecordingHandler>(false);
    r = FetchWith(tls->Url(Cert::Trusted, "/hello.txt"), refusing);
    EXPECT_EQ(r->result(), Result::ConnectionError);
    EXPECT_NE(r->error().find("refused"), std::string::npos) << r->error();
    // The refusal comes before any of the body is delivered.
    EXPECT_EQ(r->downloadedBytes(), 0u);

    // A handler that accepts everything cannot rescue a certificate the platform refused;
    // it is not even asked.
    for (Cert bad : {Cert::SelfSigned, Cert::WrongHost, Cert::Expired})
    {
        auto yes = std::make_shared<RecordingHandler>(true);
        r = FetchWith(tls->Url(bad, "/hello.txt"), yes);
        EXPECT_EQ(r->result(), Result::ConnectionError);
        EXPECT_TRUE(yes->seen().empty());
    }

    // Plain http does not consult it.
    server.Serve("/a", Resource::Of(Mode::Range, "plain"));
    // This handler would refuse, so the success below already shows that it was not asked.
    auto unused = std::make_shared<RecordingHandler>(false);
    r = FetchWith(server.Url("/a"), unused);
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_TRUE(unused->seen().empty());
}

} // namespace
