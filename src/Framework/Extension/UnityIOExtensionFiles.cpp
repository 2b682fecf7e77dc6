/*
 * Reads files and archive entries, as text, bytes or lines, and computes sizes and MD5 digests.
 * Paths with the archive prefix go through an engine web request; the others are read with POSIX
 * calls. The public loaders check the callback, then hand over to the coroutines LoadText and
 * LoadBytes. LoadFileLines and GetFileMd5Async reuse those two by wrapping the callback in one
 * that converts the result. The synchronous size and digest functions never use the web request.
 */
#include "Framework/Extension/UnityIOExtensionFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <nettle/md5.h>
#include <unicode/utf8.h>

#include "Framework/Extension/UnityEngineDebugExtension.h"
#include "web/WebRequest.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

// A URL form that the file calls cannot open, so it selects the web request.
constexpr std::string_view kArchivePrefix = "jar:file://";
// 1 MiB, which bounds the memory GetFileMd5 needs whatever the size of the file.
constexpr size_t kMd5Chunk = size_t(1) << 20;

// False for folders, for an empty path and when the query fails.
bool FileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Two lower-case digits per byte, high half first: 0x3A gives "3a".
std::string Hex(const uint8_t* digest, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out(2 * n, '\0');
    for (size_t i = 0; i < n; ++i)
    {
        out[2 * i] = digits[digest[i] >> 4];
        out[2 * i + 1] = digits[digest[i] & 15];
    }
    return out;
}

[[noreturn]] void ThrowErrno(int err, const std::string& what)
{
    // An error code of 0 would read as success, so it is replaced by a general I/O error.
    throw std::system_error(err ? err : int(std::errc::io_error), std::generic_category(), what);
}

// Owns one read-only descriptor. Copying is deleted because two owners would close the same
// descriptor twice. When the constructor throws, the destructor does not run, so close never gets
// a negative number.
class FileHandle
{
public:
    explicit FileHandle(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd < 0)
            ThrowErrno(errno, "cannot open " + path);
    }
    ~FileHandle() { ::close(m_fd); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Bytes read, 0 at the end; throws on a read error.
    size_t Read(void* buffer, size_t size, const std::string& path)
    {
        for (;;)
        {
            ssize_t n = ::read(m_fd, buffer, size);
            if (n >= 0)
                return size_t(n);
            // A signal can interrupt the read before any byte arrives; that is no failure, so the
            // call is repeated.
            if (errno != EINTR)
                ThrowErrno(errno, "cannot read " + path);
        }
    }

private:
    int m_fd;
};

std::string ReadWholeFile(const std::string& path)
{
    FileHandle file(path);
    std::string bytes;
    std::error_code ec;
    // The size only serves to reserve room. The loop reads until the end of the file, so a failed
    // query costs reallocations but no data.
    auto expected = fs::file_size(path, ec);
    if (!ec)
        bytes.reserve(size_t(expected));
    char buffer[65536];
    while (size_t n = file.Read(buffer, sizeof buffer, path))
        bytes.append(buffer, n);
    return bytes;
}

// The bytes as UTF-8 text: a leading byte-order mark dropped, ill-formed sequences as U+FFFD.
std::string DecodeUtf8(std::string bytes)
{
    if (std::string_view(bytes).starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t n = int32_t(bytes.size());
    int32_t i = 0;
    // Well-formed text is only scanned and goes back in its own buffer. At the first ill-formed
    // sequence the part before it is copied and the rest appended piece by piece: the bytes 41 FF
    // 42 become 41 EF BF BD 42.
    while (i < n)
    {
        UChar32 c;
        int32_t start = i;
        // Moves i past one sequence and makes c negative when it is ill-formed, so start to i is
        // the sequence just read.
        U8_NEXT(s, i, n, c);
        if (c < 0)
        {
            // Rebuild from the first bad sequence on.
            std::string out(bytes, 0, size_t(start));
            out += "\xEF\xBF\xBD";
            while (i < n)
            {
                start = i;
                U8_NEXT(s, i, n, c);
                if (c < 0)
                    out += "\xEF\xBF\xBD";
                else
                    out.append(bytes, size_t(start), size_t(i - start));
            }
            return out;
        }
    }
    return bytes;
}

void LogArchiveFailure(const std::string& path)
{
    UnityEngineDebugExtension::LogError("async load failed: " + path);
}

// Reads an archive entry through the engine's web request. The request lives in the routine's
// frame, so stopping the routine releases it, which cancels a transfer still running.
engine::Routine LoadText(std::string path, std::function<void(std::optional<std::string>)> callback)
{
    // An empty path gives nullopt, while a plain path without a file gives an empty string further
    // down. LoadFileLines relies on that difference.
    if (path.empty())
    {
        callback(std::nullopt);
        co_return;
    }
    if (path.starts_with(kArchivePrefix))
    {
        auto request = engine::WebRequest::Get(path);
        request->SendWebRequest();
        co_await request;
        // The callback runs only on success; a failed transfer leaves just the log line.
        if (request->result() == engine::WebRequest::Result::Success)
            callback(request->text());
        else
            LogArchiveFailure(path);
        co_return;
    }
    // A read error on an existing file is thrown out of the routine, without a callback.
    callback(FileExists(path) ? DecodeUtf8(ReadWholeFile(path)) : std::string());
}

// Same paths through the code as LoadText, but the bytes stay as they are: no byte-order mark is
// dropped and nothing is replaced, so a digest of them matches the file.
engine::Routine LoadBytes(std::string path,
    std::function<void(std::optional<std::string>)> callback)
{
    if (path.empty())
    {
        callback(std::nullopt);
        co_return;
    }
    if (path.starts_with(kArchivePrefix))
    {
        auto request = engine::WebRequest::Get(path);
        request->SendWebRequest();
        co_await request;
        if (request->result() == engine::WebRequest::Result::Success)
            callback(std::string(request->body()));
        else
        {
            // Here a failed transfer does reach the caller, as nullopt.
            callback(std::nullopt);
            LogArchiveFailure(path);
        }
        co_return;
    }
    callback(FileExists(path) ? ReadWholeFile(path) : std::string());
}

// Called from the plain functions, so a null callback throws when the routine is made. Inside the
// coroutines the check would wait until the routine is run.
template <class F>
void Require(const F& callback, const char* operation)
{
    if (!callback)
        throw std::invalid_argument(std::string(operation) + ": the callback is required");
}

} // namespace

