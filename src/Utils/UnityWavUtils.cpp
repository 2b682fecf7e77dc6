/*
 * Converts between WAV bytes and engine audio clips, and stores clips as files. Reading checks
 * each size in the header against the byte count before using it as an offset, then picks one
 * decoder by bit depth and lets it fill the sample buffer in a single pass. Writing builds the
 * complete byte string in memory and touches the disk only once the last sample has converted, so
 * a rejected sample leaves no file behind. The helpers share no mutable state, and failures travel
 * as exceptions, except that a path outside the two data folders yields null.
 */
#include "Utils/UnityWavUtils.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "Framework/Extension/UnityEngineDebugExtension.h"
#include "engine/Application.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

constexpr size_t kHeaderFieldsEnd = 36; // format code, channels, rate and bits lie below this
// The fields read from the format chunk fill bytes 20 to 35, which is 16 bytes; a smaller declared
// size would place the data chunk on top of them.
constexpr int32_t kMinFormatChunk = 16;

uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Little-endian whatever the host's byte order, with no alignment needed. The bytes are widened to
// unsigned first, because shifting one of 128 or more into bit 31 of a signed int could overflow.
int32_t I32(const unsigned char* p)
{
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
        (uint32_t(p[3]) << 24));
}

void PutU16(std::string& out, size_t at, uint32_t v)
{
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
}

void PutI32(std::string& out, size_t at, int64_t value)
{
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// Null marks an unlisted code. ToAudioClip tests only for that and goes on decoding after its
// warning, so adding a code here silences the warning without changing how samples are read.
const char* FormatCodeName(uint16_t code)
{
    switch (code)
    {
    case 1: return "PCM";
    case 2: return "ADPCM";
    case 3: return "IEEE";
    case 7: return "μ-law";
    case 65534: return "WaveFormatExtensable";
    default: return nullptr;
    }
}

[[noreturn]] void Bad(const std::string& why) { throw std::runtime_error("WAV data: " + why); }

// Each decoder fills `out` from `in`, one value per `Width` bytes. Kept as plain loops over
// bytes so the compiler can vectorise them.
void Decode8(const unsigned char* in, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = float(int(in[i]) - 128) / 127.0f;
}

void Decode16(const unsigned char* in, float* out, size_t n)
{
    // 32767 becomes 1.0 and -32768 about -1.00003. ToPcm16 multiplies by the same 32767, so 16-bit
    // samples come back unchanged; change the two factors together.
    for (size_t i = 0; i < n; ++i)
        out[i] = float(int16_t(U16(in + 2 * i))) / 32767.0f;
}

void Decode24(const unsigned char* in, float* out, size_t n)
{
    // Dividing by 2 to the 31st suits the shifted value: bytes 00 00 40 give 0x40000000 and so
    // 0.5, and 00 00 80 give -1.0. The sample's sign bit lands in bit 31, so no separate sign
    // extension is needed.
    constexpr float scale = 1.0f / 2147483648.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char* p = in + 3 * i;
        // The three bytes are the top of a 32-bit integer whose low byte is 0.
        uint32_t u = (uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24);
        out[i] = float(int32_t(u)) * scale;
    }
}

void Decode32(const unsigned char* in, float* out, size_t n)
{
    constexpr float scale = 1.0f / 2147483648.0f;
    for (size_t i = 0; i < n; ++i)
        out[i] = float(I32(in + 4 * i)) * scale;
}

int16_t ToPcm16(float v)
{
    // The product of a float and 32767 is exact in a double, so this rounds the true value.
    double r = std::nearbyint(double(v) * 32767.0);
    // Must come before the cast, since converting an out-of-range double to int16_t is undefined.
    // 0.5 gives 16383.5 and rounds to 16384; 1.00002 gives about 32767.66, rounds to 32768 and is
    // refused.
    if (!(r >= -32768.0 && r <= 32767.0)) // also catches NaN
        throw std::overflow_error("WAV sample " + std::to_string(v) +
            " is out of range for 16 bits");
    return int16_t(r);
}

