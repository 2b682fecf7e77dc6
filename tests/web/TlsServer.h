/*
 * Builds a throwaway CA and one server certificate per kind, picks a loopback port for each,
 * writes an nginx configuration that joins them and runs nginx as a child process. The constructor
 * keeps that order because the configuration names the certificate files and ports, and the child
 * reads it as it starts. The port map drives the server blocks, the readiness check and the URLs
 * given to tests. Construction ends once each port accepts a connection; a failed command or a
 * start that takes too long throws std::runtime_error.
 */
#pragma once
// HTTPS on 127.0.0.1 for tests: certificates made now with `openssl`, served by Debian's
// nginx-light started here and stopped by the destructor. One server block per kind of
// certificate, each on its own port, each serving the same folder.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/TestSupport.h"

namespace web_test {

// Each kind is a key of m_ports. A new one needs an entry in the constructor's list, or Url throws
// std::out_of_range, and a case in CertFile, which otherwise returns an empty path.
enum class Cert
{
    Trusted, // issued by the test CA for 127.0.0.1 and localhost
    // Right address and valid dates, so the missing CA signature is the one reason to refuse it.
    SelfSigned,
    WrongHost, // issued by the test CA, for another host name only
    Expired,   // issued by the test CA, valid only in 2020
};

class TlsServer
{
public:
    TlsServer()
    {
        std::filesystem::create_directories(m_dir / "www");
        std::filesystem::create_directories(m_dir / "tmp");
        MakeCertificates();
        for (Cert c : {Cert::Trusted, Cert::SelfSigned, Cert::WrongHost, Cert::Expired})
            m_ports[c] = FreePort();
        WriteConfig();
        Start();
    }

    ~TlsServer()
    {
        // kill with -1 signals every process this user may signal, so an unset pid must not get
        // that far.
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            int status = 0;
            // Reaps the child and holds back the removal of the temporary folder, which happens
            // after this body, until nginx has exited.
            waitpid(m_pid, &status, 0);
        }
    }

    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    // A file every server block serves at "/<name>".
    void Put(const std::string& name, const std::string& bytes)
    {
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before a
        // test asks for them.
        std::ofstream(m_dir / "www" / name, std::ios::binary) << bytes;
    }

    std::string Url(Cert c, const std::string& path, const std::string& scheme = "https") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(m_ports.at(c)) + path;
    }
    std::string caFile() const { return (m_dir / "ca.crt").string(); }
    // The server certificate of a kind, DER encoded.
    std::string Der(Cert c) const
    {
        auto out = m_dir / "leaf.der";
        Run("openssl x509 -in " + CertFile(c) + " -outform DER -out " + out.string());
        return test_support::ReadFile(out);
    }

