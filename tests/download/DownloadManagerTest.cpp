// DownloadManager against the in-process test server (and nginx-light for HTTPS): resume,
// every server behaviour a download meets, stop and dispose mid-transfer, and the order
// and number of the callbacks.
#include <gtest/gtest.h>
#include <nettle/md5.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Singleton/SingletonManager.h"
#include "Framework/Utils/DownloadManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "web/TestHttpServer.h"
#include "web/TlsServer.h"
#include "web/WebRequest.h"
#include "web/WebTestSupport.h"

using tessary::DownloadManager;
using namespace web_test;

namespace {

// Every callback of one download, in the order they came.
struct Recorder
{
    // One record serves both callbacks, so their relative order is kept. The complete flag tells
    // them apart: a progress entry leaves ok false and error empty, a completion leaves bytes and
    // fraction at 0.
    struct Event
    {
        bool complete;
        bool ok;
        std::string error;
        int32_t bytes;
        float fraction;
    };
    std::vector<Event> events;

    // The callbacks hold a bare pointer to the recorder, so it must outlive the routine they are
    // given to. Tests therefore run or stop a download before its recorder leaves scope.
    DownloadManager::CompleteCallback done()
    {
        return [this](bool ok, const std::string& error) {
            events.push_back({true, ok, error, 0, 0});
        };
    }
    DownloadManager::ProgressCallback progress()
    {
        return [this](int32_t bytes, float fraction) {
            events.push_back({false, false, {}, bytes, fraction});
        };
    }
    int completions() const
    {
        int n = 0;
        for (auto& e : events)
            n += e.complete;
        return n;
    }
    std::vector<Event> progresses() const
    {
        std::vector<Event> out;
        for (auto& e : events)
            if (!e.complete)
                out.push_back(e);
        return out;
    }
    // Valid only once a completion has come and is the last event, which RunToEnd checks.
    const Event& completion() const { return events.back(); }
};

// Gives lower-case hex, high half of each byte first, so 0xAF becomes "af". The wrong-digest
// message is compared with this exact text.
std::string Md5Hex(const std::string& bytes)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t sum[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof sum, sum);
    std::string hex;
    for (uint8_t b : sum)
    {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'f')
            c = char(c - 'a' + 'A');
    return s;
}

class DownloadTest : public ::testing::Test
{
protected:
    // Keeps proxy settings of the machine from diverting requests meant for the local server.
    static void SetUpTestSuite() { ClearProxyEnvironment(); }

    void SetUp() override
    {
        // The registry is emptied before the manager is fetched, so that the manager is listed in
        // the new registry. The ClearSingletons case depends on this.
        tessary::SingletonManager::ResetForTests();
        manager = DownloadManager::Instance();
        body = TestHttpServer::Generated(0, 200000);
        total = int32_t(body.size());
        path = dir / "file.bin";
    }

    void TearDown() override
    {
        // Both settings are static on WebRequest and would carry over into the next test.
        engine::WebRequest::SetTestCertificateAuthorities("");
        engine::WebRequest::SetDefaultStallTimeout(60);
    }

    // The routine runs up to its first wait inside this call, so a test may look at its early
    // effects right after it. A failed ASSERT here leaves only this helper, not the test.
    void Start(engine::Routine routine)
    {
        ASSERT_TRUE(manager->StartCoroutine(std::move(routine)));
    }

    // Runs until the one completion, then a little longer: nothing may follow it.
    void RunToEnd(Recorder& r)
    {
        ASSERT_TRUE(StepUntil(engine, [&] { return r.completions() > 0; })) << "no completion";
        StepFor(engine, 30);
        EXPECT_EQ(r.completions(), 1);
        EXPECT_TRUE(r.events.back().complete) << "a callback came after the completion";
        EXPECT_TRUE(manager->downloadingFileStream().empty());
    }

    // Progress reports the bytes on disk: strictly growing, ending at the total, with the
    // fraction of the total.
    void ExpectProgressTo(const Recorder& r, int32_t from, int32_t to, int32_t totalSize)
    {
        // The value in from is the length already on disk and is itself never reported: the first
        // report must exceed it. A resume from 12345 thus starts above 12345 and ends at 200000.
        auto p = r.progresses();
        ASSERT_FALSE(p.empty());
        int32_t last = from;
        for (auto& e : p)
        {
            EXPECT_GT(e.bytes, last);
            EXPECT_FLOAT_EQ(e.fraction, float(e.bytes) / float(totalSize));
            last = e.bytes;
        }
        EXPECT_EQ(last, to);
    }