// Callers dereference the returned temporary and keep the reference; it stays valid because their
// own audioClip argument still owns the clip.
std::shared_ptr<engine::AudioClip> CheckedClip(const std::shared_ptr<engine::AudioClip>& clip)
{
    if (!clip)
        throw std::invalid_argument("audio clip is null");
    if (!clip->IsAlive())
        throw std::invalid_argument("audio clip '" + clip->name() + "' has been destroyed");
    return clip;
}

// The absolute, lexically normal form, without a trailing empty part.
fs::path Normal(const fs::path& p)
{
    // A path such as "/a/b/" normalises with an empty last element, which would match no element
    // of a file's path in IsInside, so it is cut off.
    fs::path n = fs::absolute(p).lexically_normal();
    if (!n.has_filename() && n.has_relative_path())
        n = n.parent_path();
    return n;
}

// Compares whole path elements, not characters: "/data/app2/x.wav" is not inside "/data/app".
// Normalising first resolves ".." parts, and the folder itself counts as inside.
bool IsInside(const fs::path& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    fs::path root = Normal(folder);
    fs::path p = Normal(path);
    auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r == root.end();
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::system_error(errno ? errno : int(std::errc::io_error), std::generic_category(),
            "cannot open " + path);
    // file_size refuses folders and other non-files with a clear error.
    auto size = fs::file_size(path);
    std::string bytes(size_t(size), '\0');
    if (!in.read(bytes.data(), std::streamsize(bytes.size())) ||
        in.gcount() != std::streamsize(bytes.size()))
        throw std::system_error(int(std::errc::io_error), std::generic_category(),
            "cannot read " + path);
    return bytes;
}

