/*
 * Downloads files over HTTP inside engine routines that run on the main thread and look at their
 * request once per frame. In the two streaming routines a FileSink writes the body on the network
 * thread, so the main thread only follows the progress and decides how the download ends. They
 * release the request before reading the sink's byte count, and close the file before checking its
 * size or calling back. The resumable routine also keeps its open file in a registry by path,
 * through which a newer download of that path or Dispose can close it under a running one.
 */
#include "Framework/Utils/DownloadManager.h"

#include <fcntl.h>
#include <nettle/md5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace tessary {

namespace {

namespace fs = std::filesystem;
using engine::WebRequest;
using FileStream = DownloadManager::FileStream;

constexpr char kUnknownError[] = "unknow error";

// Takes its code from errno, so it must run straight after the failing system call, before
// anything else can overwrite the value.
std::system_error SystemError(const std::string& what, const std::string& path)
{
    return std::system_error(errno, std::generic_category(), what + " " + path);
}

std::shared_ptr<WebRequest> MakeRequest(const std::string& url)
{
    auto request = WebRequest::Get(url);
    if (url.find("https") != std::string::npos)
        request->SetCertificateHandler(std::make_shared<WebRequestCert>());
    return request;
}

// Callers close their file and drop their request before coming here, so a callback may open, move
// or download the same path again.
void Report(const DownloadManager::CompleteCallback& done, bool success, const std::string& error)
{
    if (done)
        done(success, error);
}

// A total of 0 or less reports the fraction 1 instead of dividing by it. With 250 bytes of 1000
// the callback gets (250, 0.25).
void Progress(const DownloadManager::ProgressCallback& progress, int64_t onDisk, int32_t totalSize)
{
    if (progress)
        progress(static_cast<int32_t>(onDisk),
                 totalSize > 0 ? float(onDisk) / float(totalSize) : 1.0f);
}

std::string SizeError(const std::string& url, int64_t got, int64_t totalSize)
{
    return "download " + url + " fail size error " + std::to_string(got) + ":" +
           std::to_string(totalSize);
}

// A missing file is no error here: remove then returns false and leaves ec clear. A real failure,
// such as a denied permission, throws and so ends the calling routine without a callback.
void DeleteFile(const std::string& path)
{
    std::error_code ec;
    fs::remove(path, ec);
    if (ec)
        throw std::system_error(ec, "cannot delete " + path);
}

// Writes a request's body to a file on the network thread, digesting it when asked.
class FileSink : public engine::BodySink
{
public:
    // Shares ownership of the stream, so the object outlives the routine if need be. The stream
    // can still be closed from the main thread, and Write then throws.
    FileSink(std::shared_ptr<FileStream> file, bool digest) : m_file(std::move(file)), m_digest(digest)
    {
        md5_init(&m_md5);
    }
    void Write(const char* data, size_t size) override
    {
        // The file comes first: when this throws, neither the digest nor the count includes the
        // chunk, so written() covers only chunks that were written whole.
        m_file->Write(data, size);
        if (m_digest)
            md5_update(&m_md5, size, reinterpret_cast<const uint8_t*>(data));
        m_written += int64_t(size);
    }
    // Read once the request no longer calls the sink.
    int64_t written() const { return m_written; }
    // Handed out mutable because finishing an MD5 changes its context. Like the count it has no
    // lock of its own, so the request must be gone before it is used.
    md5_ctx& digest() { return m_md5; }

private:
    std::shared_ptr<FileStream> m_file;
    bool m_digest;
    md5_ctx m_md5;
    int64_t m_written = 0;
};

// Writes what the request received past `written` and releases it from the request.
int64_t Drain(WebRequest& request, FileStream& file, int64_t written)
{
    uint64_t received = request.downloadedBytes();
    if (received <= uint64_t(written))
        return written;
    // The body view starts at stream position bodyOffset(), not at byte 0, once earlier bytes have
    // been released. With written 300 and bodyOffset 200, the first 100 bytes of the view are
    // already on disk and are skipped.
    std::string_view body = request.body();
    body.remove_prefix(size_t(uint64_t(written) - request.bodyOffset()));
    file.Write(body.data(), body.size());
    request.DiscardBodyBefore(received);
    return int64_t(received);
}

// The first byte position of a "bytes first-last/size" Content-Range, -1 when unreadable.
int64_t ContentRangeStart(const std::string& value)
{
    if (!value.starts_with("bytes "))
        return -1;
    int64_t n = 0;
    size_t i = 6;
    if (i >= value.size() || value[i] < '0' || value[i] > '9')
        return -1;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = n * 10 + (value[i] - '0');
    return i < value.size() && value[i] == '-' ? n : -1;
}

// Two lower-case digits per byte, high half first: 0x3f becomes "3f". The caller lowers the
// expected digest to match.
std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i)
    {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Size checks of a finished file: only a file of exactly `totalSize` bytes is a success.
// Returns the failure text, or empty for a good file.
std::string CheckFinishedFile(const std::string& url, const std::string& path, int32_t totalSize,
                              const std::string& missingText)
{
    // An error from exists also reads as "not there" and gives missingText, whereas a failing
    // file_size throws.
    std::error_code ec;
    if (!fs::exists(path, ec))
        return missingText;
    auto size = fs::file_size(path, ec);
    if (ec)
        throw std::system_error(ec, "cannot read the size of " + path);
    if (int64_t(size) != int64_t(totalSize))
    {
        // A file of the wrong size is removed, so that a later resumable call does not continue
        // from it. With 990 bytes where 1000 are expected, the file goes and the text ends in
        // "990:1000".
        DeleteFile(path);
        return SizeError(url, int64_t(size), totalSize);
    }
    return {};
}

} // namespace

