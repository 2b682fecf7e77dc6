#include "web/TestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace web_test {

namespace {

constexpr size_t kPeriod = 1000003;

const std::string& PatternBlock()
{
    static const std::string block = [] {
        std::string b(kPeriod, '\0');
        uint32_t x = 2463534242u;
        for (auto& c : b)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x >> 24);
        }
        return b;
    }();
    return block;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

std::optional<std::pair<uint64_t, uint64_t>> ParseRange(const std::string& value, uint64_t size,
                                                        bool& unsatisfiable)
{
    unsatisfiable = false;
    if (!value.starts_with("bytes="))
        return std::nullopt;
    auto dash = value.find('-', 6);
    if (dash == std::string::npos || dash == 6)
        return std::nullopt;
    uint64_t first = std::stoull(value.substr(6, dash - 6));
    uint64_t last = size ? size - 1 : 0;
    if (dash + 1 < value.size())
        last = std::min<uint64_t>(last, std::stoull(value.substr(dash + 1)));
    if (first >= size || first > last)
    {
        unsatisfiable = true;
        return std::nullopt;
    }
    return std::make_pair(first, last + 1);
}

} // namespace

std::string Request::Header(std::string_view name) const
{
    for (auto& [n, v] : headers)
        if (EqualsNoCase(n, name))
            return v;
    return {};
}

bool Request::HasHeader(std::string_view name) const
{
    for (auto& h : headers)
        if (EqualsNoCase(h.first, name))
            return true;
    return false;
}

std::string TestHttpServer::Generated(uint64_t offset, size_t n)
{
    const std::string& block = PatternBlock();
    std::string out;
    out.reserve(n);
    size_t at = size_t(offset % kPeriod);
    while (out.size() < n)
    {
        size_t take = std::min(n - out.size(), kPeriod - at);
        out.append(block, at, take);
        at = 0;
    }
    return out;
}

TestHttpServer::TestHttpServer()
{
    PatternBlock();
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listen, 64) != 0)
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        throw std::runtime_error("test server: pipe failed");
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (int fd : m_clients)
            shutdown(fd, SHUT_RDWR);
    }
    m_cv.notify_all();
    char c = 1;
    (void)!write(m_wake[1], &c, 1);
    m_acceptThread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_mutex);
        workers.swap(m_workers);
    }
    for (auto& w : workers)
        w.join();
    close(m_listen);
    close(m_wake[0]);
    close(m_wake[1]);
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void TestHttpServer::Serve(const std::string& path, Resource resource)
{
    std::lock_guard lock(m_mutex);
    m_resources[path] = std::move(resource);
}

std::vector<Request> TestHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t TestHttpServer::RequestCount(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return size_t(std::count_if(m_requests.begin(), m_requests.end(),
                                [&](const Request& r) { return r.target == path; }));
}

bool TestHttpServer::WaitForHangups(size_t n, int timeoutMs) const
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_hangups.load() < n)
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void TestHttpServer::AcceptLoop()
{
    for (;;)
    {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        if (m_stopping)
        {
            close(fd);
            return;
        }
        m_clients.push_back(fd);
        m_workers.emplace_back([this, fd] { HandleConnection(fd); });
    }
}

bool TestHttpServer::WaitStop(int ms)
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

bool TestHttpServer::ClientGone(int fd, int ms)
{
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, ms) <= 0)
        return false;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR))
        return true;
    char c;
    return recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

bool TestHttpServer::SendAll(int fd, const char* data, size_t n)
{
    while (n > 0)
    {
        ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        n -= size_t(sent);
    }
    return true;
}

bool TestHttpServer::SendBody(int fd, const Resource& r, uint64_t begin, uint64_t end)
{
    constexpr size_t kPiece = size_t(256) << 10;
    for (uint64_t at = begin; at < end;)
    {
        size_t n = size_t(std::min<uint64_t>(kPiece, end - at));
        bool ok = r.generatedSize ? SendAll(fd, Generated(at, n).data(), n)
                                  : SendAll(fd, r.body.data() + at, n);
        if (!ok)
            return false;
        at += n;
    }
    return true;
}

