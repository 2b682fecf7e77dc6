#pragma once
// Small services for the scripts and the bundle table: text digests, the DES text cipher and
// its encrypted text files, whole-file text transfers off the main thread, and the epoch clock.
//
// Everything runs on the caller's thread except the file transfer of the *Async calls, which
// runs on one background I/O thread in call order. Their continuations (decoding, deciphering
// and the callback) come back to the main thread through engine::MainThread when they were
// called on it, and run on the I/O thread otherwise. `_KEY` and `_IV` are unlocked: use them
// and the cipher calls on the main thread.
//
// Errors are exceptions: std::invalid_argument for an unusable key or IV, std::runtime_error for
// a missing key setting or bad padding, std::system_error for file errors. The async calls never
// throw for file errors; they log the error as an exception line and skip the callback.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace tessary {

class CSharpExtention
{
public:
    // DES key (exactly 8 bytes) and CBC initialisation vector (8 bytes or more; the first 8 are
    // used). Both start empty. The defaults are the build configuration's "desKey" and "desIV"
    // texts, taken once: when the configuration is first read or the cipher first used
    // (detail::TakeDesDefaults), and only for a field that nothing assigned before. From then
    // on the fields hold exactly what SetDesEncryKV or the scripts assigned; an empty value
    // assigned that way is refused on use like any other bad one. Every cipher call uses the
    // values held at that moment. Never log them. C++ code assigns them through
    // SetDesEncryKV or detail::AssignDesKey/AssignDesIV.
    static std::string _KEY;
    static std::string _IV;

    // 32 lower-case hex digits of the MD5 of the text's bytes.
    static std::string MD5EncryptString(std::string_view text);

    // `_KEY` and `_IV` become the bytes of the two texts, unchecked (the cipher checks them);
    // the build configuration no longer replaces either.
    static void SetDesEncryKV(std::string_view key, std::string_view iv);

    // Base64 of DES-CBC(PKCS#7(text)) under `_KEY`/`_IV`. Throws when either is missing, the key
    // is not 8 bytes or is weak, or the IV is shorter than 8 bytes.
    static std::string DesEncryptText(std::string_view text);

    // The plain text, or nullopt when `text` is not Base64 (white space is skipped). Throws for
    // bad padding (another key) and as DesEncryptText. Ill-formed UTF-8 becomes U+FFFD.
    static std::optional<std::string> DesDecrypt(std::string_view text);

    // Replaces the file's content with DesEncryptText(text); the previous content survives any
    // failure. The folder must exist.
    static void DesEncryptToFile(std::string_view text, const std::string& path);

    // "" when the file does not exist, else DesDecrypt of its content.
    static std::optional<std::string> DesDecryptFile(const std::string& path);

    // Enciphers now (cipher errors throw here), then writes as WriteTextToFileAsync.
    static void DesEncryptToFileAsync(std::string_view text, const std::string& path,
        std::function<void()> callback);

    // Calls back with "" for a missing or empty file, else with DesDecrypt of its content under
    // the key and IV current when the content has arrived (nullopt when it is not Base64).
    static void DesDecryptFileAsync(const std::string& path,
        std::function<void(std::optional<std::string>)> callback);

    // Replaces the file's content with `text` (temporary file beside it, then rename), then calls
    // back. The folder must exist.
    static void WriteTextToFileAsync(std::string_view text, const std::string& path,
        std::function<void()> callback);

    // Calls back with the file's text; with "" before returning when the file does not exist.
    static void ReadTextFromFileAsync(const std::string& path,
        std::function<void(std::string)> callback);

    // Milliseconds since 1970-01-01 00:00:00 UTC, with fractions.
    static double GetLocalTime();

    // The low 32 bits.
    static int32_t LongToInt(int64_t value);

    // The text's bytes and their count.
    static std::pair<std::string, int32_t> GetBytes(std::string_view text);

    // A buffer as long as the file and the count that one read from its start returned (the
    // buffer keeps the file's length when the read returns less). Throws for a null or unseekable
    // file.
    static std::pair<std::string, int32_t> GetStreamBytes(std::FILE* file);

    // Nothing to collect: native memory is freed as it goes, and the Lua heap is the host's.
    static void GcCollet();

    template <class Enum>
    static int32_t ToInt(Enum value)
    {
        static_assert(std::is_enum_v<Enum>);
        return static_cast<int32_t>(value);
    }

    // Ordinal prefix test over UTF-16 code units; true for an empty `b`.
    static bool FastStartWith(std::u16string_view a, std::u16string_view b);
};

namespace detail {

// Replaces the file at `path` with `bytes`: writes a temporary file in the same folder and renames
// it over the target, so a failure leaves the previous content. Throws std::system_error.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

// Takes the defaults from a configuration just read: its "desKey"/"desIV" texts fill the
// fields that nothing assigned. Only the first call (or TakeDesDefaults) counts.
void FillDesSettings(const nlohmann::ordered_json& config);
// Takes the defaults on first use, reading the build configuration when a current engine can
// serve it on this thread (otherwise a later use tries again). Main thread.
void TakeDesDefaults();
// Assignments of `_KEY`/`_IV` that count as set: the defaults never replace them.
void AssignDesKey(std::string key);
void AssignDesIV(std::string iv);
// Back to the start: empty fields, defaults not taken. For a new game package in the same
// process, and tests.
void ResetDesSettings();

// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string ToValidUtf8(std::string bytes);

} // namespace detail

} // namespace tessary