    // Members are destroyed in reverse order, so the manager's pointer goes before the folder and
    // the server, and the engine goes last.
    engine::Engine engine;
    TestHttpServer server;
    TempDir dir;
    std::shared_ptr<DownloadManager> manager;
    std::string body;
    int32_t total = 0;
    std::string path;
};

TEST_F(DownloadTest, ResumableDownloadContinuesFromTheLengthOnDisk)
{
    server.Serve("/f", Resource::Of(Mode::Drip, body).Drip(20000, 5));
    struct Case
    {
        const char* name;
        bool fileExists;
        size_t onDisk;
    } cases[] = {
        {"missing file", false, 0}, {"empty file", true, 0}, {"partial file", true, 12345}};
    // The server's list of requests grows across the cases, so the expected count is carried along
    // instead of starting again at zero.
    size_t requests = 0;
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        if (c.fileExists)
            WriteFile(path, body.substr(0, c.onDisk));
        Recorder r;
        Start(
            manager->DownloadWithBreakPoint(server.Url("/f"), path, total, r.done(), r.progress()));
        // The path is listed as soon as the routine has started, and RunToEnd checks that it is
        // gone after the completion.
        EXPECT_EQ(manager->downloadingFileStream().count(path), 1u);
        RunToEnd(r);
        EXPECT_TRUE(r.completion().ok);
        EXPECT_EQ(r.completion().error, "");
        EXPECT_TRUE(ReadFile(path) == body);
        ExpectProgressTo(r, int32_t(c.onDisk), total, total);
        auto sent = server.Requests();
        ASSERT_EQ(sent.size(), ++requests);
        // The header is sent even when nothing is on disk, as "bytes=0-"; the partial file gives
        // "bytes=12345-".
        EXPECT_EQ(sent.back().Header("Range"), "bytes=" + std::to_string(c.onDisk) + "-");
    }
}

TEST_F(DownloadTest, CompleteFilesAndEmptyTotalsNeedNoTransfer)
{
    server.Serve("/f", Resource::Of(Mode::Range, body));
    // The file already has the full length, so the routine reports success without asking the
    // server.
    WriteFile(path, body);
    Recorder r;
    Start(manager->DownloadWithBreakPoint(server.Url("/f"), path, total, r.done(), r.progress()));
    // Reported within the first step, before any frame ran.
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_TRUE(r.completion().ok);
    EXPECT_TRUE(manager->downloadingFileStream().empty());
    StepFor(engine, 30);
    EXPECT_EQ(server.Requests().size(), 0u);
    EXPECT_TRUE(ReadFile(path) == body);

    // A total of 0 over a missing file: an empty file, and success.
    for (bool resumable : {true, false})
    {
        SCOPED_TRACE(resumable ? "DownloadWithBreakPoint" : "DownloadFile");
        std::string empty = dir / (resumable ? "empty1" : "empty2");
        Recorder z;
        // A total of 0 must still leave a file behind, so that callers find an empty one and not a
        // missing one. There are no bytes, hence no progress.
        Start(resumable
                  ? manager->DownloadWithBreakPoint(server.Url("/f"), empty, 0, z.done(),
                                                    z.progress())
                  : manager->DownloadFile(server.Url("/f"), empty, 0, "", z.done(), z.progress()));
        RunToEnd(z);
        EXPECT_TRUE(z.completion().ok);
        EXPECT_TRUE(fs::exists(empty));
        EXPECT_EQ(fs::file_size(empty), 0u);
        EXPECT_TRUE(z.progresses().empty());
    }
}