// ---- WebRequestCert

bool WebRequestCert::ValidateCertificate(const std::vector<uint8_t>& certificateData)
{
    // Only reached for certificates the standard validation accepted.
    return true;
}

// ---- FileStream

std::shared_ptr<FileStream> FileStream::Open(const std::string& path, bool truncate)
{
    // Without O_APPEND the position starts at byte 0 even when the file has content, so a caller
    // that wants to continue must Seek to the end itself. O_CLOEXEC keeps the descriptor out of
    // programs the process starts.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0644);
    if (fd < 0)
        throw SystemError("cannot open", path);
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<FileStream>(new FileStream(path, fd));
}

FileStream::~FileStream()
{
    Close();
}

bool FileStream::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_fd >= 0;
}

// Call with m_mutex held. It takes no lock itself, because the mutex is not recursive and the
// public operations already own it.
void FileStream::requireOpen() const
{
    if (m_fd < 0)
        throw std::runtime_error("Cannot access a closed file: " + m_path);
}

// Asks the descriptor and leaves the write position where it is.
int64_t FileStream::Length() const
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        throw SystemError("cannot read the length of", m_path);
    return int64_t(st.st_size);
}

void FileStream::Seek(int64_t offset)
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    if (lseek(m_fd, off_t(offset), SEEK_SET) < 0)
        throw SystemError("cannot seek in", m_path);
}

// The write position does not move. After shrinking, the caller has to Seek as well, or the next
// Write would leave a gap of zeros before its bytes.
void FileStream::SetLength(int64_t length)
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    if (ftruncate(m_fd, off_t(length)) != 0)
        throw SystemError("cannot resize", m_path);
}

void FileStream::Write(const char* data, size_t size)
{
    // Held for the whole loop, so a Close or Seek from the other thread waits until the chunk is
    // complete.
    std::lock_guard lock(m_mutex);
    requireOpen();
    while (size > 0)
    {
        // The system may take fewer bytes than offered: of 1000 it may accept 600, and the next
        // turn offers the remaining 400. A signal that interrupts before anything was written just
        // repeats the call.
        ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw SystemError("cannot write", m_path);
        data += n;
        size -= size_t(n);
    }
}

void FileStream::Close()
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second Close do nothing and later operations throw, instead of reaching a descriptor
    // number the system may have given to another file.
    m_fd = -1;
}

// ---- DownloadManager

// A resumable download's entry in the registry. However its routine ends (finished,
// stopped, or by an error), the file is closed and the entry goes, unless another routine
// has taken the path over since.
struct DownloadManager::Registration
{
    // Keeps the manager, and with it the registry, alive until End has run.
    std::shared_ptr<DownloadManager> owner;
    std::string path;
    std::shared_ptr<FileStream> file;