bool IsPlainFolderName(const std::string& name)
{
    // The explicit length 3 keeps the NUL in the set of refused characters; without it the literal
    // would end before that NUL.
    return !name.empty() && name != "." && name != ".." &&
        name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

std::string UtcStamp()
{
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    // Rounding down rather than towards zero keeps the milliseconds within 0 to 999 even before
    // 1970: -1 ms gives second -1 and 999 ms.
    std::time_t secs = std::time_t(std::chrono::floor<std::chrono::seconds>(ms).count());
    int milli = int(ms.count() - int64_t(secs) * 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[32];
    // tm_year counts from 1900 and tm_mon from 0, so 2024 is stored as 124 and printed as 24, and
    // January is printed as 01.
    std::snprintf(buf, sizeof buf, "%02d%02d%02d-%02d%02d%02d-%03d", tm.tm_year % 100,
        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, milli);
    return buf;
}

// Creates a new file (never one that exists) and writes `bytes`; returns its path.
std::string SaveNew(const std::string& folder, const std::string& stem, const std::string& bytes)
{
    fs::create_directories(folder);
    for (int k = 0; k < 10000; ++k)
    {
        std::string path = folder + "/" + stem + (k ? "-" + std::to_string(k) : "") + ".wav";
        // The "x" makes creation fail with EEXIST when the name is taken, so testing and claiming
        // it are one step and two savers cannot both get the same file.
        std::FILE* f = std::fopen(path.c_str(), "wbx");
        if (!f)
        {
            if (errno == EEXIST)
                continue;
            throw std::system_error(errno, std::generic_category(), "cannot create " + path);
        }
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        int err = ok ? 0 : errno;
        // Buffered bytes may reach the disk only on closing, so a full disk can first show up
        // here. An earlier write error keeps its own code.
        if (std::fclose(f) != 0 && ok)
        {
            ok = false;
            err = errno;
        }
        if (!ok)
        {
            // A partly written file is removed, so it neither looks like a finished recording nor
            // holds the name.
            std::remove(path.c_str());
            throw std::system_error(err ? err : int(std::errc::io_error),
                std::generic_category(), "cannot write " + path);
        }
        return path;
    }
    throw std::system_error(int(std::errc::file_exists), std::generic_category(),
        "no free file name for " + folder + "/" + stem + ".wav");
}

} // namespace

std::shared_ptr<engine::AudioClip> UnityWavUtils::ToAudioClip(const std::string& filePath)
{
    if (!IsInside(filePath, engine::Application::persistentDataPath()) &&
        !IsInside(filePath, engine::Application::dataPath()))
    {
        UnityEngineDebugExtension::LogWarning(
            "ToAudioClip reads only files stored under the application's data folders "
            "(Application.persistentDataPath or Application.dataPath). Load packaged audio "
            "through the resource loader (Resources.Load) instead; see the engine documentation "
            "on resources.");
        return nullptr;
    }
    // The temporary string lives until this whole statement ends, so the view into it stays valid
    // while decoding.
    return ToAudioClip(ReadWholeFile(filePath), 0, "wav");
}

std::shared_ptr<engine::AudioClip> UnityWavUtils::ToAudioClip(std::string_view fileBytes,
    int offsetSamples, const std::string& name)
{
    (void)offsetSamples;
    const auto* b = reinterpret_cast<const unsigned char*>(fileBytes.data());
    const size_t size = fileBytes.size();
    if (size < kHeaderFieldsEnd)
        Bad(std::to_string(size) + " bytes are too short for a header of " +
            std::to_string(kHeaderFieldsEnd));

    int32_t formatSize = I32(b + 16);
    uint16_t formatCode = U16(b + 20);
    uint16_t channels = U16(b + 22);
    int32_t sampleRate = I32(b + 24);
    uint16_t bits = U16(b + 34);

    if (!FormatCodeName(formatCode))
        UnityEngineDebugExtension::LogWarning("Unknown wav code format:" +
            std::to_string(formatCode));

    // Also rejects negative sizes, which the unsigned conversion below would turn into huge
    // offsets.
    if (formatSize < kMinFormatChunk)
        Bad("format chunk size " + std::to_string(formatSize) + " is below " +
            std::to_string(kMinFormatChunk));
    // Both fit in 64 bits, so none of these sums can wrap.
    const uint64_t sizeAt = 24 + uint64_t(formatSize);
    // A 16-byte format chunk puts the identifier at 36, the data size at 40 and the samples at 44;
    // an 18-byte one moves each by 2.
    const uint64_t dataAt = sizeAt + 4;
    if (dataAt > size)
        Bad("format chunk size " + std::to_string(formatSize) + " runs past the end (" +
            std::to_string(size) + " bytes)");
    // Other chunks (such as "fact" or "LIST") before the data chunk are not read; without this
    // check their bytes would be taken for the data size and the samples.
    if (std::memcmp(b + sizeAt - 4, "data", 4) != 0)
        Bad("the chunk after the format chunk is \"" +
            std::string(reinterpret_cast<const char*>(b + sizeAt - 4), 4) +
            "\", not \"data\"");
    int32_t dataSize = I32(b + sizeAt);
    if (dataSize < 0)
        Bad("data size " + std::to_string(dataSize) + " is negative");
    // The subtraction cannot wrap, because dataAt was already found to be no larger than size.
    if (uint64_t(dataSize) > size - dataAt)
        Bad("data size " + std::to_string(dataSize) + " runs past the end (" +
            std::to_string(size - dataAt) + " bytes follow the header)");

    size_t width = 0;
    void (*decode)(const unsigned char*, float*, size_t) = nullptr;
    // Width and decoder must be chosen as a pair: the decoder steps through the input by its own
    // width, while the value count below comes from this one.
    switch (bits)
    {
    case 8: width = 1; decode = Decode8; break;
    case 16: width = 2; decode = Decode16; break;
    case 24: width = 3; decode = Decode24; break;
    case 32: width = 4; decode = Decode32; break;
    // Thrown directly because Bad would put its "WAV data: " prefix before the text the header
    // promises.
    default: throw std::runtime_error(std::to_string(bits) + " bit depth is not supported.");
    }
    if (channels < 1)
        Bad("channel count is 0");
    if (sampleRate < 1)
        Bad("sample rate " + std::to_string(sampleRate) + " is below 1");

    size_t values = size_t(dataSize) / width;
    // Ten data bytes of 16-bit stereo hold 5 values, hence 2 frames and 4 samples; the fifth value
    // is left out.
    size_t frames = values / channels;
    auto samples = engine::SampleBuffer::Uninitialized(frames * channels);
    decode(b + dataAt, samples.data(), samples.size());
    return engine::AudioClip::Create(name, channels, sampleRate, std::move(samples), false);
}

std::string UnityWavUtils::FromAudioClip(const std::shared_ptr<engine::AudioClip>& audioClip)
{
    std::optional<std::string> unused;
    return FromAudioClip(audioClip, unused, false, "recordings");
}

std::string UnityWavUtils::FromAudioClip(const std::shared_ptr<engine::AudioClip>& audioClip,
    std::optional<std::string>& filepath, bool saveAsFile, const std::string& dirname)
{
    // Cleared before any check can throw, so a failed call never leaves an earlier path in place.
    filepath.reset();
    const auto& clip = *CheckedClip(audioClip);
    if (saveAsFile && !IsPlainFolderName(dirname))
        throw std::invalid_argument("WAV save folder \"" + dirname +
            "\" must be one plain folder name");

    std::span<const float> values = clip.data();
    const int64_t channels = clip.channels();
    const int64_t rate = clip.frequency();
    const uint64_t dataSize = uint64_t(values.size()) * 2;
    // The RIFF size field holds the data size plus 36 and must fit a signed 32-bit integer, which
    // allows at most 1073741805 samples.
    if (dataSize > uint64_t(std::numeric_limits<int32_t>::max() - 36))
        throw std::overflow_error("audio clip is too long for a WAV header");
    if (channels * 2 > 0xFFFF || channels * 2 * rate > std::numeric_limits<int32_t>::max())
        throw std::overflow_error("audio clip's channels or frequency do not fit a WAV header");

    std::string out(44 + size_t(dataSize), '\0');
    std::memcpy(out.data(), "RIFF", 4);
    // Counts what follows the first 8 bytes: 100 samples make 200 data bytes and a value of 236
    // here.
    PutI32(out, 4, 36 + int64_t(dataSize));
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    PutI32(out, 16, 16);
    PutU16(out, 20, 1);
    PutU16(out, 22, uint32_t(channels));
    PutI32(out, 24, rate);
    // Bytes per second: stereo at 44100 Hz gives 2 × 2 × 44100 = 176400.
    PutI32(out, 28, channels * 2 * rate);
    PutU16(out, 32, uint32_t(channels * 2));
    PutU16(out, 34, 16);
    std::memcpy(out.data() + 36, "data", 4);
    PutI32(out, 40, int64_t(dataSize));
    char* p = out.data() + 44;
    for (float v : values)
    {
        // Going through unsigned makes the shift yield the plain high byte: -2 becomes 0xFFFE,
        // stored as FE FF.
        uint16_t s = uint16_t(ToPcm16(v));
        *p++ = char(s & 0xFF);
        *p++ = char(s >> 8);
    }

    if (saveAsFile)
        filepath = SaveNew(engine::Application::persistentDataPath() + "/" + dirname, UtcStamp(),
            out);
    return out;
}

uint16_t UnityWavUtils::BitDepth(const std::shared_ptr<engine::AudioClip>& audioClip)
{
    const auto& clip = *CheckedClip(audioClip);
    // Multiplying in double keeps frames times channels from overflowing an integer on long clips.
    double v = double(clip.length()) * (double(clip.samples()) * clip.channels()) /
        clip.frequency();
    double r = std::nearbyint(v);
    // A NaN or infinite quotient fails this test as well, so it throws before the integer
    // conversion.
    if (!(r >= 0.0 && r <= 65535.0))
        throw std::overflow_error("BitDepth " + std::to_string(v) + " does not fit 16 bits");
    return uint16_t(r);
}

} // namespace tessary