TEST_F(DownloadTest, BadPartialFilesAndServersIgnoringTheRangeStartOverFromZero)
{
    // The first file has 200004 bytes against a total of 200000, so it is dropped and the request
    // asks from 0. In the other two the request asks from 5000 but a whole body comes back, so the
    // 5000 old bytes must go before it is written. The stale bytes prove this, since they differ
    // from the body.
    struct Case
    {
        const char* name;
        Mode mode;
        std::string onDisk;
        std::string range;
    } cases[] = {
        {"file longer than the total", Mode::Range, body + "tail", "bytes=0-"},
        {"server ignores the range", Mode::IgnoreRange, body.substr(0, 5000), "bytes=5000-"},
        {"server ignores the range, stale bytes", Mode::IgnoreRange, std::string(5000, 'x'),
         "bytes=5000-"},
    };
    int n = 0;
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A path of its own for each case, so that the cases do not share a resource on the
        // server.
        std::string urlPath = "/case" + std::to_string(n++);
        std::string target = server.Url(urlPath);
        server.Serve(urlPath, Resource::Of(c.mode, body));
        WriteFile(path, c.onDisk);
        Recorder r;
        Start(manager->DownloadWithBreakPoint(target, path, total, r.done(), r.progress()));
        RunToEnd(r);
        EXPECT_TRUE(r.completion().ok) << r.completion().error;
        EXPECT_TRUE(ReadFile(path) == body); // never the old bytes followed by a whole body
        EXPECT_EQ(server.Requests().back().Header("Range"), c.range);
        // Progress counts from 0 here, even where 5000 bytes were on disk, because the old bytes
        // were given up.
        ExpectProgressTo(r, 0, total, total);
    }
}

TEST_F(DownloadTest, A206ForAnotherRangeFailsAndKeepsTheGoodBytes)
{
    // The reply is marked partial but begins at 0 where 7000 was asked. Appending it would put
    // bytes in the wrong place, so the download fails and the first 7000 bytes stay usable for a
    // resume.
    server.Serve("/f", Resource::Of(Mode::WrongRange, body));
    WriteFile(path, body.substr(0, 7000));
    Recorder r;
    Start(manager->DownloadWithBreakPoint(server.Url("/f"), path, total, r.done(), r.progress()));
    RunToEnd(r);
    EXPECT_FALSE(r.completion().ok);
    EXPECT_EQ(r.completion().error,
              "download " + server.Url("/f") + " fail range error: asked from 7000, got from 0");
    EXPECT_TRUE(ReadFile(path) == body.substr(0, 7000));
}

TEST_F(DownloadTest, ErrorStatusBodiesNeverReachTheFile)
{
    server.Serve("/missing", Resource::Of(Mode::NotFound));
    std::string url = server.Url("/missing");
    const std::string expected = "HTTP/1.1 404 Not Found";

    // The three functions treat an existing file differently when the request fails: the resumable
    // one keeps it, DownloadFile has already emptied it, and SimpleDownload has not touched it.
    WriteFile(path, body.substr(0, 3000));
    Recorder resumable;
    Start(
        manager->DownloadWithBreakPoint(url, path, total, resumable.done(), resumable.progress()));
    RunToEnd(resumable);
    EXPECT_FALSE(resumable.completion().ok);
    EXPECT_EQ(resumable.completion().error, expected);
    EXPECT_TRUE(ReadFile(path) == body.substr(0, 3000)); // kept for the next attempt

    Recorder whole;
    Start(manager->DownloadFile(url, path, total, "", whole.done(), whole.progress()));
    RunToEnd(whole);
    EXPECT_FALSE(whole.completion().ok);
    EXPECT_EQ(whole.completion().error, expected);
    EXPECT_EQ(ReadFile(path), ""); // emptied at the start, no HTML written

    WriteFile(path, "previous");
    Recorder simple;
    Start(manager->SimpleDownload(url, path, simple.done()));
    RunToEnd(simple);
    EXPECT_FALSE(simple.completion().ok);
    EXPECT_EQ(simple.completion().error, expected);
    EXPECT_EQ(ReadFile(path), "previous");

    // SimpleDownload takes no progress callback, so only the other two recorders are checked.
    for (auto* r : {&resumable, &whole})
        EXPECT_TRUE(r->progresses().empty());
}