    // May be called again after End, which the routine does when it replaces an oversized file.
    void Register(std::shared_ptr<FileStream> f)
    {
        file = std::move(f);
        owner->m_downloadingFileStream[path] = file;
    }
    void End()
    {
        if (!file)
            return;
        file->Close();
        auto& files = owner->m_downloadingFileStream;
        // Compares the stream and not just the path: after a takeover the entry belongs to the
        // newer routine and must stay.
        if (auto it = files.find(path); it != files.end() && it->second == file)
            files.erase(it);
        // Turns further calls into no-ops, so the destructor can follow an explicit End.
        file.reset();
    }
    ~Registration() { End(); }
};

std::shared_ptr<DownloadManager> DownloadManager::self()
{
    return std::static_pointer_cast<DownloadManager>(shared_from_this());
}

// The work is in a static coroutine that takes its arguments by value, since it runs on after this
// call returned and the caller's strings may be gone.
engine::Routine DownloadManager::SimpleDownload(std::string url, std::string path,
                                                CompleteCallback compeleteCallback)
{
    return simpleDownload(std::move(url), std::move(path), std::move(compeleteCallback));
}

engine::Routine DownloadManager::DownloadWithBreakPoint(std::string url, std::string path,
                                                        int32_t totalSize,
                                                        CompleteCallback compeleteCallback,
                                                        ProgressCallback progressCallback)
{
    // Passes a shared pointer to the manager because this routine uses the registry. The other two
    // do not, so Dispose does not close their files.
    return downloadWithBreakPoint(self(), std::move(url), std::move(path), totalSize,
                                  std::move(compeleteCallback), std::move(progressCallback));
}

engine::Routine DownloadManager::DownloadFile(std::string url, std::string path, int32_t totalSize,
                                              std::string md5, CompleteCallback compeleteCallback,
                                              ProgressCallback progressCallback)
{
    return downloadFile(std::move(url), std::move(path), totalSize, std::move(md5),
                        std::move(compeleteCallback), std::move(progressCallback));
}

engine::Routine DownloadManager::simpleDownload(std::string url, std::string path,
                                                CompleteCallback done)
{
    bool downloadSuccess = false;
    std::string error;
    auto downloadRequest = MakeRequest(url);
    co_await downloadRequest->SendWebRequest();
    if (downloadRequest->result() == WebRequest::Result::Success)
    {
        downloadSuccess = true;
        // Opened only after the request succeeded, so a failed request leaves an existing file
        // untouched. If opening or writing throws, the report below is not reached.
        auto file = FileStream::Open(path, true);
        std::string_view body = downloadRequest->body();
        file->Write(body.data(), body.size());
        file->Close();
    }
    else
        error = downloadRequest->error();
    downloadRequest.reset();
    Report(done, downloadSuccess, error);
}

