// The network thread: every HTTP(S) transfer of the process on one curl multi handle, and
// the reads of archive entries in slices between curl's turns. Curl handles and archive
// handles are touched by this thread only; the main thread reaches a transfer through its
// mutex-guarded fields and through the command queue.
#include "web/Network.h"

#include "engine/Log.h"

#include <curl/curl.h>
#include <nettle/base64.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <cstring>
#include <thread>
#include <unordered_map>

namespace engine::web_detail {

namespace {

// Moves bytes from servers and archives into Transfer objects on one background thread. Start,
// Cancel and Resume queue a command and wake that thread, whose loop handles commands, reads
// archive slices, lets curl work, ends completed or stalled transfers and then waits. A Job holds
// the thread's side of a transfer and passes body bytes to the sink if there is one, otherwise to
// the incoming buffer. A full buffer pauses the job until a Resume arrives. A failure the code
// itself decides on is recorded by Fail and replaces curl's result in Finish.
constexpr size_t kArchiveSlice = size_t(256) << 10;
constexpr long kReceiveBuffer = 256L << 10;
// Deliver adds this to the backlog limit when it caps buffer growth. It equals both sizes above;
// if one of them grows, this has to cover the larger.
constexpr size_t kMaxPiece = size_t(kReceiveBuffer); // largest piece curl or a slice hands over
constexpr long kMaxRedirects = 32;
constexpr char kArchivePrefix[] = "jar:file://";

using Result = WebRequest::Result;

// Line ends are cut at the back only: " text/html\r\n" becomes "text/html".
std::string Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

// Folds ASCII letters by hand, independent of the locale, so "HTTPS" equals "https".
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The DER bytes inside curl's PEM text of a certificate.
std::vector<uint8_t> PemToDer(std::string_view pem)
{
    // A missing marker or bad base64 gives an empty result, which CheckCertificate treats as no
    // certificate at hand.
    auto begin = pem.find("-----BEGIN CERTIFICATE-----");
    auto end = pem.find("-----END CERTIFICATE-----");
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin)
        return {};
    begin += std::strlen("-----BEGIN CERTIFICATE-----");
    std::string_view b64 = pem.substr(begin, end - begin);
    // Sized by nettle's upper bound, since the line breaks in the text count as input but decode
    // to nothing: 64 characters and a newline give 48 bytes. n receives the real size, and the
    // resize below cuts the rest.
    std::vector<uint8_t> der(BASE64_DECODE_LENGTH(b64.size()));
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    size_t n = der.size();
    if (!base64_decode_update(&ctx, &n, der.data(), b64.size(), b64.data()) ||
        !base64_decode_final(&ctx))
        return {};
    der.resize(n);
    return der;
}

// Curl keeps raw pointers to the Job and its error buffer, so a Job must stay at one address while
// its handle lives; the map therefore holds it by unique_ptr. The shared_ptr keeps the Transfer
// alive until the Job is erased.
struct Job
{
    std::shared_ptr<Transfer> t;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string statusLine;
    std::vector<std::pair<std::string, std::string>> headers; // of the latest response
    // Refers to the latest response: a new status line sets it back to false.
    bool published = false;
    bool certificateChecked = false;
    // The network thread's own copy of the flag, which it can read without taking the transfer's
    // mutex.
    bool paused = false;
    // When the transfer last received a byte (or started, or resumed after a pause).
    std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
    // A verdict of our own (error status, refused certificate), which wins over curl's code.
    bool failed = false;
    Result failResult = Result::InProgress;
    std::string failError;
    // Archive reads.
    zip_t* archive = nullptr;
    zip_file_t* entry = nullptr;

    // The entry is closed before the archive it belongs to. The curl handle is not released here,
    // because it must first leave the multi handle; Drop has to run before a Job with a curl
    // handle is destroyed.
    ~Job()
    {
        if (headerList)
            curl_slist_free_all(headerList);
        if (entry)
            zip_fclose(entry);
        if (archive)
            zip_discard(archive);
    }

    void Fail(Result result, std::string error)
    {
        // The first verdict stays. When a sink throws, for example, curl later reports a write
        // error, and that must not hide the real cause.
        if (failed)
            return;
        failed = true;
        failResult = result;
        failError = std::move(error);
    }

    // Makes the final response's status and headers visible to the main thread.
    void Publish(long code, int64_t length)
    {
        published = true;
        std::lock_guard lock(t->mutex);
        t->responseCode = code;
        t->responseHeaders = headers;
        ++t->headersVersion;
        t->contentLength = length;
    }

