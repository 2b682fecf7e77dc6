#pragma once
// WAV bytes to audio clips and back, for the scripts.
//
// Reading takes RIFF/WAVE data whose data chunk directly follows a format chunk of at least
// 16 bytes, and decodes 8-bit (unsigned, centred on 128), 16-, 24- and 32-bit integer samples
// by their bit depth alone. Only the data chunk's identifier is checked, and an unknown format
// code only logs a warning. Every header field is checked against the length of the bytes: data
// that is too short, or a chunk size that is negative or runs past the end, throws
// std::runtime_error and makes no clip. A clip of c channels gets n / c frames for n decoded
// values (a trailing partial frame is dropped), so a clip read and written back keeps its length.
//
// Writing gives 16-bit PCM with the 44-byte header. A sample whose value × 32767, rounded to
// nearest (halves to even), falls outside −32768..32767, or is NaN, throws std::overflow_error
// and nothing is returned or saved.
//
// Stateless; any thread, except the calls that read the engine's folders (the path form of
// ToAudioClip and saving), which need the main thread and a current engine.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/AudioClip.h"

namespace tessary {

class UnityWavUtils
{
public:
    // Reads and decodes the file when its normalised path lies inside the persistent-data
    // folder or the application data folder; any other path logs a warning and gives null.
    // File errors throw std::system_error; bad data throws as described above.
    static std::shared_ptr<engine::AudioClip> ToAudioClip(const std::string& filePath);

    // Decodes `fileBytes` into a new clip named `name`. `offsetSamples` is ignored: samples
    // always start at the clip's start. Throws std::runtime_error for bad data, with the text
    // "<bits> bit depth is not supported." for an unsupported depth.
    static std::shared_ptr<engine::AudioClip> ToAudioClip(std::string_view fileBytes,
        int offsetSamples, const std::string& name);

    // The clip as WAV bytes, not saved.
    static std::string FromAudioClip(const std::shared_ptr<engine::AudioClip>& audioClip);

    // The clip as WAV bytes. With `saveAsFile`, they are also written to
    // <persistent>/<dirname>/<yyMMdd-HHmmss-fff>.wav (UTC) and `filepath` receives that path;
    // the folder is created when missing, and a name already taken gets "-1", "-2"... before
    // ".wav", so saves in the same millisecond keep each other. Otherwise `filepath` is reset.
    // `dirname` must be one plain folder name (std::invalid_argument otherwise). Throws
    // std::invalid_argument for a null or destroyed clip, std::overflow_error for samples out
    // of range or a clip too large for the header, std::system_error for file errors.
    static std::string FromAudioClip(const std::shared_ptr<engine::AudioClip>& audioClip,
        std::optional<std::string>& filepath, bool saveAsFile = false,
        const std::string& dirname = "recordings");

    // length in seconds × (frames × channels) / frequency, rounded to nearest (halves to
    // even). Throws std::overflow_error outside 0..65535, std::invalid_argument for null.
    static uint16_t BitDepth(const std::shared_ptr<engine::AudioClip>& audioClip);
};

} // namespace tessary