engine::Routine DownloadManager::downloadWithBreakPoint(std::shared_ptr<DownloadManager> self,
                                                        std::string url, std::string path,
                                                        int32_t totalSize, CompleteCallback done,
                                                        ProgressCallback progress)
{
    auto& files = self->m_downloadingFileStream;
    // Two routines must not write one path. Closing the older stream makes that routine's next
    // file operation throw, and its own Registration then leaves the new entry alone.
    if (auto it = files.find(path); it != files.end())
    {
        it->second->Close();
        files.erase(it);
    }
    Registration reg{self, path, nullptr};
    reg.Register(FileStream::Open(path, false));
    // What is on disk decides how to go on: with totalSize 1000, a length of 1200 is thrown away,
    // 1000 is a success without any request, and 400 continues from byte 400.
    int64_t range = reg.file->Length();
    if (range > totalSize)
    {
        reg.End();
        DeleteFile(path);
        reg.Register(FileStream::Open(path, true));
        range = 0;
    }
    else if (range == totalSize)
    {
        reg.End();
        Report(done, true, "");
        co_return;
    }
    reg.file->Seek(range);

    auto downloadRequest = MakeRequest(url);
    // With 400 bytes on disk this sends "bytes=400-". It is sent for an empty file too, as
    // "bytes=0-".
    downloadRequest->SetRequestHeader("Range", "bytes=" + std::to_string(range) + "-");
    // Not awaited: the loop below has to see the status before the first body byte may reach the
    // file.
    downloadRequest->SendWebRequest();
    int64_t downloadSize = 0;
    int64_t written = 0; // by the main thread, before the sink took over
    std::shared_ptr<FileSink> sink;
    bool statusSeen = false;
    bool wrongRange = false;
    int64_t wrongStart = -1;
    for (;;)
    {
        // Bytes that arrived with a transport failure are written before it is reported,
        // so a server that always cuts the connection still lets the file grow.
        const bool failed = downloadRequest->isFailed();
        const long code = downloadRequest->responseCode();
        // A failure without a status brought no response, so there is nothing to save.
        if (failed && code == 0)
            break;
        if (code != 0 && (code < 200 || code >= 300))
        {
            // An error status fails the request on the network thread a moment after it is
            // seen here: the file is left as it is until then.
            if (downloadRequest->result() != WebRequest::Result::InProgress)
                break;
            co_await engine::NextFrame{};
            continue;
        }
        // Runs once, when the status first shows. It settles where the body belongs before any of
        // it is written.
        if (!statusSeen && code != 0)
        {
            statusSeen = true;
            if (downloadRequest->responseCode() == 206)
            {
                int64_t start =
                    ContentRangeStart(downloadRequest->GetResponseHeader("Content-Range"));
                // A partial answer from another position would land at the wrong offset. If 400
                // was asked and the reply starts at 0, the loop ends with the file unchanged; an
                // unreadable header gives -1 and ends it too.
                if (start != range)
                {
                    wrongRange = true;
                    wrongStart = start;
                    break;
                }
            }
            else if (range > 0)
            {
                // Not our range: the whole body, which must not land after the old bytes.
                reg.file->SetLength(0);
                // Goes with the SetLength above, since truncating left the position at the old
                // end.
                reg.file->Seek(0);
                range = 0;
            }
        }
        if (statusSeen && !sink)
        {
            // From here on the network thread writes; what arrived before goes first.
            written = Drain(*downloadRequest, *reg.file, 0);
            // Shares the stream, so it goes on right after the drained bytes. It takes no digest,
            // as bytes from an earlier call would be missing from it.
            sink = std::make_shared<FileSink>(reg.file, false);
            downloadRequest->StreamBodyTo(sink);
        }
        if (downloadRequest->downloadedBytes() > uint64_t(downloadSize))
        {
            downloadSize = int64_t(downloadRequest->downloadedBytes());
            Progress(progress, range + downloadSize, totalSize);
        }
        // Reaching the expected size is enough to stop, even while the request still counts as in
        // progress.
        if (failed || range + downloadSize >= totalSize ||
            downloadRequest->result() == WebRequest::Result::Success)
            break;
        co_await engine::NextFrame{};
    }

    // These three are copied out because the request is released next.
    const bool failed = downloadRequest->isFailed();
    std::string error = downloadRequest->error();
    std::exception_ptr writeFailure = downloadRequest->sinkFailure();
    downloadRequest.reset(); // the sink is never called again
    // The loop's figure is only what the last frame saw. The drained bytes plus the sink's count
    // are what was really written: 100 drained and 500 streamed make 600.
    if (sink)
        downloadSize = written + sink->written();
    // A write error outranks the request's own outcome. It ends the routine without a callback,
    // and the Registration closes the file on the way out.
    if (writeFailure)
        std::rethrow_exception(writeFailure);
    if (failed)
    {
        reg.End(); // the partial file stays for the next call to continue
        Report(done, false, error);
        co_return;
    }
    reg.End();
    if (wrongRange)
    {
        // The file keeps the bytes it had; they are still good.
        std::string got = wrongStart < 0 ? "no range" : "from " + std::to_string(wrongStart);
        Report(done, false,
               "download " + url + " fail range error: asked from " + std::to_string(range) +
                   ", got " + got);
        co_return;
    }
    // With range 400 and 600 new bytes the sum is 1000, and the file on disk is then checked as
    // well.
    if (range + downloadSize == totalSize)
    {
        std::string failure = CheckFinishedFile(url, path, totalSize, kUnknownError);
        Report(done, failure.empty(), failure);
        co_return;
    }
    // The request did not fail, yet the byte count is wrong, so the content cannot be continued
    // and the next call starts from nothing.
    DeleteFile(path);
    Report(done, false, SizeError(url, range + downloadSize, totalSize));
}

