/*
 * Provides an MD5 digest, a DES-CBC text cipher with Base64 output, whole-file transfers and small
 * conversions. The cipher calls go through MakeCipher, which takes the defaults, checks key and IV
 * and returns a fresh context, so no chaining state passes from one call to the next. The
 * asynchronous calls note whether they began on the main thread, queue the transfer on a single
 * worker and pass what follows to Continue, which picks the thread and logs whatever is thrown.
 * File writes end in WriteFileReplacing.
 */
#include "Framework/Extension/CSharpExtention.h"

#include <nettle/base16.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/md5.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "Framework/Extension/UnityIOExtensionCache.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace fs = std::filesystem;

namespace tessary {

std::string CSharpExtention::_KEY;
std::string CSharpExtention::_IV;

namespace {

constexpr const char* kKeySetting = "desKey";
constexpr const char* kIvSetting = "desIV";

[[noreturn]] void ThrowErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

int32_t CheckedCount(size_t n)
{
    // Counts leave as int32_t: 2147483647 still fits, while 2147483648 would turn negative in the
    // cast.
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("more than 2 GiB in one byte array");
    return static_cast<int32_t>(n);
}

// File.Exists semantics: anything but a folder.
bool FileExists(const std::string& path)
{
    std::error_code ec;
    // Links are followed, so a dangling one counts as missing, and so does a path whose status
    // cannot be read.
    fs::file_status st = fs::status(path, ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

std::string ReadWholeFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        ThrowErrno("cannot open '" + path + "'");
    // One small buffer, gathered before decoding so a character split across chunks stays whole.
    std::string bytes;
    char chunk[1024];
    for (;;)
    {
        // A short read means either the end or an error, which ferror tells apart below. A file of
        // exactly 1024 bytes takes a second read that returns 0.
        size_t n = std::fread(chunk, 1, sizeof chunk, f);
        bytes.append(chunk, n);
        if (n < sizeof chunk)
            break;
    }
    bool failed = std::ferror(f);
    // fclose may change errno, so the read's error number is saved first and put back for
    // ThrowErrno.
    int err = errno;
    std::fclose(f);
    if (failed)
    {
        errno = err;
        ThrowErrno("cannot read '" + path + "'");
    }
    return bytes;
}

// The defaults come from the build configuration once; from then on the fields hold what was
// assigned. `keySet`/`ivSet` tell an empty value the scripts chose (refused like any other bad
// one) from one that nothing ever gave.
struct DesSettings
{
    bool defaultsTaken = false;
    bool keySet = false;
    bool ivSet = false;
};

DesSettings& Settings()
{
    static DesSettings s;
    return s;
}

// The IV is a private copy beside the key schedule because CBC overwrites it with the latest
// cipher block as it runs.
struct DesCipher
{
    des_ctx ctx;
    uint8_t iv[DES_BLOCK_SIZE];
};

DesCipher MakeCipher()
{
    // Must come before the checks, so that they see the configuration's values as well as assigned
    // ones.
    detail::TakeDesDefaults();
    const std::string& key = CSharpExtention::_KEY;
    const std::string& iv = CSharpExtention::_IV;
    // Only a key that nothing supplied is reported as not set; an empty one that was assigned
    // falls through to the length check and is refused as 0 bytes.
    if (key.empty() && !Settings().keySet)
        throw std::runtime_error(std::string("DES key not set: give the build configuration a \"")
            + kKeySetting + "\" text or call SetDesEncryKV");
    if (iv.empty() && !Settings().ivSet)
        throw std::runtime_error(std::string("DES IV not set: give the build configuration a \"")
            + kIvSetting + "\" text or call SetDesEncryKV");
    // A longer key is refused rather than cut: two keys must never give the same cipher text.
    if (key.size() != DES_KEY_SIZE)
        throw std::invalid_argument(
            "DES key must be exactly 8 bytes, got " + std::to_string(key.size()));
    if (iv.size() < DES_BLOCK_SIZE)
        throw std::invalid_argument(
            "DES IV must be at least 8 bytes, got " + std::to_string(iv.size()));
    DesCipher c;
    if (!des_set_key(&c.ctx, reinterpret_cast<const uint8_t*>(key.data())))
        throw std::invalid_argument("DES key is a weak key");
    std::memcpy(c.iv, iv.data(), DES_BLOCK_SIZE);
    return c;
}

// One background thread for the async file calls, so transfers to one file keep call order.
// Never destroyed: at exit a pending transfer must not race the teardown of the main-thread
// queue, and the temporary-file write keeps the target whole if the process ends mid-write.
class IoWorker
{
public:
    static IoWorker& Get()
    {
        static IoWorker* worker = new IoWorker;
        return *worker;
    }

    void Submit(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        // Signalled after the lock is released, so the woken worker does not run straight into a
        // held mutex.
        m_wake.notify_one();
    }

private:
    // The thread starts in the constructor body, when the mutex, the condition and the queue
    // already exist. It is detached because Run never returns.
    IoWorker() { std::thread([this] { Run(); }).detach(); }

    void Run()
    {
        for (;;)
        {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                // The predicate covers spurious wake-ups and a job queued before the wait began,
                // whose notification nobody heard.
                m_wake.wait(lock, [this] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Runs with the lock released, so Submit never waits for a transfer. A job must not
            // let an exception escape: this thread has no handler and the process would end.
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
};

// Runs `step` where the operation continues; an exception from it (the callback's included) is
// an unhandled error there, and the engine log takes it.
void Continue(bool onMain, std::function<void()> step)
{
    // The guard is wrapped round the step itself, so the same logging applies whether it runs here
    // or later from the main-thread queue.
    auto guarded = [step = std::move(step)]
    {
        try
        {
            step();
        }
        catch (const std::exception& e)
        {
            engine::Debug::LogException(e.what());
        }
        catch (...)
        {
            engine::Debug::LogException("unknown error in a file continuation");
        }
    };
    if (onMain)
        engine::MainThread::Post(std::move(guarded));
    else
        guarded();
}

void ReadAsync(const std::string& path, std::function<void(std::string)> then)
{
    // Asked now, because inside the job the answer would be about the worker thread.
    bool onMain = engine::MainThread::IsMainThread();
    IoWorker::Get().Submit([path, onMain, then = std::move(then)]() mutable
    {
        std::string text;
        try
        {
            text = detail::ToValidUtf8(ReadWholeFile(path));
        }
        catch (const std::exception& e)
        {
            // `then` goes with the error, so a script callback is released where it was made.
            std::string message = e.what();
            // The error is thrown again inside the continuation, so that the guard in Continue
            // logs it on the caller's kind of thread and `then` is never called.
            Continue(onMain, [message, then = std::move(then)]
            {
                throw std::runtime_error(message);
            });
            return;
        }
        Continue(onMain, [text = std::move(text), then = std::move(then)]() mutable
        {
            // Moving the captured text out is fine because a step runs once.
            then(std::move(text));
        });
    });
}

} // namespace

namespace detail {

void FillDesSettings(const nlohmann::ordered_json& config)
{
    DesSettings& s = Settings();
    if (s.defaultsTaken)
        return;
    // Set before the content is looked at: a configuration that is not an object, or lacks both
    // names, still uses up the one chance.
    s.defaultsTaken = true;
    if (!config.is_object())
        return;
    // A value of another type, such as a number, is passed over and leaves the field unset. An
    // empty text counts as set, so the cipher later refuses it for its length rather than as
    // missing.
    auto fill = [&](std::string& field, bool& set, const char* name)
    {
        auto it = config.find(name);
        // A value already there came from an assignment; the configuration never overrides it.
        if (!set && field.empty() && it != config.end() && it->is_string())
        {
            field = it->get<std::string>();
            set = true;
        }
    };
    fill(CSharpExtention::_KEY, s.keySet, kKeySetting);
    fill(CSharpExtention::_IV, s.ivSet, kIvSetting);
}

void TakeDesDefaults()
{
    if (Settings().defaultsTaken)
        return;
    // Resources are served on the main thread of a current engine only; elsewhere the
    // defaults wait for a use that can read them.
    if (!engine::Engine::HasCurrent() || !engine::MainThread::IsMainThread())
        return;
    try
    {
        // A successful read fills the defaults through FillDesSettings.
        UnityIOExtensionCache::GetResourceBuildConfigObject();
    }
    catch (const std::exception&)
    {
        // Reported on use as the missing setting; the configuration's own error is the install
        // check's to log.
    }
    // After a failed read this keeps later cipher calls from reading the configuration again.
    Settings().defaultsTaken = true;
}

void AssignDesKey(std::string key)
{
    CSharpExtention::_KEY = std::move(key);
    Settings().keySet = true;
}

void AssignDesIV(std::string iv)
{
    CSharpExtention::_IV = std::move(iv);
    Settings().ivSet = true;
}

void ResetDesSettings()
{
    // Flags and fields go back together: a value left in a field would look like an assignment to
    // FillDesSettings and block the new default.
    Settings() = DesSettings{};
    CSharpExtention::_KEY.clear();
    CSharpExtention::_IV.clear();
}

void WriteFileReplacing(const std::string& path, std::string_view bytes)
{
    // Atomic because callers and the I/O worker may write at the same time. Process id and serial
    // keep the names apart: in process 42 two writes to a.txt use a.txt.tmp-42-0 and
    // a.txt.tmp-42-1. The name extends the target path because a rename cannot cross file systems.
    static std::atomic<unsigned> serial{0};
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-"
        + std::to_string(serial.fetch_add(1));
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        ThrowErrno("cannot write '" + path + "'");
    int err = 0;
    // EIO stands in when errno is 0, so a failure never carries the code for success.
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        err = errno ? errno : EIO;
    // Buffered bytes may reach the disk only here, so a full disk can show up at the close. An
    // earlier write error is kept in preference to this one.
    if (std::fclose(f) != 0 && err == 0)
        err = errno ? errno : EIO;
    if (err == 0)
    {
        std::error_code ec;
        // On POSIX the rename swaps the file in one step: a reader opens either the old content or
        // the complete new one.
        fs::rename(temp, path, ec);
        if (!ec)
            return;
        err = ec.value();
    }
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw std::system_error(err, std::generic_category(), "cannot write '" + path + "'");
}

std::string ToValidUtf8(std::string bytes)
{
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const int64_t length = static_cast<int64_t>(bytes.size());
    int64_t i = 0;
    UChar32 c = 0;
    // This first pass only checks and stops at the first bad sequence, where U8_NEXT makes `c`
    // negative. Empty input skips the loop with `c` at 0 and is returned as it is.
    while (i < length && c >= 0)
        U8_NEXT(s, i, length, c);
    if (c >= 0)
        return bytes; // the common case: already well formed, no copy

    // U8_NEXT steps over the maximal ill-formed subpart, one U+FFFD each.
    std::string out;
    // The result can outgrow the input, since one bad byte becomes three: 'a', 0xFF, 'b' turns
    // from 3 bytes into 5. The reserve is a first guess and the string grows past it if needed.
    out.reserve(bytes.size() + 16);
    i = 0;
    while (i < length)
    {
        int64_t start = i;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes, static_cast<size_t>(start), static_cast<size_t>(i - start));
    }
    return out;
}

} // namespace detail

std::string CSharpExtention::MD5EncryptString(std::string_view text)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    // Two digits for each of the 16 digest bytes give 32 characters; nettle writes no terminator,
    // so the string is sized exactly.
    std::string hex(BASE16_ENCODE_LENGTH(MD5_DIGEST_SIZE), '\0');
    base16_encode_update(hex.data(), sizeof digest, digest);
    return hex;
}

void CSharpExtention::SetDesEncryKV(std::string_view key, std::string_view iv)
{
    detail::AssignDesKey(std::string(key));
    detail::AssignDesIV(std::string(iv));
}

std::string CSharpExtention::DesEncryptText(std::string_view text)
{
    DesCipher c = MakeCipher();
    // PKCS#7 always pads, so an empty text still gives one block.
    size_t pad = DES_BLOCK_SIZE - text.size() % DES_BLOCK_SIZE;
    // The buffer starts filled with the pad value and the text is laid over its front. Five bytes
    // give pad 3 and one block; eight bytes give pad 8 and two blocks.
    std::string block(text.size() + pad, static_cast<char>(pad));
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty())
        std::memcpy(block.data(), text.data(), text.size());
    auto* data = reinterpret_cast<uint8_t*>(block.data());
    // Enciphers in place, source and destination being the same buffer.
    cbc_encrypt(&c.ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), DES_BLOCK_SIZE, c.iv,
        block.size(), data, data);
    // Base64 turns each started group of 3 bytes into 4 characters, so one block of 8 bytes gives
    // 12 and two blocks give 24.
    std::string out(BASE64_ENCODE_RAW_LENGTH(block.size()), '\0');
    base64_encode_raw(out.data(), block.size(), data);
    return out;
}

std::optional<std::string> CSharpExtention::DesDecrypt(std::string_view text)
{
    // An upper bound: 12 characters reserve 9 bytes, though one block decodes to 8. The decoder
    // reports the real count in `n`, and the buffer is cut to it below.
    std::string bytes(BASE64_DECODE_LENGTH(text.size()), '\0');
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    base64_decode_ctx b64;
    base64_decode_init(&b64);
    size_t n = bytes.size();
    if (!base64_decode_update(&b64, &n, data, text.size(), text.data())
        || !base64_decode_final(&b64))
        return std::nullopt;
    bytes.resize(n);

    // Made after the Base64 check, so text that is not Base64 gives nullopt even when no key is
    // set.
    DesCipher c = MakeCipher();
    // Encryption yields at least one block, so zero bytes cannot be its output. Empty text is
    // valid Base64 and therefore ends here, not in the nullopt above.
    if (n == 0 || n % DES_BLOCK_SIZE != 0)
        throw std::runtime_error("DES cipher text is not a whole number of blocks");
    cbc_decrypt(&c.ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), DES_BLOCK_SIZE, c.iv,
        n, data, data);
    // The last byte says how many to drop, and each of those must hold the same value: an ending
    // of 03 03 03 removes three. With `n` at least 8 and `pad` at most 8, `n - k` stays inside the
    // buffer.
    size_t pad = data[n - 1];
    bool padOk = pad >= 1 && pad <= DES_BLOCK_SIZE;
    for (size_t k = 1; padOk && k <= pad; ++k)
        padOk = data[n - k] == pad;
    if (!padOk)
        throw std::runtime_error("DES padding is invalid (wrong key or IV?)");
    bytes.resize(n - pad);
    return detail::ToValidUtf8(std::move(bytes));
}

