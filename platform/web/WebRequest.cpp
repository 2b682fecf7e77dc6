/*
 * Runs a web request's main-thread side, from setup through sending to completion, against a
 * Transfer shared with the network thread. SendWebRequest fills in a Transfer, hands it to Network
 * and registers the request with the current engine's poller. Poll then moves bytes, headers and
 * status out of it under its mutex until it reports finished. A non-null m_transfer means the
 * request is sent and still running, so completion and abort both clear it before finish runs the
 * completion handlers. The sink has its own mutex, which detachSink takes to end streaming before
 * the transfer is let go.
 */
#include "web/WebRequest.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "web/Network.h"

namespace engine {

namespace {

using web_detail::Transfer;

std::string& TestCaFile()
{
    static std::string file;
    return file;
}

// Maps ASCII letters only and ignores the locale, so bytes above 127 compare exactly.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The sizes must be compared first: this form of std::equal reads as many characters from b as
    // a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// The requests sent while an engine is current, polled by that engine once per frame.
struct Poller
{
    // Weak, so the list never keeps a request alive and dropping the last outside reference still
    // cancels the transfer.
    std::vector<std::weak_ptr<WebRequest>> requests;

    void PollAll()
    {
        // By index: a completion handler may send a request and grow the list.
        for (size_t i = 0; i < requests.size(); ++i)
            if (auto r = requests[i].lock())
                r->Poll();
        // Runs after the loop because erasing inside it would shift the indexes.
        std::erase_if(requests, [](const std::weak_ptr<WebRequest>& w) {
            auto r = w.lock();
            return !r || r->isDone();
        });
    }
};

// Finds or creates the current engine's poller; null without an engine, and then the caller has to
// call Poll. Expired entries are erased before the lookup, so a new engine at a reused address
// gets its own poller and hook.
std::shared_ptr<Poller> CurrentPoller()
{
    if (!Engine::HasCurrent())
        return nullptr;
    static std::vector<std::pair<Engine*, std::weak_ptr<Poller>>> perEngine;
    Engine* engine = &Engine::Current();
    // The hook owns its poller, so a poller expires with the engine that polls it.
    std::erase_if(perEngine, [](const auto& e) { return e.second.expired(); });
    for (auto& [e, weak] : perEngine)
        if (e == engine)
            if (auto p = weak.lock())
                return p;
    auto p = std::make_shared<Poller>();
    engine->frameHooks.Add([p] { p->PollAll(); });
    perEngine.emplace_back(engine, p);
    return p;
}

} // namespace

namespace {

double g_defaultStallTimeout = 60;

void CheckStallTimeout(double seconds)
{
    // The negated comparison also catches NaN, for which every ordering test is false.
    if (!(seconds >= 0) || !std::isfinite(seconds))
        throw std::invalid_argument("the stall timeout must be 0 or more seconds");
}

} // namespace

// Copies the default now, so a later SetDefaultStallTimeout leaves existing requests unchanged.
WebRequest::WebRequest(std::string url) : m_url(std::move(url)), m_stallTimeout(g_defaultStallTimeout)
{
}

double WebRequest::DefaultStallTimeout() { return g_defaultStallTimeout; }

void WebRequest::SetDefaultStallTimeout(double seconds)
{
    CheckStallTimeout(seconds);
    g_defaultStallTimeout = seconds;
}

void WebRequest::SetStallTimeout(double seconds)
{
    if (m_sent)
        throw std::logic_error("the stall timeout cannot change once the request is sent");
    CheckStallTimeout(seconds);
    m_stallTimeout = seconds;
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url)
{
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

WebRequest::~WebRequest()
{
    detachSink();
    if (m_transfer && m_network)
        m_network->Cancel(std::move(m_transfer));
}

void WebRequest::detachSink()
{
    if (!m_sink)
        return;
    // Needs m_transfer, so callers detach before they reset or move it.
    if (m_transfer)
    {
        // Waits for a write in progress: after this the network thread never calls the sink.
        std::lock_guard sinkLock(m_transfer->sinkMutex);
        m_transfer->sink.reset();
    }
    m_sink.reset();
}

void WebRequest::StreamBodyTo(std::shared_ptr<BodySink> sink)
{
    if (!sink)
        throw std::invalid_argument("the body sink is null");
    // Marked before the isDone test, so a second call throws even when the first found the request
    // complete.
    if (std::exchange(m_streamed, true))
        throw std::logic_error("the request already streams its body");
    if (isDone())
        return; // nothing more arrives
    m_sink = std::move(sink);
    if (!m_transfer)
        return; // not sent yet: SendWebRequest hands it over
    Transfer& t = *m_transfer;
    // Held until t.sink is set, so the network thread cannot write later bytes to the sink ahead
    // of the ones waiting here. Write itself runs without `mutex`, which leaves the rest of the
    // transfer's state reachable during a slow write.
    std::lock_guard sinkLock(t.sinkMutex);
    std::string waiting;
    bool resume = false;
    {
        std::lock_guard lock(t.mutex);
        waiting.swap(t.incoming);
        resume = std::exchange(t.paused, false) && !t.finished;
    }
    if (!waiting.empty())
    {
        try
        {
            m_sink->Write(waiting.data(), waiting.size());
        }
        catch (...)
        {
            m_sinkFailure = std::current_exception();
            m_sink.reset();
            if (m_network)
                m_network->Cancel(std::move(m_transfer));
            m_transfer.reset();
            finish(Result::DataProcessingError, ExceptionMessage(m_sinkFailure));
            return;
        }
        // Counts the handed-over bytes at once, so downloadedBytes() includes them before the next
        // poll.
        std::lock_guard lock(t.mutex);
        t.sunk += waiting.size();
        m_sunk = t.sunk;
    }
    // Set before Resume, so reading that restarts finds the sink in place.
    t.sink = m_sink;
    if (resume && m_network)
        m_network->Resume(m_transfer);
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value)
{
    if (m_sent)
        throw std::logic_error("request headers cannot change once the request is sent");
    // A CR or LF would end the header line early and turn the rest of the value into another
    // header.
    auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    if (name.empty() || name.find(':') != std::string::npos ||
        std::any_of(name.begin(), name.end(), bad) || std::any_of(value.begin(), value.end(), bad))
        throw std::invalid_argument("invalid request header: " + name);
    for (auto& h : m_headers)
        if (EqualsNoCase(h.first, name))
        {
            // The first spelling and position stay: "range" set after "Range" only changes the
            // value.
            h.second = value;
            return;
        }
    m_headers.emplace_back(name, value);
}

void WebRequest::SetCertificateHandler(std::shared_ptr<CertificateHandler> handler)
{
    if (m_sent)
        throw std::logic_error("the certificate handler cannot change once the request is sent");
    m_handler = std::move(handler);
}

std::shared_ptr<WebRequest> WebRequest::SendWebRequest()
{
    if (m_sent)
        throw std::logic_error("a web request can be sent once");
    m_sent = true;
    // Requires a shared_ptr owner, which Get guarantees because the constructor is private.
    auto self = shared_from_this();
    if (auto poller = CurrentPoller())
        poller->requests.push_back(self);

    auto t = std::make_shared<Transfer>();
    t->url = m_url;
    // Matched in exact case, unlike the http schemes.
    bool archive = m_url.starts_with("jar:file://");
    bool http = StartsWithNoCase(m_url, "http://") || StartsWithNoCase(m_url, "https://");
    if (!archive && !http)
    {
        // Fails at the next poll, as any other failure would.
        t->finished = true;
        // This transfer never reaches Network and m_network stays null, which is why other methods
        // test it before use.
        t->result = Result::ConnectionError;
        t->error = "unsupported URL scheme: " + m_url;
        m_transfer = std::move(t);
        return self;
    }
    for (auto& [name, value] : m_headers)
        t->headerLines.push_back(name + ": " + value);
    if (StartsWithNoCase(m_url, "https://"))
        t->handler = m_handler;
    t->caFile = TestCaFile();
    t->stallSeconds = m_stallTimeout;
    // No lock is needed yet: the network thread first sees the transfer in Start, so everything
    // must be filled in before that call.
    t->sink = m_sink;
    m_network = web_detail::Network::Get();
    m_network->Start(t);
    m_transfer = std::move(t);
    return self;
}

void WebRequest::Abort()
{
    // Null both before sending and after completion, so Abort does nothing then.
    if (!m_transfer)
        return;
    detachSink();
    if (m_network)
        m_network->Cancel(m_transfer);
    m_transfer.reset();
    finish(Result::ConnectionError, "Request aborted");
}

void WebRequest::Poll()
{
    if (!m_transfer)
        return;
    Transfer& t = *m_transfer;
    bool resume = false;
    bool finished = false;
    Result result = Result::InProgress;
    std::string error;
    {
        // One lock covers bytes and status together. Because `finished` is set after the last
        // bytes are added, seeing it here means the swap below took the end of the body.
        std::lock_guard lock(t.mutex);
        m_responseCode = t.responseCode;
        // The header list is copied only when a new one was published, not on every frame.
        if (m_headersVersion != t.headersVersion)
        {
            m_headersVersion = t.headersVersion;
            m_responseHeaders = t.responseHeaders;
        }
        m_contentLength = t.contentLength;
        // Swaps, not copies: an emptied buffer goes back to the network thread to refill.
        if (m_body.empty())
            m_body.swap(t.incoming);
        else
            m_spare.swap(t.incoming);
        resume = std::exchange(t.paused, false);
        m_sunk = t.sunk;
        if (t.sinkFailure)
            m_sinkFailure = t.sinkFailure;
        finished = t.finished;
        result = t.result;
        error = t.error;
    }
    if (!m_spare.empty())
    {
        // Reached only when m_body already held bytes. With 100 bytes held at capacity 100, 50 new
        // ones and an announced length of 180, need is 150, doubling gives 200 and the cap is 180.
        // Discarded bytes need no room, hence the subtraction of m_bodyOffset. If the announced
        // length is unknown or already exceeded, the doubled size stands.
        size_t need = m_body.size() + m_spare.size();
        if (need > m_body.capacity())
        {
            // Grow by doubling, but never past the announced length.
            size_t cap = std::max(need, m_body.capacity() * 2);
            if (m_contentLength > 0 && uint64_t(m_contentLength) >= m_bodyOffset + need)
                cap = std::min<size_t>(cap, size_t(uint64_t(m_contentLength) - m_bodyOffset));
            m_body.reserve(cap);
        }
        m_body.append(m_spare);
        // Leaves m_spare empty for the next swap, which relies on that to hand over a buffer
        // without stale bytes.
        m_spare.clear();
    }
    if (resume && !finished && m_network)
        m_network->Resume(m_transfer);
    // Skips unknown (-1) and zero lengths, which also avoids dividing by zero. 50 of 200 bytes
    // gives 0.25.
    if (m_contentLength > 0)
        SetProgress(float(double(downloadedBytes()) / double(m_contentLength)));
    if (finished)
    {
        // The result and error were copied out above, so the transfer can go first; a handler that
        // calls Poll or Abort then finds nothing running.
        detachSink();
        m_transfer.reset();
        finish(result, std::move(error));
    }
}

void WebRequest::finish(Result result, std::string error)
{
    m_result = result;
    m_error = result == Result::Success ? std::string() : std::move(error);
    // Last, so handlers read the final result and error.
    Complete();
}

std::string WebRequest::GetResponseHeader(std::string_view name) const
{
    // With repeated headers the first match wins.
    for (auto& [n, v] : m_responseHeaders)
        if (EqualsNoCase(n, name))
            return v;
    return {};
}

std::string WebRequest::text() const
{
    std::string_view s = m_body;
    // A byte-order mark counts only at the start of the body, so the check is skipped once leading
    // bytes were discarded.
    if (m_bodyOffset == 0 && s.starts_with("\xEF\xBB\xBF"))
        s.remove_prefix(3);
    return std::string(s);
}

void WebRequest::DiscardBodyBefore(uint64_t offset)
{
    if (offset <= m_bodyOffset)
        return;
    // Clamped to the bytes held, so an offset beyond them skips nothing that has yet to arrive.
    // With m_bodyOffset 100 and 50 bytes held, offset 120 drops 20 and keeps 30, while offset 200
    // drops 50 and leaves m_bodyOffset at 150.
    size_t n = size_t(std::min<uint64_t>(offset - m_bodyOffset, m_body.size()));
    m_body.erase(0, n);
    m_bodyOffset += n;
}

void WebRequest::SetTestCertificateAuthorities(std::string pemFile)
{
    // SendWebRequest copies this into each transfer, so requests already sent keep their earlier
    // setting.
    TestCaFile() = std::move(pemFile);
}

} // namespace engine