TEST_F(DownloadTest, ABrokenTransferKeepsWhatArrivedAndTheNextCallResumesAfterIt)
{
    // The connection ends after 50000 of the 200000 bytes. The call fails, but what arrived is on
    // disk, and the second call asks for "bytes=50000-".
    server.Serve("/f", Resource::Of(Mode::CloseEarly, body).Limit(50000).Drip(1024, 200));
    Recorder first;
    Start(manager->DownloadWithBreakPoint(server.Url("/f"), path, total, first.done(),
                                          first.progress()));
    RunToEnd(first);
    EXPECT_FALSE(first.completion().ok);
    EXPECT_FALSE(first.completion().error.empty());
    EXPECT_TRUE(ReadFile(path) == body.substr(0, 50000));

    server.Serve("/f", Resource::Of(Mode::Range, body));
    Recorder second;
    Start(manager->DownloadWithBreakPoint(server.Url("/f"), path, total, second.done(),
                                          second.progress()));
    RunToEnd(second);
    EXPECT_TRUE(second.completion().ok) << second.completion().error;
    EXPECT_EQ(server.Requests().back().Header("Range"), "bytes=50000-");
    EXPECT_TRUE(ReadFile(path) == body);
    ExpectProgressTo(second, 50000, total, total);
}

TEST_F(DownloadTest, BytesThatArriveWithTheFailureReachTheFileSoEveryResumeGains)
{
    // A server that closes every connection right after 100,000 bytes: those bytes came in
    // the same poll as the failure and were thrown away, so the file never grew.
    const std::string big = TestHttpServer::Generated(0, 350000);
    server.Serve("/cut", Resource::Of(Mode::CloseEarly, big).Limit(100000).Drip(1024, 0));
    std::vector<bool> results;
    // The file grows by up to 100000 bytes a call: 100000, 200000, 300000, then 350000. The last
    // call needs only 50000, which is under the server's limit, so it is the one that succeeds.
    for (int call = 0; call < 4; ++call)
    {
        Recorder r;
        Start(manager->DownloadWithBreakPoint(server.Url("/cut"), path, int32_t(big.size()),
            r.done(), r.progress()));
        RunToEnd(r);
        results.push_back(r.completion().ok);
        EXPECT_EQ(fs::file_size(path), std::min<size_t>(big.size(), 100000u * (call + 1)))
            << "call " << call << ": " << r.completion().error;
    }
    EXPECT_EQ(results, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(server.Requests().back().Header("Range"), "bytes=300000-");
    EXPECT_TRUE(ReadFile(path) == big);
}

TEST_F(DownloadTest, AServerThatStopsSendingFailsAfterTheStallTime)
{
    // It once never called back (observed past 330 s).
    engine::WebRequest::SetDefaultStallTimeout(0.5);
    server.Serve("/stall", Resource::Of(Mode::Stall, body).Limit(3000));
    Recorder r;
    // A steady clock, so that a change of the system time cannot spoil the measurement.
    const auto start = std::chrono::steady_clock::now();
    Start(manager->DownloadWithBreakPoint(server.Url("/stall"), path, total, r.done(), r.progress()));
    RunToEnd(r);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.completion().ok);
    EXPECT_EQ(r.completion().error, "transfer stalled for 0.5 s");
    EXPECT_EQ(fs::file_size(path), 3000u) << "what arrived stays for the next call";
    EXPECT_LT(took, 0.5 + 2.0) << "the stall time plus a frame, with slack for a loaded machine";
}

TEST_F(DownloadTest, AnyOtherSizeIsTheSizeErrorAndDeletesTheFile)
{
    // Both resources hold the same 1000 bytes; only the total given by the caller makes one too
    // short and the other too long.
    server.Serve("/short", Resource::Of(Mode::Range, body.substr(0, 1000)));
    server.Serve("/long", Resource::Of(Mode::Range, body.substr(0, 1000)));
    struct Case
    {
        const char* name;
        std::string urlPath;
        int32_t totalSize;
        // The length that the error names before the colon. For the first case the message ends in
        // "1000:1500", for the negative total in "0:-5".
        int64_t got;
    } cases[] = {
        {"body ends short of the total", "/short", 1500, 1000},
        {"body runs past the total", "/long", 600, 1000},
        {"negative total", "/short", -5, 0},
    };
    // No case writes a file first: each run must end with the file deleted, so the next one starts
    // with nothing on disk.
    for (auto& c : cases)
        for (bool resumable : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (resumable ? ", resumable" : ", whole"));
            std::string url = server.Url(c.urlPath);
            Recorder r;
            Start(resumable
                      ? manager->DownloadWithBreakPoint(url, path, c.totalSize, r.done(),
                                                        r.progress())
                      : manager->DownloadFile(url, path, c.totalSize, "", r.done(), r.progress()));
            RunToEnd(r);
            EXPECT_FALSE(r.completion().ok);
            EXPECT_EQ(r.completion().error, "download " + url + " fail size error " +
                                                std::to_string(c.got) + ":" +
                                                std::to_string(c.totalSize));
            EXPECT_FALSE(fs::exists(path));
        }
}