void CSharpExtention::DesEncryptToFile(std::string_view text, const std::string& path)
{
    // The cipher text is complete before the file is touched, so a key or IV error leaves the file
    // alone.
    detail::WriteFileReplacing(path, DesEncryptText(text));
}

std::optional<std::string> CSharpExtention::DesDecryptFile(const std::string& path)
{
    if (!FileExists(path))
        return std::string();
    // An existing but empty file makes DesDecrypt throw, whereas DesDecryptFileAsync answers it
    // with an empty text.
    return DesDecrypt(ReadWholeFile(path));
}

void CSharpExtention::DesEncryptToFileAsync(std::string_view text, const std::string& path,
    std::function<void()> callback)
{
    // Enciphering here keeps `_KEY` and `_IV` off the worker thread and fixes their values at the
    // time of the call.
    std::string cipher = DesEncryptText(text);
    WriteTextToFileAsync(cipher, path, std::move(callback));
}

void CSharpExtention::DesDecryptFileAsync(const std::string& path,
    std::function<void(std::optional<std::string>)> callback)
{
    // The callback runs inside this call, not through the queue, so the caller must be ready for
    // it before the call returns, and anything it throws reaches the caller.
    if (!FileExists(path))
    {
        if (callback)
            callback(std::string());
        return;
    }
    ReadAsync(path, [callback = std::move(callback)](std::string text)
    {
        // Deciphered where the text arrives, so a key the scripts set meanwhile applies.
        std::optional<std::string> plain = text.empty() ? std::string() : DesDecrypt(text);
        // When DesDecrypt throws, this is skipped and the guard in Continue logs the error.
        if (callback)
            callback(std::move(plain));
    });
}