// A missing file and an empty one both give 0. A file of 3 GiB (3221225472 bytes) gives
// -1073741824.
int32_t UnityIOExtensionFiles::GetFileByteCount(const std::string& path)
{
    if (!FileExists(path))
        return 0;
    // The low 32 bits, as a 32-bit signed number (a conversion, never a signed overflow).
    return int32_t(uint32_t(fs::file_size(path) & 0xFFFFFFFFu));
}

int32_t UnityIOExtensionFiles::GetFileSize(const std::string& path)
{
    return GetFileByteCount(path);
}

// Empty text means that there is no regular file at the path; an empty file still gives 32 digits.
std::string UnityIOExtensionFiles::GetFileMd5(const std::string& path)
{
    if (!FileExists(path))
        return {};
    FileHandle file(path);
    md5_ctx ctx;
    md5_init(&ctx);
    // Left uninitialised because each read fills what is then hashed, and on the heap because of
    // its size.
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kMd5Chunk);
    while (size_t n = file.Read(buffer.get(), kMd5Chunk, path))
        md5_update(&ctx, n, buffer.get());
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    return Hex(digest, sizeof digest);
}

std::string UnityIOExtensionFiles::GetStringMd5(std::string_view text)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    return Hex(digest, sizeof digest);
}

// Splits at "\r", "\n" or "\r\n" and stops at the first empty line: "a\r\nb\n\nc" gives "a" and
// "b", and "c" is never reached. Text that starts with a line break gives no lines.
std::vector<std::string> UnityIOExtensionFiles::ReadLines(std::string_view source)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < source.size())
    {
        size_t end = source.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = source.size();
        if (end == pos)
            break; // the first empty line ends the text
        lines.emplace_back(source.substr(pos, end - pos));
        pos = end;
        // "\r\n" has to count as one break; otherwise its "\n" would look like an empty line and
        // end the text after the first line.
        if (pos < source.size())
            pos += source.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
    }
    return lines;
}

engine::Routine UnityIOExtensionFiles::LoadFileText(std::string path,
    std::function<void(std::optional<std::string>)> callback)
{
    Require(callback, "LoadFileText");
    return LoadText(std::move(path), std::move(callback));
}

engine::Routine UnityIOExtensionFiles::LoadFileBytes(std::string path,
    std::function<void(std::optional<std::string>)> callback)
{
    Require(callback, "LoadFileBytes");
    return LoadBytes(std::move(path), std::move(callback));
}

engine::Routine UnityIOExtensionFiles::LoadFileLines(std::string path,
    std::function<void(std::vector<std::string>)> callback)
{
    Require(callback, "LoadFileLines");
    return LoadText(std::move(path), [cb = std::move(callback)](std::optional<std::string> text) {
        // Reached for an empty path. The throw comes from inside LoadText, so it leaves through
        // the running routine and not through this function. A missing plain file arrives as empty
        // text and gives an empty list.
        if (!text)
            throw std::invalid_argument("LoadFileLines: no lines can be read from a null text");
        cb(ReadLines(*text));
    });
}

engine::Routine UnityIOExtensionFiles::GetFileMd5Async(std::string path,
    std::function<void(std::string)> callback)
{
    Require(callback, "GetFileMd5Async");
    return LoadBytes(std::move(path), [cb = std::move(callback)](std::optional<std::string> bytes) {
        // A missing or empty file, an empty path and a failed transfer all give empty text,
        // whereas GetFileMd5 returns a digest for an empty file. The whole content is in memory
        // here, not read in chunks.
        cb(bytes && !bytes->empty() ? GetStringMd5(*bytes) : std::string());
    });
}

} // namespace tessary