    void PublishFromCurl()
    {
        long code = 0;
        // -1 stands for an unknown length. The code stays 0 if no response came in.
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        Publish(code, length);
    }

    // Queues body bytes. With `mayRefuse`, a full backlog refuses them instead and marks the
    // transfer paused (curl hands the same bytes again after the pause).
    bool Deliver(const char* data, size_t n, bool mayRefuse)
    {
        // The order is sinkMutex first, then mutex, and Sink takes them the same way; the reverse
        // order elsewhere could deadlock. Holding sinkMutex also keeps the sink in place during
        // the write.
        std::lock_guard sinkLock(t->sinkMutex);
        if (t->sink)
            return Sink(data, n);
        std::lock_guard lock(t->mutex);
        // Checked before the append, so the backlog can pass the limit by no more than one piece.
        // A refused piece must be left out entirely, because curl delivers all of it again.
        if (mayRefuse && t->incoming.size() >= kPollBacklogLimit)
        {
            t->paused = true;
            paused = true;
            return false;
        }
        std::string& in = t->incoming;
        if (in.size() + n > in.capacity())
        {
            // Grow as append would, but not past one backlog's worth: the buffer is recycled
            // between polls and should not settle at twice what it ever holds.
            size_t cap = std::min(std::max(in.capacity() * 2, size_t(64) << 10),
                                  kPollBacklogLimit + kMaxPiece);
            // The larger of the two wins, so the new bytes fit even beyond the cap. A full 64 KiB
            // buffer that gets 16 KiB more grows to 128 KiB if the cap allows it.
            in.reserve(std::max(cap, in.size() + n));
        }
        in.append(data, n);
        return true;
    }

    // Hands bytes to the transfer's sink (sinkMutex held). A sink that throws fails the
    // transfer: false, and `failed` is set.
    bool Sink(const char* data, size_t n)
    {
        std::exception_ptr failure;
        std::string what;
        try
        {
            // Runs without the transfer's mutex, so a slow write does not block a reader of the
            // transfer's fields. The exception is caught because curl's C code may be among the
            // callers.
            t->sink->Write(data, n);
        }
        catch (...)
        {
            failure = std::current_exception();
            what = ExceptionMessage(failure);
        }
        std::lock_guard lock(t->mutex);
        if (failure)
        {
            t->sinkFailure = failure;
            Fail(Result::DataProcessingError, what);
            return false;
        }
        t->sunk += n;
        return true;
    }

    // Marks the transfer paused when its backlog is full.
    bool BacklogFull()
    {
        // For archive reads, asked before a slice is read: zip_fread moves the read position, so
        // bytes already read could not be refused and fetched again as curl's can.
        std::lock_guard lock(t->mutex);
        if (t->incoming.size() < kPollBacklogLimit)
            return false;
        t->paused = true;
        paused = true;
        return true;
    }

    void Finish(Result result, std::string error)
    {
        // After Fail, both arguments are ignored, so callers can pass an empty error. The fields
        // below change under one lock, so a reader holding it sees the result and error together
        // with finished.
        if (failed)
        {
            result = failResult;
            error = failError;
        }
        std::lock_guard lock(t->mutex);
        t->finished = true;
        t->result = result;
        t->error = std::move(error);
    }

    bool CheckCertificate()
    {
        char* scheme = nullptr;
        curl_easy_getinfo(easy, CURLINFO_SCHEME, &scheme);
        // Plain http has no certificate, so the handler is not asked.
        if (!scheme || !EqualsNoCase(scheme, "https"))
            return true;
        curl_certinfo* info = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CERTINFO, &info);
        std::vector<uint8_t> der;
        // Entry 0 is the server's own certificate, and its fields are "name:value" strings.
        // Skipping the 5 characters of "Cert:" leaves the PEM text.
        if (info && info->num_of_certs > 0)
            for (curl_slist* s = info->certinfo[0]; s; s = s->next)
                if (std::strncmp(s->data, "Cert:", 5) == 0)
                    der = PemToDer(s->data + 5);
        if (der.empty())
        {
            // No new handshake: still the connection whose certificate was checked.
            if (certificateChecked)
                return true;
            Fail(Result::ConnectionError, "the server certificate is not available for checking");
            return false;
        }
        certificateChecked = true;
        bool accepted = false;
        try
        {
            accepted = t->handler->ValidateCertificate(der);
        }
        catch (...)
        {
            accepted = false; // an escaping exception must not unwind through curl
        }
        if (!accepted)
            Fail(Result::ConnectionError,
                 "the server certificate was refused by the certificate handler");
        return accepted;
    }
};

