#pragma once
// The engine's web request: an HTTP(S) GET, or a read of one entry of a zip archive, whose
// body collects in memory while it arrives.
//
//   auto req = engine::WebRequest::Get("https://example.invalid/a.bin");
//   req->SetRequestHeader("Range", "bytes=100-");
//   req->SendWebRequest();
//   co_await req;                          // inside an engine::Routine; or poll each frame
//   if (req->result() == engine::WebRequest::Result::Success) use(req->body());
//
// URLs:
//   http://... and https://... (scheme in any case). Redirects are followed, to http and
//   https only. Every https connection gets the platform's standard certificate validation
//   (chain, dates, host name); nothing turns it off.
//   jar:file://<archive path>!/<entry>  reads <entry> from the zip archive at <archive path>
//   (the installed package): 200 when the entry was read, 404 when the archive has no such
//   entry. The body arrives in pieces like an HTTP body.
//   Any other scheme fails the request with a connection error.
//
// Threads: the transfer runs on the engine's network thread. Everything on this class is
// main thread only. What the network thread received becomes visible at a poll: the
// current engine polls every sent request once per frame, after LateUpdate (a frame hook),
// so a routine that waits for the request resumes on the next frame. Without an engine,
// call Poll() yourself.
//
// A request fails as soon as a response with an error status (400 and above) has its
// headers: its body is never delivered. The network thread stops reading while more
// than a few MiB wait for the next poll, so a slow frame loop bounds memory instead of
// buffering the whole stream twice.
//
// A transfer that receives no byte for its stall time (60 s unless set; 0 turns it off)
// fails with "transfer stalled for N s", so a server that stops sending ends the request.
// Time while the network thread has stopped reading (see above) does not count.
//
// A request can stream its body instead (StreamBodyTo): the network thread hands the bytes to a
// sink as they arrive, so a download to a file runs at the network's pace, not the frame rate's.
//
// Releasing the last reference to a request that is still running cancels its transfer.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Coroutine.h"
#include "web/CertificateHandler.h"

namespace engine {

namespace web_detail {
struct Transfer;
class Network;
} // namespace web_detail

// Takes a request's body bytes on the network thread (see WebRequest::StreamBodyTo).
class BodySink
{
public:
    virtual ~BodySink() = default;
    // Called on one thread at a time, in body order. An exception fails the request.
    virtual void Write(const char* data, size_t size) = 0;
};

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest>
{
public:
    enum class Result
    {
        InProgress,
        Success,
        ConnectionError,     // could not connect, TLS refused, the connection broke, bad URL
        ProtocolError,       // an HTTP error status, or no such entry in an archive
        DataProcessingError, // the body could not be read (a damaged archive entry)
    };

    static std::shared_ptr<WebRequest> Get(std::string url);
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return m_url; }

    // Before sending. Throws std::invalid_argument for a name or value that would break the
    // header block (empty name, ':' in the name, CR, LF or NUL anywhere); std::logic_error
    // once sent. Setting a name again replaces its value.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Before sending; null for none. https requests only (ignored for the others).
    void SetCertificateHandler(std::shared_ptr<CertificateHandler> handler);
    const std::shared_ptr<CertificateHandler>& certificateHandler() const { return m_handler; }

    // Before sending: seconds without a received byte after which the transfer fails; 0
    // turns the check off. Throws std::invalid_argument for a negative or non-finite value,
    // std::logic_error once sent. New requests start with DefaultStallTimeout().
    void SetStallTimeout(double seconds);
    double stallTimeout() const { return m_stallTimeout; }
    static double DefaultStallTimeout();
    static void SetDefaultStallTimeout(double seconds); // main thread; same checks

    // Starts the transfer and returns the request itself (for co_await). Throws
    // std::logic_error when sent twice.
    std::shared_ptr<WebRequest> SendWebRequest();
    // Stops a running transfer: the request fails with "Request aborted" and completes now.
    void Abort();

    // Takes over what the network thread received since the last poll. Main thread.
    void Poll();

    Result result() const { return m_result; }
    bool isFailed() const { return m_result != Result::InProgress && m_result != Result::Success; }
    // The final response's status; 0 until its headers are in.
    long responseCode() const { return m_responseCode; }
    // Empty unless the request failed.
    const std::string& error() const { return m_error; }
    // The final response's header, by case-insensitive name; empty when absent.
    std::string GetResponseHeader(std::string_view name) const;
    // Body length announced by the response, -1 when unknown.
    int64_t contentLength() const { return m_contentLength; }

    // Body bytes received so far, counted from the start of the body.
    uint64_t downloadedBytes() const { return m_bodyOffset + m_body.size() + m_sunk; }
    // The bytes still held: body bytes from bodyOffset() on.
    std::string_view body() const { return m_body; }
    uint64_t bodyOffset() const { return m_bodyOffset; }
    // The body as UTF-8 text, without a leading byte-order mark. Needs the whole body held.
    std::string text() const;
    // Frees the held bytes before `offset` (a consumer that streams the body to disk keeps
    // memory flat this way). downloadedBytes() is unchanged.
    void DiscardBodyBefore(uint64_t offset);

    // Body bytes not yet taken by a poll go to `sink` from now on, written on the network
    // thread as they arrive, and no longer collect in body(); downloadedBytes() counts them
    // still. Bytes body() holds already stay there: write them out before calling this. Once
    // the request has completed, been aborted or released, `sink` is never called again. A
    // Write that throws fails the request (DataProcessingError with the exception's message)
    // and sinkFailure() returns the exception. Before or after sending; main thread; once.
    // Bytes waiting for a poll are handed over here, on the calling thread.
    void StreamBodyTo(std::shared_ptr<BodySink> sink);
    // What the sink threw, null when it did not; set at the poll that sees the failure.
    std::exception_ptr sinkFailure() const { return m_sinkFailure; }

    // Tests only: the CA certificates (PEM file) that https requests sent afterwards trust
    // instead of the system's store. Empty restores the system store. Validation stays on.
    static void SetTestCertificateAuthorities(std::string pemFile);

private:
    explicit WebRequest(std::string url);
    void finish(Result result, std::string error);
    void detachSink();

    std::string m_url;
    std::vector<std::pair<std::string, std::string>> m_headers;
    std::shared_ptr<CertificateHandler> m_handler;
    double m_stallTimeout;
    std::shared_ptr<web_detail::Network> m_network;
    std::shared_ptr<web_detail::Transfer> m_transfer;
    bool m_sent = false;

    Result m_result = Result::InProgress;
    long m_responseCode = 0;
    std::string m_error;
    std::vector<std::pair<std::string, std::string>> m_responseHeaders;
    uint64_t m_headersVersion = 0;
    int64_t m_contentLength = -1;
    std::string m_body;
    std::string m_spare; // empty; its capacity is lent to the network thread between polls
    uint64_t m_bodyOffset = 0;
    std::shared_ptr<BodySink> m_sink;
    bool m_streamed = false;
    uint64_t m_sunk = 0; // body bytes the sink took, as of the last poll
    std::exception_ptr m_sinkFailure;
};

} // namespace engine