engine::Routine DownloadManager::downloadFile(std::string url, std::string path, int32_t totalSize,
                                              std::string md5, CompleteCallback done,
                                              ProgressCallback progress)
{
    // Empties the file before the request is sent, so the old content is gone even if the download
    // then fails.
    auto localFileStream = FileStream::Open(path, true);
    std::string errorMsg = kUnknownError;
    auto downloadRequest = MakeRequest(url);
    auto sink = std::make_shared<FileSink>(localFileStream, !md5.empty());
    // Attached before sending, so the sink sees the body from byte 0 and the digest covers the
    // whole file.
    downloadRequest->StreamBodyTo(sink); // the network thread writes the file
    downloadRequest->SendWebRequest();
    int64_t downloadSize = 0;
    for (;;)
    {
        if (downloadRequest->isFailed())
            break;
        if (downloadRequest->downloadedBytes() > uint64_t(downloadSize))
        {
            downloadSize = int64_t(downloadRequest->downloadedBytes());
            Progress(progress, downloadSize, totalSize);
        }
        // The frame's figure only ends the loop; the verdict below uses the sink's count.
        if (downloadSize >= totalSize || downloadRequest->result() == WebRequest::Result::Success)
            break;
        co_await engine::NextFrame{};
    }

    bool failed = downloadRequest->isFailed();
    if (failed)
        errorMsg = downloadRequest->error();
    std::exception_ptr writeFailure = downloadRequest->sinkFailure();
    // Must come before written() and digest() are read, because the network thread may still be
    // changing both until then.
    downloadRequest.reset(); // the sink is never called again
    downloadSize = sink->written();
    localFileStream->Close();
    if (writeFailure)
        std::rethrow_exception(writeFailure);
    if (failed)
    {
        Report(done, false, errorMsg); // what was written stays; the next call starts over
        co_return;
    }
    if (downloadSize != totalSize)
    {
        DeleteFile(path);
        Report(done, false, SizeError(url, downloadSize, totalSize));
        co_return;
    }
    std::string failure = CheckFinishedFile(url, path, totalSize, errorMsg);
    // The digest is compared only for a file of the right size; a size failure keeps its own text.
    if (failure.empty() && !md5.empty())
    {
        uint8_t sum[MD5_DIGEST_SIZE];
        // Finishes the context, so it is done once and after the last Write. The 16 bytes become
        // 32 hex digits.
        md5_digest(&sink->digest(), sizeof sum, sum);
        std::string actual = Hex(sum, sizeof sum);
        if (actual != Lower(md5))
        {
            DeleteFile(path);
            failure = "download " + url + " md5 mismatch: expected " + md5 + ", got " + actual;
        }
    }
    Report(done, failure.empty(), failure);
}

// The result is meant to be passed as the next offset. With offset 300, bodyOffset 200 and 400
// bytes received, it skips 100 bytes of the view, writes 100 and returns 400. Unlike Drain it does
// not release them from the request.
int32_t DownloadManager::WriteUnityWebRequestData(const std::shared_ptr<WebRequest>& request,
                                                  const std::shared_ptr<FileStream>& file,
                                                  int32_t offset)
{
    if (!request || !file)
        return offset;
    uint64_t length = request->downloadedBytes();
    // Comes before the range check, so an offset with nothing new after it returns quietly even if
    // earlier bytes were released. A negative offset passes this test and throws below.
    if (offset >= 0 && length <= uint64_t(offset))
        return offset;
    if (offset < 0 || uint64_t(offset) < request->bodyOffset())
        throw std::out_of_range("the request no longer holds its body from byte " +
                                std::to_string(offset));
    std::string_view body = request->body();
    body.remove_prefix(size_t(uint64_t(offset) - request->bodyOffset()));
    file->Write(body.data(), body.size());
    return static_cast<int32_t>(length);
}

void DownloadManager::StopAllDownloading()
{
    // Routines stop first; otherwise they would meet their closed files and end with errors.
    StopAllCoroutines();
    Dispose();
}

void DownloadManager::Dispose()
{
    // Close does not touch the map, so the iteration stays valid. A Registration that ends later
    // finds no entry and merely closes its stream again.
    for (auto& [path, file] : m_downloadingFileStream)
        file->Close();
    m_downloadingFileStream.clear();
}

void DownloadManager::onFinalize()
{
    MonoSingleton<DownloadManager>::onFinalize();
    Dispose();
}

} // namespace tessary