// Curl calls this once per header line. A return value other than the line's length makes curl
// abort the transfer, which is how the two return 0 paths stop it.
size_t OnHeader(char* data, size_t size, size_t n, void* user)
{
    Job& job = *static_cast<Job*>(user);
    job.lastByte = std::chrono::steady_clock::now();
    std::string_view line(data, size * n);
    // A status line opens a new response, after a redirect or an interim reply, so what was
    // gathered from the previous one is dropped.
    if (line.starts_with("HTTP/"))
    {
        job.statusLine = Trim(line);
        job.headers.clear();
        job.published = false;
        if (job.t->handler && !job.CheckCertificate())
            return 0;
        return line.size();
    }
    if (line == "\r\n" || line == "\n")
    {
        long code = 0;
        curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 400)
        {
            // Published before the abort so that the main thread still gets the error's status and
            // headers. The error text is the status line, such as "HTTP/1.1 404 Not Found".
            job.PublishFromCurl();
            job.Fail(Result::ProtocolError, job.statusLine);
            return 0; // the error body never reaches the buffer
        }
        // Interim (1xx) and redirect (3xx) blocks are not the final response, as a rule;
        // a 3xx that is not followed is published with its first body bytes or its end.
        if (code >= 200 && code < 300)
            job.PublishFromCurl();
        return line.size();
    }
    auto colon = line.find(':');
    // Splits at the first colon, so "X-Time: 12:30" gives "X-Time" and "12:30". Repeated names
    // stay as separate pairs, in order of arrival.
    if (colon != std::string_view::npos)
        job.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    return line.size();
}

