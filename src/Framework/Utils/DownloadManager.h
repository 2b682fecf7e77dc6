#pragma once
// HTTP and HTTPS file downloads for the scripts.
//
//   auto dm = DownloadManager::Instance();
//   dm->StartCoroutine(dm->DownloadWithBreakPoint(url, path, size, onDone, onProgress));
//
// Each download operation only makes a routine; it runs when the caller starts it on a
// component (start it on the manager to have StopAllDownloading stop it). A routine calls
// its completion callback exactly once, from within one of its steps on the main thread:
// (true, "") on success, (false, why) otherwise. A routine that is stopped, or that ends
// with an error raised by a file operation (the engine logs it), calls nothing. Null
// callbacks are skipped.
//
//   SimpleDownload          waits for the whole body, then writes it to `path`.
//   DownloadWithBreakPoint  streams into `path`, continuing what is already there with
//                           "Range: bytes=<length on disk>-". A server that answers with
//                           the whole body instead makes it start again from byte 0.
//   DownloadFile            streams into `path` from byte 0; a non-empty `md5` must match
//                           the finished file (hex, any case) or the file is deleted.
// Success is reported only for a file on disk of exactly `totalSize` bytes. A response with
// an error status fails the download before any of its body reaches the file.
//
// Streaming routines write each frame what arrived since the previous frame and release it
// from the request, so memory stays flat whatever the file size.
//
// The open files of resumable downloads are registered by path; Dispose (also run by
// SingletonManager::ClearSingletons and when the manager is destroyed) closes them, and a
// routine that then meets its closed file ends with an error. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Framework/Singleton/MonoSingleton.h"
#include "engine/Coroutine.h"
#include "web/CertificateHandler.h"
#include "web/WebRequest.h"

namespace tessary {

// Attached to the download requests of https URLs. The engine consults it only after its
// standard validation (chain, dates, host name) accepted the server certificate, so it
// accepts exactly what that validation accepts.
class WebRequestCert : public engine::CertificateHandler
{
public:
    bool ValidateCertificate(const std::vector<uint8_t>& certificateData) override;
};

class DownloadManager : public MonoSingleton<DownloadManager>
{
public:
    using CompleteCallback = std::function<void(bool success, const std::string& error)>;
    // Bytes of the file on disk, and that as a fraction of the expected size.
    using ProgressCallback = std::function<void(int32_t bytes, float fraction)>;

    // A file open for reading and writing. Every operation on a closed file throws
    // std::runtime_error; failed system calls throw std::system_error naming the path.
    // The network thread writes a download's file while the main thread may close it, so
    // the operations are serialised.
    class FileStream
    {
    public:
        // Creates the file when missing; `truncate` empties it.
        static std::shared_ptr<FileStream> Open(const std::string& path, bool truncate);
        ~FileStream();
        FileStream(const FileStream&) = delete;
        FileStream& operator=(const FileStream&) = delete;

        const std::string& path() const { return m_path; }
        bool isOpen() const;
        int64_t Length() const;
        void Seek(int64_t offset);
        void SetLength(int64_t length);
        // Writes at the current position and moves past the bytes.
        void Write(const char* data, size_t size);
        void Close(); // idempotent

    private:
        FileStream(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}
        void requireOpen() const;
        std::string m_path;
        mutable std::mutex m_mutex;
        int m_fd = -1; // guarded by m_mutex
    };

    engine::Routine SimpleDownload(std::string url, std::string path,
                                   CompleteCallback compeleteCallback);
    engine::Routine DownloadWithBreakPoint(std::string url, std::string path, int32_t totalSize,
                                           CompleteCallback compeleteCallback,
                                           ProgressCallback progressCallback);
    engine::Routine DownloadFile(std::string url, std::string path, int32_t totalSize,
                                 std::string md5, CompleteCallback compeleteCallback,
                                 ProgressCallback progressCallback);

    // Writes the request's body bytes from `offset` on at the file's position and returns
    // the body's length; with no request, no file, or no bytes past `offset`, writes nothing
    // and returns `offset`. Throws std::out_of_range when bytes from `offset` on were
    // already released from the request.
    int32_t WriteUnityWebRequestData(const std::shared_ptr<engine::WebRequest>& request,
                                     const std::shared_ptr<FileStream>& file, int32_t offset);

    // Stops every routine running on the manager's component, then Dispose.
    void StopAllDownloading();
    // Closes every registered file and empties the registry; the manager stays usable.
    void Dispose() override;

    // The open files of the resumable downloads in progress, by target path.
    const std::map<std::string, std::shared_ptr<FileStream>>& downloadingFileStream() const
    {
        return m_downloadingFileStream;
    }

protected:
    void onFinalize() override;

private:
    struct Registration;
    std::shared_ptr<DownloadManager> self();

    static engine::Routine simpleDownload(std::string url, std::string path, CompleteCallback done);
    static engine::Routine downloadWithBreakPoint(std::shared_ptr<DownloadManager> self,
                                                  std::string url, std::string path,
                                                  int32_t totalSize, CompleteCallback done,
                                                  ProgressCallback progress);
    static engine::Routine downloadFile(std::string url, std::string path, int32_t totalSize,
                                        std::string md5, CompleteCallback done,
                                        ProgressCallback progress);

    std::map<std::string, std::shared_ptr<FileStream>> m_downloadingFileStream;
};

} // namespace tessary