TEST_F(DownloadTest, DownloadFileStartsFromZeroAndChecksAGivenDigest)
{
    server.Serve("/f", Resource::Of(Mode::Drip, body).Drip(50000, 5));
    std::string md5 = Md5Hex(body);
    struct Case
    {
        // The digest is compared without regard to case, so the upper-case form of the right one
        // passes. Without a digest only the size counts.
        const char* name;
        std::string md5;
        bool ok;
    } cases[] = {
        {"no digest", "", true},
        {"lower-case digest", md5, true},
        {"upper-case digest", Upper(md5), true},
        {"wrong digest", Md5Hex("other"), false},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(path, body + body); // longer than the download: must not survive
        Recorder r;
        Start(manager->DownloadFile(server.Url("/f"), path, total, c.md5, r.done(), r.progress()));
        EXPECT_TRUE(manager->downloadingFileStream().empty()); // never registered
        RunToEnd(r);
        EXPECT_EQ(r.completion().ok, c.ok) << r.completion().error;
        // Holds for the wrong digest too: the digest is checked after the whole body has been
        // written and reported, and only then is the file deleted.
        ExpectProgressTo(r, 0, total, total);
        EXPECT_EQ(server.Requests().back().HasHeader("Range"), false);
        if (c.ok)
        {
            EXPECT_EQ(r.completion().error, "");
            EXPECT_TRUE(ReadFile(path) == body);
        }
        else
        {
            EXPECT_EQ(r.completion().error, "download " + server.Url("/f") +
                                                " md5 mismatch: expected " + c.md5 + ", got " +
                                                md5);
            EXPECT_FALSE(fs::exists(path));
        }
    }
}

TEST_F(DownloadTest, SimpleDownloadWritesTheWholeBodyOnceFinished)
{
    server.Serve("/f", Resource::Of(Mode::Drip, body).Drip(40000, 10));
    WriteFile(path, body + "longer old content");
    Recorder r;
    Start(manager->SimpleDownload(server.Url("/f"), path, r.done()));
    // Waits for the request to reach the server, so that the look at the file falls within the
    // transfer.
    ASSERT_TRUE(StepUntil(engine, [&] { return server.RequestCount("/f") == 1; }));
    StepFor(engine, 15);
    // On a slow machine the download may already be over, in which case the old content is rightly
    // gone and there is nothing to check.
    if (r.completions() == 0)
    {
        EXPECT_TRUE(ReadFile(path) == body + "longer old content"); // nothing written mid-way
    }
    RunToEnd(r);
    EXPECT_TRUE(r.completion().ok);
    EXPECT_EQ(r.completion().error, "");
    EXPECT_TRUE(ReadFile(path) == body);
}

TEST_F(DownloadTest, NullCallbacksAreSkipped)
{
    server.Serve("/f", Resource::Of(Mode::Range, body));
    std::string a = dir / "a", b = dir / "b", c = dir / "c";
    Start(manager->DownloadWithBreakPoint(server.Url("/f"), a, total, nullptr, nullptr));
    Start(manager->DownloadFile(server.Url("/f"), b, total, "", nullptr, nullptr));
    Start(manager->SimpleDownload(server.Url("/f"), c, nullptr));
    // With no callbacks the files themselves have to show the end. SimpleDownload creates its file
    // only when it has finished, and file_size throws for a missing file, so the exists test on c
    // must come first.
    ASSERT_TRUE(StepUntil(engine, [&] {
        return fs::exists(c) && fs::file_size(a) == body.size() &&
               fs::file_size(b) == body.size() && fs::file_size(c) == body.size() &&
               manager->downloadingFileStream().empty();
    }));
    EXPECT_TRUE(ReadFile(a) == body && ReadFile(b) == body && ReadFile(c) == body);
}