private:
    static void Run(const std::string& cmd)
    {
        if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0)
            throw std::runtime_error("failed: " + cmd);
    }

    static int FreePort()
    {
        // Binding with port 0 lets the kernel choose an unused port, which getsockname reads back.
        // The socket is closed so that nginx can bind the number itself.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        close(fd);
        return ntohs(addr.sin_port);
    }

    std::string P(const std::string& name) const { return (m_dir / name).string(); }

    std::string CertFile(Cert c) const
    {
        switch (c)
        {
        case Cert::Trusted: return P("trusted.crt");
        case Cert::SelfSigned: return P("self.crt");
        case Cert::WrongHost: return P("wrong.crt");
        case Cert::Expired: return P("expired.crt");
        }
        return {};
    }

    void MakeCertificates()
    {
        // -nodes leaves the keys unencrypted, so no command stops to ask for a passphrase.
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        Run("openssl req -x509" + ec + " -keyout " + P("ca.key") + " -out " + P("ca.crt") +
            " -days 2 -subj /CN=Tessary-Test-CA");
        // One key and one request serve every server certificate, so WriteConfig can name srv.key
        // in each block.
        Run("openssl req" + ec + " -keyout " + P("srv.key") + " -out " + P("srv.csr") +
            " -subj /CN=127.0.0.1");
        // Clients check the host against subjectAltName when there is one, so wrong.ext causes a
        // mismatch although the subject still says 127.0.0.1.
        std::ofstream(P("ip.ext")) << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
        std::ofstream(P("wrong.ext")) << "subjectAltName=DNS:wrong.invalid\n";
        const std::string sign = "openssl x509 -req -in " + P("srv.csr") + " -CA " + P("ca.crt") +
                                 " -CAkey " + P("ca.key") + " -CAcreateserial -days 2";
        Run(sign + " -extfile " + P("ip.ext") + " -out " + P("trusted.crt"));
        Run(sign + " -extfile " + P("wrong.ext") + " -out " + P("wrong.crt"));
        Run("openssl req -x509 -key " + P("srv.key") + " -out " + P("self.crt") +
            " -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
        // `openssl ca` is the tool that can set past dates.
        std::ofstream(P("index.txt")).flush();
        std::ofstream(P("serial")) << "01\n";
        std::ofstream(P("ca.cnf"))
            << "[ca]\ndefault_ca=tca\n[tca]\ndatabase=" << P("index.txt")
            << "\nserial=" << P("serial") << "\nnew_certs_dir=" << m_dir.string()
            << "\ndefault_md=sha256\npolicy=any\n[any]\ncommonName=supplied\n"
            << "[ext]\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n";
        // -batch skips the signing prompts. The ext section gives the same names as Trusted, which
        // leaves the past dates as the only flaw.
        Run("openssl ca -batch -config " + P("ca.cnf") + " -cert " + P("ca.crt") + " -keyfile " +
            P("ca.key") + " -in " + P("srv.csr") + " -out " + P("expired.crt") +
            " -startdate 20200101000000Z -enddate 20200102000000Z -extensions ext -notext");
    }

    void WriteConfig()
    {
        std::ofstream c(P("nginx.conf"));
        c << "worker_processes 1;\npid " << P("nginx.pid") << ";\nerror_log stderr;\n";
        if (geteuid() == 0)
            c << "user root;\n"; // workers as nobody could not read a 0700 temporary folder
        c << "events { worker_connections 64; }\nhttp {\n  access_log off;\n";
        // The built-in temporary paths may not be writable for this user, so all five move into
        // the test folder.
        for (auto t : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            c << "  " << t << "_temp_path " << P("tmp") << ";\n";
        c << "  types { application/octet-stream bin; text/plain txt; }\n";
        for (auto& [kind, port] : m_ports)
        {
            c << "  server {\n    listen 127.0.0.1:" << port << " ssl;\n"
              << "    ssl_certificate " << CertFile(kind) << ";\n"
              << "    ssl_certificate_key " << P("srv.key") << ";\n"
              << "    root " << P("www") << ";\n"
              << "    location = /redirect { return 302 /hello.txt; }\n  }\n";
        }
        c << "}\n";
    }

    void Start()
    {
        // Everything the child needs is made before fork: it may only call exec-safe functions.
        std::string log = P("nginx.log"), dir = m_dir.string(), conf = P("nginx.conf");
        // "daemon off;" keeps nginx in the forked process; otherwise m_pid would name a parent
        // that exits at once, and SIGTERM would miss the server.
        const char* argv[] = {"nginx", "-p",     dir.c_str(), "-c",          conf.c_str(),
                              "-e",    "stderr", "-g",        "daemon off;", nullptr};
        int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_pid = fork();
        if (m_pid == 0)
        {
            if (logFd >= 0)
            {
                // dup2 clears close-on-exec on the copies, so nginx keeps 1 and 2 while logFd
                // itself closes at exec.
                dup2(logFd, 1);
                dup2(logFd, 2);
            }
            execv("/usr/sbin/nginx", const_cast<char* const*>(argv));
            // _exit skips the exit handlers and buffered output inherited from the test process.
            _exit(127);
        }
        if (logFd >= 0)
            close(logFd);
        // One deadline covers all ports together. A failed exec shows up here too, as ports that
        // do not accept in time.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (auto& [kind, port] : m_ports)
            while (!Accepts(port))
            {
                if (std::chrono::steady_clock::now() > until)
                    throw std::runtime_error("nginx did not start; see " + log);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
    }

    static bool Accepts(int port)
    {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        return ok;
    }

    test_support::TempDir m_tmp{"tessary-tls"}; // removed after the server has stopped
    // Refers into m_tmp, so m_tmp must stay declared before it.
    const std::filesystem::path& m_dir = m_tmp.path();
    std::map<Cert, int> m_ports;
    pid_t m_pid = -1;
};

} // namespace web_test