void TestHttpServer::HandleConnection(int fd)
{
    // Read the request head.
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536)
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) == 0)
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            continue;
        }
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        head.append(buf, size_t(n));
    }

    Request req;
    std::optional<Resource> resource;
    if (auto end = head.find("\r\n\r\n"); end != std::string::npos)
    {
        size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        auto sp1 = first.find(' ');
        auto sp2 = first.find(' ', sp1 + 1);
        req.method = first.substr(0, sp1);
        req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        for (size_t at = lineEnd + 2; at < end;)
        {
            size_t next = head.find("\r\n", at);
            std::string line = head.substr(at, next - at);
            auto colon = line.find(':');
            if (colon != std::string::npos)
                req.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
            at = next + 2;
        }
        std::lock_guard lock(m_mutex);
        m_requests.push_back(req);
        if (auto it = m_resources.find(req.target); it != m_resources.end())
            resource = it->second;
    }

    bool hungUp = false;
    if (!req.method.empty())
    {
        if (!resource || resource->mode == Mode::NotFound)
        {
            std::string html = "<html><head><title>404 Not Found</title></head>"
                               "<body><h1>Not Found</h1></body></html>";
            std::string resp =
                "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " +
                std::to_string(html.size()) + "\r\nConnection: close\r\n\r\n" + html;
            SendAll(fd, resp.data(), resp.size());
        }
        else if (resource->mode == Mode::Redirect)
        {
            std::string resp = "HTTP/1.1 302 Found\r\nLocation: " + resource->location +
                               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            SendAll(fd, resp.data(), resp.size());
        }
        else
        {
            const Resource& r = *resource;
            uint64_t size = r.generatedSize ? r.generatedSize : r.body.size();
            uint64_t begin = 0, end = size;
            bool partial = false, unsatisfiable = false;
            std::string range = req.Header("Range");
            if (!range.empty() && r.mode != Mode::IgnoreRange)
            {
                if (auto span = ParseRange(range, size, unsatisfiable))
                {
                    partial = true;
                    std::tie(begin, end) = *span;
                    if (r.mode == Mode::WrongRange)
                        end -= begin, begin = 0;
                }
            }
            std::string resp;
            if (unsatisfiable)
                resp = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                       std::to_string(size) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            else
            {
                resp = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
                resp += "Content-Type: application/octet-stream\r\nContent-Length: " +
                        std::to_string(end - begin) + "\r\n";
                if (partial)
                    resp += "Content-Range: bytes " + std::to_string(begin) + "-" +
                            std::to_string(end - 1) + "/" + std::to_string(size) + "\r\n";
                if (r.mode == Mode::HugeHeader)
                    resp += "X-Padding: " + std::string(r.limit, 'h') + "\r\n";
                resp += "Connection: close\r\n\r\n";
            }
            bool ok = SendAll(fd, resp.data(), resp.size());
            if (ok && !unsatisfiable)
            {
                switch (r.mode)
                {
                case Mode::CloseEarly:
                    // The pause lets the client take the bytes in before it sees the close.
                    ok = SendBody(fd, r, begin, std::min<uint64_t>(end, begin + r.limit));
                    if (ok)
                        WaitStop(r.delayMs);
                    break;
                case Mode::Drip:
                    for (uint64_t at = begin; ok && at < end; at += r.chunk)
                    {
                        ok = SendBody(fd, r, at, std::min<uint64_t>(end, at + r.chunk));
                        if (ok && at + r.chunk < end && WaitStop(r.delayMs))
                            break;
                    }
                    break;
                case Mode::Stall:
                    ok = SendBody(fd, r, begin, std::min<uint64_t>(end, begin + r.limit));
                    while (ok && !WaitStop(10))
                        if (ClientGone(fd, 0))
                        {
                            hungUp = true;
                            break;
                        }
                    break;
                default: ok = SendBody(fd, r, begin, end); break;
                }
            }
            hungUp = hungUp || !ok;
        }
    }
    if (hungUp)
        ++m_hangups;
    std::lock_guard lock(m_mutex);
    shutdown(fd, SHUT_WR);
    close(fd);
    std::erase(m_clients, fd);
}

} // namespace web_test