TEST_F(DownloadTest, StoppingOrDisposingMidTransferReleasesEverythingAndCallsNothing)
{
    server.Serve("/stall", Resource::Of(Mode::Stall, body).Limit(4000));
    server.Serve("/drip", Resource::Of(Mode::Drip, body).Drip(1000, 10));
    engine::Debug::SetStderrEnabled(false);
    engine::LogCapture log;
    // The server's count of closed connections grows over the cases, so each one waits for one
    // more than the last.
    size_t hangups = 0;
    struct Case
    {
        const char* name;
        std::string urlPath;
        // The lambdas read the manager member when they are called, not when the table is built,
        // so they act on the instance fetched in the current round.
        std::function<void()> stop;
        // Dispose closes the file under a running routine, whose next write then throws and is
        // logged. These cases use "/drip", which keeps sending and so brings on that write. The
        // other two end the routine itself, so nothing more is written and nothing is logged.
        bool errorLogged;
    } cases[] = {
        {"StopAllDownloading", "/stall", [&] { manager->StopAllDownloading(); }, false},
        {"Dispose", "/drip", [&] { manager->Dispose(); }, true},
        {"ClearSingletons", "/drip",
         [] { tessary::SingletonManager::Instance()->ClearSingletons(); }, true},
        {"manager destroyed", "/stall", [&] { engine::Object::Destroy(manager->gameObjectPtr()); },
         false},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        // Fetched anew in each round, since a case may have destroyed the previous manager.
        manager = DownloadManager::Instance();
        fs::remove(path);
        Recorder r;
        Start(manager->DownloadWithBreakPoint(server.Url(c.urlPath), path, total, r.done(),
                                              r.progress()));
        // At least one report must have come before the stop: it proves that bytes are on disk and
        // makes the later back() valid.
        ASSERT_TRUE(StepUntil(engine, [&] { return !r.progresses().empty(); }));
        EXPECT_EQ(manager->downloadingFileStream().count(path), 1u);
        c.stop();
        StepFor(engine, 60);
        EXPECT_EQ(r.completions(), 0);
        EXPECT_TRUE(manager->downloadingFileStream().empty());
        EXPECT_TRUE(server.WaitForHangups(++hangups, 5000)) << "the request was not released";
        // The last reported count must equal the length of the file, so nothing was written after
        // the last report.
        int64_t kept = r.progresses().back().bytes;
        EXPECT_TRUE(ReadFile(path) == body.substr(0, size_t(kept))); // partial file stays
        EXPECT_EQ(log.count(engine::LogType::Exception), c.errorLogged ? 1u : 0u);
        if (c.errorLogged)
        {
            EXPECT_TRUE(log.contains("closed file"));
        }
    }
    engine::Debug::SetStderrEnabled(true);
}

TEST_F(DownloadTest, FileErrorsEndTheRoutineWithALoggedErrorAndNoCallback)
{
    server.Serve("/f", Resource::Of(Mode::Range, body));
    engine::Debug::SetStderrEnabled(false);
    engine::LogCapture log;
    std::string nowhere = dir / "no-such-folder/file.bin";
    Recorder a, b, c;
    // StartCoroutine is called directly, without Start's assertion, because what it returns for a
    // routine that fails at once is not the point here.
    manager->StartCoroutine(
        manager->DownloadWithBreakPoint(server.Url("/f"), nowhere, total, a.done(), a.progress()));
    manager->StartCoroutine(
        manager->DownloadFile(server.Url("/f"), nowhere, total, "", b.done(), b.progress()));
    manager->StartCoroutine(manager->SimpleDownload(server.Url("/f"), nowhere, c.done()));
    // The first two fail when they open the file, before any request. SimpleDownload opens it only
    // after its transfer, so its error takes some frames to come.
    ASSERT_TRUE(StepUntil(engine, [&] { return log.count(engine::LogType::Exception) == 3; }));
    StepFor(engine, 30);
    engine::Debug::SetStderrEnabled(true);
    EXPECT_TRUE(a.events.empty() && b.events.empty() && c.events.empty());
    EXPECT_TRUE(log.contains("no-such-folder"));
    EXPECT_TRUE(manager->downloadingFileStream().empty());
    EXPECT_EQ(server.RequestCount("/f"), 1u); // only SimpleDownload got as far as its request
}

