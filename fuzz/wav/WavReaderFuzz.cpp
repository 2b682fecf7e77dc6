// The WAV reader on arbitrary bytes: it either throws std::runtime_error or gives a clip
// whose samples are whole frames, and a 16-bit clip survives writing and reading back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "Utils/UnityWavUtils.h"
#include "engine/Log.h"

using tessary::UnityWavUtils;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::Debug::SetStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<engine::AudioClip> clip;
    try
    {
        clip = UnityWavUtils::ToAudioClip(bytes, 0, "wav");
    }
    catch (const std::runtime_error&)
    {
        return 0;
    }
    if (!clip || clip->data().size() != size_t(clip->samples()) * size_t(clip->channels()))
        std::abort();

    std::string written;
    try
    {
        written = UnityWavUtils::FromAudioClip(clip);
    }
    catch (const std::overflow_error&)
    {
        return 0; // 8-bit 0 decodes below -1, which 16 bits cannot hold
    }
    auto again = UnityWavUtils::ToAudioClip(written, 0, "wav");
    if (again->channels() != clip->channels() || again->frequency() != clip->frequency() ||
        again->samples() != clip->samples())
        std::abort();
    if (size >= 36 && data[34] == 16 && data[35] == 0)
    {
        auto a = clip->data();
        auto b = again->data();
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                std::abort();
    }
    return 0;
}
