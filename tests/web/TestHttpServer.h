#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: one thread per
// connection, every response closes its connection, every request is recorded.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace web_test {

enum class Mode
{
    Range,       // honours "Range: bytes=N-" / "bytes=N-M" with 206 (416 past the end)
    IgnoreRange, // always 200 with the whole body
    NotFound,    // 404 with an HTML body
    CloseEarly,  // honours Range, announces the full length, sends `limit` bytes, waits
                 // `delayMs`, closes
    Drip,        // honours Range, sends `chunk` bytes every `delayMs`
    Stall,       // honours Range, sends `limit` bytes, then nothing until the client leaves
    Redirect,    // 302 to `location`
    WrongRange,  // answers any Range with 206 from byte 0 ("bytes 0-...")
    HugeHeader,  // as Range, with one response header of `limit` bytes
};

struct Resource
{
    Mode mode = Mode::Range;
    std::string body;
    uint64_t generatedSize = 0; // > 0: the body is Generated(0, generatedSize), never held
    size_t limit = 0;
    size_t chunk = 1024;
    int delayMs = 10;
    std::string location;

    static Resource Of(Mode mode, std::string body = {})
    {
        Resource r;
        r.mode = mode;
        r.body = std::move(body);
        return r;
    }
    static Resource GeneratedOf(Mode mode, uint64_t size)
    {
        Resource r = Of(mode);
        r.generatedSize = size;
        return r;
    }
    static Resource RedirectTo(std::string location)
    {
        Resource r = Of(Mode::Redirect);
        r.location = std::move(location);
        return r;
    }
    Resource& Limit(size_t n)
    {
        limit = n;
        return *this;
    }
    Resource& Drip(size_t bytes, int everyMs)
    {
        chunk = bytes;
        delayMs = everyMs;
        return *this;
    }
};

struct Request
{
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    // First value of a header by case-insensitive name; empty when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

class TestHttpServer
{
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return m_port; }
    std::string Url(const std::string& path) const;
    void Serve(const std::string& path, Resource resource);

    std::vector<Request> Requests() const;
    size_t RequestCount(const std::string& path) const;
    // Responses whose client hung up before the server was done with them.
    size_t ClientHangups() const { return m_hangups.load(); }
    // Waits until `n` hang-ups were seen; false on timeout.
    bool WaitForHangups(size_t n, int timeoutMs) const;

    // Deterministic bytes of a generated body (period 1,000,003: offsets that are off by a
    // power of two never line up).
    static std::string Generated(uint64_t offset, size_t n);

private:
    void AcceptLoop();
    void HandleConnection(int fd);
    bool SendAll(int fd, const char* data, size_t n);
    bool SendBody(int fd, const Resource& r, uint64_t begin, uint64_t end);
    bool WaitStop(int ms); // true when stopping
    bool ClientGone(int fd, int ms);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    bool m_stopping = false;
    std::map<std::string, Resource> m_resources;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_workers;
    std::vector<int> m_clients;
    std::atomic<size_t> m_hangups{0};
};

} // namespace web_test