TEST_F(DownloadTest, WriteUnityWebRequestDataWritesTheTailPastTheOffset)
{
    server.Serve("/f", Resource::Of(Mode::Range, "0123456789"));
    auto request = engine::WebRequest::Get(server.Url("/f"));
    request->SendWebRequest();
    // The whole body has to be in memory first; the cases then write from a buffer that no longer
    // changes.
    ASSERT_TRUE(StepUntil(engine, [&] { return request->isDone(); }));
    auto file = DownloadManager::FileStream::Open(path, true);
    // The result is the new offset. A missing request or file, or an offset at or past the end,
    // returns the offset unchanged and writes nothing. Offset 4 writes six bytes and returns 10.
    // The cases share one open file, so offset 0 then appends all ten bytes after "456789".
    struct Case
    {
        bool withRequest;
        bool withFile;
        int32_t offset;
        int32_t result;
        std::string fileAfter;
    } cases[] = {
        {false, true, 3, 3, ""},       {true, false, 3, 3, ""},
        {true, true, 10, 10, ""},      {true, true, 12, 12, ""},
        {true, true, 4, 10, "456789"}, {true, true, 0, 10, "4567890123456789"},
    };
    for (auto& c : cases)
    {
        int32_t got = manager->WriteUnityWebRequestData(c.withRequest ? request : nullptr,
                                                        c.withFile ? file : nullptr, c.offset);
        EXPECT_EQ(got, c.result) << c.offset;
        // The file is read by its path while the stream is still open, so written bytes must be
        // visible as soon as the call returns.
        EXPECT_EQ(ReadFile(path), c.fileAfter) << c.offset;
    }
    // Drops the first five bytes of the body. Offset 2 then asks for bytes that are gone and
    // throws out_of_range, while offset 6 is still available, so the second error comes from the
    // closed file alone.
    request->DiscardBodyBefore(5);
    EXPECT_THROW(manager->WriteUnityWebRequestData(request, file, 2), std::out_of_range);
    file->Close();
    EXPECT_THROW(manager->WriteUnityWebRequestData(request, file, 6), std::runtime_error);
}

// ---- HTTPS

class HttpsDownloadTest : public DownloadTest
{
protected:
    // Hides the base fixture's function of the same name, so the proxy settings have to be cleared
    // here as well. One TLS server serves the whole suite and holds the same bytes that SetUp puts
    // into body.
    static void SetUpTestSuite()
    {
        ClearProxyEnvironment();
        tls = new TlsServer();
        tls->Put("f.bin", TestHttpServer::Generated(0, 200000));
    }
    static void TearDownTestSuite()
    {
        delete tls;
        tls = nullptr;
    }
    static TlsServer* tls;
};

TlsServer* HttpsDownloadTest::tls = nullptr;

TEST_F(HttpsDownloadTest, OnlyValidatedServersDeliverFiles)
{
    // Makes the client accept certificates from the test server's own authority; TearDown sets
    // this again after the test.
    engine::WebRequest::SetTestCertificateAuthorities(tls->caFile());
    struct Case
    {
        Cert cert;
        std::string scheme;
        bool ok;
    } cases[] = {
        {Cert::Trusted, "https", true},
        {Cert::Trusted, "HTTPS", true}, // no "https" in the URL: no handler, same validation
        {Cert::SelfSigned, "https", false},
        {Cert::SelfSigned, "HTTPS", false},
        {Cert::WrongHost, "https", false},
    };
    for (auto& c : cases)
    {
        std::string url = tls->Url(c.cert, "/f.bin", c.scheme);
        SCOPED_TRACE(url);
        // Half the body is on disk beforehand, so an accepted server must resume from 100000 and a
        // refused one must leave exactly those bytes.
        WriteFile(path, body.substr(0, 100000));
        Recorder r;
        Start(manager->DownloadWithBreakPoint(url, path, total, r.done(), r.progress()));
        RunToEnd(r);
        EXPECT_EQ(r.completion().ok, c.ok) << r.completion().error;
        if (c.ok)
        {
            EXPECT_TRUE(ReadFile(path) == body);
            ExpectProgressTo(r, 100000, total, total);
        }
        else
        {
            // Only the presence of an error is checked here, not its wording.
            EXPECT_FALSE(r.completion().error.empty());
            EXPECT_TRUE(ReadFile(path) == body.substr(0, 100000));
        }
    }
}

} // namespace