void CSharpExtention::WriteTextToFileAsync(std::string_view text, const std::string& path,
    std::function<void()> callback)
{
    bool onMain = engine::MainThread::IsMainThread();
    // The job may run after this call has returned, so it owns copies of the text and the path
    // rather than the view.
    IoWorker::Get().Submit(
        [bytes = std::string(text), path, onMain, callback = std::move(callback)]() mutable
    {
        try
        {
            detail::WriteFileReplacing(path, bytes);
        }
        catch (const std::exception& e)
        {
            // The callback goes with the error, so a script callback is released on its thread.
            std::string message = e.what();
            Continue(onMain, [message, callback = std::move(callback)]
            {
                throw std::runtime_error(message);
            });
            return;
        }
        // Calling an empty std::function throws, so without a callback nothing is queued.
        if (callback)
            Continue(onMain, std::move(callback));
    });
}

void CSharpExtention::ReadTextFromFileAsync(const std::string& path,
    std::function<void(std::string)> callback)
{
    if (!FileExists(path))
    {
        if (callback)
            callback(std::string());
        return;
    }
    ReadAsync(path, [callback = std::move(callback)](std::string text)
    {
        if (callback)
            callback(std::move(text));
    });
}

double CSharpExtention::GetLocalTime()
{
    using Ms = std::chrono::duration<double, std::milli>;
    // A double count keeps the part below a millisecond. The system clock can be set back or
    // forward, so differences between two calls are not reliable durations.
    return std::chrono::duration_cast<Ms>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int32_t CSharpExtention::LongToInt(int64_t value)
{
    // The unsigned steps drop the high half without a range check: 4294967297 gives 1 and
    // 2147483648 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

std::pair<std::string, int32_t> CSharpExtention::GetBytes(std::string_view text)
{
    // Checked before the copy, so an oversized text throws without the buffer being allocated.
    int32_t count = CheckedCount(text.size());
    return {std::string(text), count};
}

std::pair<std::string, int32_t> CSharpExtention::GetStreamBytes(std::FILE* file)
{
    if (!file)
        throw std::invalid_argument("GetStreamBytes: no file");
    if (std::fseek(file, 0, SEEK_END) != 0)
        ThrowErrno("GetStreamBytes: cannot seek");
    long length = std::ftell(file);
    if (length < 0)
        ThrowErrno("GetStreamBytes: cannot tell the length");
    // Checked before the buffer is allocated; it also keeps the later cast of `n` in range, as the
    // read cannot return more than `length`.
    CheckedCount(static_cast<size_t>(length));
    if (std::fseek(file, 0, SEEK_SET) != 0)
        ThrowErrno("GetStreamBytes: cannot seek");
    std::string bytes(static_cast<size_t>(length), '\0');
    size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
    // The buffer is not cut to `n`: if only 6 of 10 bytes arrive, it still has 10, the last four
    // zero, and the count says 6. The file stays open, since the caller owns it.
    return {std::move(bytes), static_cast<int32_t>(n)};
}

void CSharpExtention::GcCollet()
{
}

bool CSharpExtention::FastStartWith(std::u16string_view a, std::u16string_view b)
{
    // substr stops at the end of `a`, so a shorter `a` just compares unequal: "ab" against "abc"
    // is false.
    return a.substr(0, b.size()) == b;
}

} // namespace tessary