size_t OnBody(char* data, size_t size, size_t n, void* user)
{
    Job& job = *static_cast<Job*>(user);
    job.lastByte = std::chrono::steady_clock::now();
    if (!job.published)
        job.PublishFromCurl();
    // False has two meanings: a sink that threw ends the transfer with 0, while a full backlog
    // asks curl to pause and keep the bytes.
    if (!job.Deliver(data, size * n, true))
        return job.failed ? 0 : CURL_WRITEFUNC_PAUSE;
    return size * n;
}

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct Network::Impl
{
    enum class Op
    {
        Start,
        Cancel,
        Resume
    };

    // Guards commands and stopping, the two members shared between threads that change after
    // construction.
    std::mutex mutex;
    std::vector<std::pair<Op, std::shared_ptr<Transfer>>> commands;
    bool stopping = false;
    CURLM* multi = nullptr;
    std::thread thread;

    // Network thread only.
    std::unordered_map<Transfer*, std::unique_ptr<Job>> jobs;

    void Post(Op op, std::shared_ptr<Transfer> t)
    {
        {
            std::lock_guard lock(mutex);
            commands.emplace_back(op, std::move(t));
        }
        // curl_multi_wakeup may be called from another thread while the network thread polls. The
        // command is queued first, so the woken thread finds it.
        curl_multi_wakeup(multi);
    }

    void Run()
    {
        for (;;)
        {
            std::vector<std::pair<Op, std::shared_ptr<Transfer>>> batch;
            {
                std::lock_guard lock(mutex);
                if (stopping)
                    break;
                // Taking the whole list keeps the lock short; Handle then opens files and
                // connections without blocking a caller of Post.
                batch.swap(commands);
            }
            for (auto& [op, t] : batch)
                Handle(op, t);
            bool reading = PumpArchives();
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            // The handle and result are passed by value, and msg is not used afterwards, because
            // removing the handle in FinishCurl invalidates it.
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
                if (msg->msg == CURLMSG_DONE)
                    FinishCurl(msg->easy_handle, msg->data.result);
            const int wait = FailStalled();
            // Returns early on socket activity or a wakeup. With archive data still to read the
            // timeout is 0, so curl gets a turn between slices without delaying them.
            curl_multi_poll(multi, nullptr, 0, reading ? 0 : wait, nullptr);
        }
        // ~Job does not free curl handles, so they are dropped before the map is cleared.
        for (auto& [key, job] : jobs)
            if (job->easy)
                Drop(*job);
        jobs.clear();
    }

    void Handle(Op op, const std::shared_ptr<Transfer>& t)
    {
        if (op == Op::Start)
        {
            auto job = std::make_unique<Job>();
            job->t = t;
            // On failure the open function has already called Finish, and the Job is destroyed
            // here. On success, moving the unique_ptr into the map leaves the Job at the address
            // curl was given.
            bool ok = t->url.starts_with(kArchivePrefix) ? OpenArchive(*job) : OpenCurl(*job);
            if (ok)
                jobs.emplace(t.get(), std::move(job));
            return;
        }
        auto it = jobs.find(t.get());
        if (it == jobs.end())
            return; // already finished
        Job& job = *it->second;
        if (op == Op::Cancel)
        {
            if (job.easy)
                Drop(job);
            jobs.erase(it);
        }
        else if (job.paused)
        {
            // Cleared before curl_easy_pause, which can call OnBody at once with the held bytes;
            // OnBody may then pause the job again, and clearing the flag afterwards would lose
            // that. An archive job needs nothing more, as PumpArchives picks it up in the same
            // round.
            job.paused = false;
            job.lastByte = std::chrono::steady_clock::now(); // the pause was ours, not the server's
            if (job.easy)
                curl_easy_pause(job.easy, CURLPAUSE_CONT);
        }
    }

    // Fails the transfers that received nothing for their stall time; returns how long the
    // thread may wait before the next one could stall (ms, at most a second).
    int FailStalled()
    {
        using namespace std::chrono;
        const auto now = steady_clock::now();
        int wait = 1000;
        for (auto it = jobs.begin(); it != jobs.end();)
        {
            Job& job = *it->second;
            const double limit = job.t->stallSeconds;
            // Archive reads, paused jobs and transfers with a limit of 0 or less are exempt.
            if (!job.easy || job.paused || limit <= 0)
            {
                ++it;
                continue;
            }
            const double idle = duration<double>(now - job.lastByte).count();
            if (idle < limit)
            {
                // Rounded up so that the thread does not wake just before the limit: a limit of 10
                // s with 9.75 s idle gives 250 ms.
                wait = std::min(wait, int(std::ceil((limit - idle) * 1000)));
                ++it;
                continue;
            }
            std::ostringstream text;
            text << "transfer stalled for " << limit << " s";
            job.Fail(Result::ConnectionError, text.str());
            if (!job.published)
                job.PublishFromCurl();
            job.Finish(Result::ConnectionError, {});
            Drop(job);
            it = jobs.erase(it);
        }
        return std::max(wait, 1);
    }

    void Drop(Job& job)
    {
        // Curl requires this order: out of the multi handle first, then cleanup.
        curl_multi_remove_handle(multi, job.easy);
        curl_easy_cleanup(job.easy);
        job.easy = nullptr;
    }

    bool OpenCurl(Job& job)
    {
        const Transfer& t = *job.t;
        CURL* e = curl_easy_init();
        if (!e)
        {
            job.Finish(Result::ConnectionError, "cannot create a transfer");
            return false;
        }
        job.easy = e;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        // The two protocol lists cover the first address and the redirects, so a redirect cannot
        // lead to another kind of URL.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps curl from using signals for timeouts, which does not suit a program with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job.errorBuffer);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &job);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &job);
        // Curl does not copy the list, so it belongs to the Job and is freed in ~Job, after the
        // handle is gone.
        for (auto& line : t.headerLines)
            job.headerList = curl_slist_append(job.headerList, line.c_str());
        if (job.headerList)
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, job.headerList);
        if (!t.caFile.empty())
        {
            // The given file replaces the default bundle, and clearing the path keeps a default
            // certificate directory from being used beside it.
            curl_easy_setopt(e, CURLOPT_CAINFO, t.caFile.c_str());
            curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
        }
        if (t.handler)
        {
            // The handler must see the certificate of the connection its request uses,
            // and curl only reports certificates of a fresh handshake.
            curl_easy_setopt(e, CURLOPT_CERTINFO, 1L);
            curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        }
        if (curl_multi_add_handle(multi, e) != CURLM_OK)
        {
            // Cleaned up directly and not by Drop, because the handle never joined the multi
            // handle.
            curl_easy_cleanup(e);
            job.easy = nullptr;
            job.Finish(Result::ConnectionError, "cannot start the transfer");
            return false;
        }
        return true;
    }

    void FinishCurl(CURL* easy, CURLcode rc)
    {
        Job* job = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
        if (!job)
            return;
        // Remembered first, because PublishFromCurl sets the flag that the out-of-memory case
        // below tests.
        const bool headersIn = job->published;
        if (!job->published)
            job->PublishFromCurl();
        if (rc == CURLE_OK)
            job->Finish(Result::Success, {});
        else if (rc == CURLE_OUT_OF_MEMORY && !headersIn)
        {
            // Curl's way of refusing a header past its limit (100 KB).
            job->Finish(Result::ConnectionError, "the response header is too large");
        }
        else
        {
            // Curl does not fill the buffer for all errors; the general text for the code then
            // stands in.
            std::string text =
                job->errorBuffer[0] ? Trim(job->errorBuffer) : curl_easy_strerror(rc);
            job->Finish(Result::ConnectionError, std::move(text));
        }
        Drop(*job);
        jobs.erase(job->t.get());
    }

    bool OpenArchive(Job& job)
    {
        // After the prefix, "!/" separates the two names: "/x/base.zip!/img/a.png" gives the
        // archive "/x/base.zip" and the entry "img/a.png".
        std::string_view rest = std::string_view(job.t->url).substr(std::strlen(kArchivePrefix));
        auto bang = rest.find("!/");
        if (bang == std::string_view::npos)
        {
            job.Finish(Result::ConnectionError, "malformed archive URL: " + job.t->url);
            return false;
        }
        std::string archivePath(rest.substr(0, bang));
        std::string entryName(rest.substr(bang + 2));
        int code = 0;
        job.archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &code);
        if (!job.archive)
        {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            std::string text =
                "cannot open archive " + archivePath + ": " + zip_error_strerror(&error);
            zip_error_fini(&error);
            job.Finish(Result::ConnectionError, std::move(text));
            return false;
        }
        zip_int64_t index = zip_name_locate(job.archive, entryName.c_str(), 0);
        zip_stat_t st;
        if (index < 0 || zip_stat_index(job.archive, zip_uint64_t(index), 0, &st) != 0)
        {
            // A missing entry looks to the main thread like a web request for a missing page:
            // status 404 with a ProtocolError.
            job.Publish(404, -1);
            job.Finish(Result::ProtocolError,
                       "no entry " + entryName + " in archive " + archivePath);
            return false;
        }
        job.entry = zip_fopen_index(job.archive, zip_uint64_t(index), 0);
        if (!job.entry)
        {
            job.Finish(Result::DataProcessingError, std::string("cannot read entry ") + entryName +
                                                        ": " + zip_strerror(job.archive));
            return false;
        }
        job.Publish(200, (st.valid & ZIP_STAT_SIZE) ? int64_t(st.size) : -1);
        return true;
    }

    // Reads one slice of every archive entry that is not paused; true while any wants more.
    bool PumpArchives()
    {
        bool more = false;
        for (auto it = jobs.begin(); it != jobs.end();)
        {
            Job& job = *it->second;
            // BacklogFull comes last because it also marks the job as paused.
            if (!job.entry || job.paused || job.BacklogFull())
            {
                ++it;
                continue;
            }
            slice.resize(kArchiveSlice);
            zip_int64_t n = zip_fread(job.entry, slice.data(), slice.size());
            // Deliver may not refuse here, so false for n > 0 means that the sink threw. That case
            // is tested first below; of the rest, n < 0 is a read error and 0 the end of the
            // entry.
            if (n > 0 && job.Deliver(slice.data(), size_t(n), false))
            {
                more = true;
                ++it;
                continue;
            }
            if (job.failed) // the sink threw
                job.Finish(Result::DataProcessingError, {});
            else if (n < 0)
                job.Finish(Result::DataProcessingError, std::string("cannot read archive entry: ") +
                                                            zip_file_strerror(job.entry));
            else
                job.Finish(Result::Success, {});
            // Erasing runs ~Job, which closes the entry and the archive.
            it = jobs.erase(it);
        }
        return more;
    }

    // Kept between rounds so that its memory is reused.
    std::string slice; // read buffer of PumpArchives
};

Network::Network() : m_impl(std::make_unique<Impl>())
{
    // Curl's global setup comes before the multi handle, and the thread starts last because Run
    // uses that handle at once.
    GlobalInit();
    m_impl->multi = curl_multi_init();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->Run(); });
}

Network::~Network()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    curl_multi_wakeup(m_impl->multi);
    // The join comes before the cleanup, since Run still removes its handles from the multi handle
    // on the way out.
    m_impl->thread.join();
    curl_multi_cleanup(m_impl->multi);
}

std::shared_ptr<Network> Network::Get()
{
    // One thread for the whole process, kept until exit so connections can be reused.
    static std::shared_ptr<Network> instance(new Network());
    return instance;
}

void Network::Start(std::shared_ptr<Transfer> transfer)
{
    // Returns without waiting. A failure to open shows up in the transfer's result, not here.
    m_impl->Post(Impl::Op::Start, std::move(transfer));
}

void Network::Cancel(std::shared_ptr<Transfer> transfer)
{
    m_impl->Post(Impl::Op::Cancel, std::move(transfer));
}

void Network::Resume(std::shared_ptr<Transfer> transfer)
{
    m_impl->Post(Impl::Op::Resume, std::move(transfer));
}

} // namespace engine::web_detail
