/*
 * Builds audio clips and copies sample values in and out of them. Each Create overload validates
 * its input and then fixes the frame count, so m_data holds exactly frames * channels values while
 * the clip lives. GetData and SetData rely on that: checkedStart turns a frame offset into an
 * index no larger than the buffer, and the copy is then cut to what remains.
 */
#include "audio/AudioClip.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace engine {

namespace {

void CheckShape(int channels, int frequency)
{
    if (channels < 1)
        throw std::invalid_argument("AudioClip: channel count " + std::to_string(channels) +
            " is below 1");
    if (frequency < 1)
        throw std::invalid_argument("AudioClip: frequency " + std::to_string(frequency) +
            " is below 1");
}

} // namespace

// Checks nothing itself; the Create overloads vouch that samples holds frames * channels values.
AudioClip::AudioClip(Token, std::string name, int frames, int channels, int frequency,
    bool stream, SampleBuffer samples)
    : m_data(std::move(samples)), m_frames(frames), m_channels(channels),
      m_frequency(frequency), m_stream(stream)
{
    set_name(std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
    int frequency, bool stream)
{
    CheckShape(channels, frequency);
    if (lengthSamples < 0)
        throw std::invalid_argument("AudioClip: length " + std::to_string(lengthSamples) +
            " is negative");
    // Widened before multiplying: 2000000000 frames of 2 channels make 4000000000 values, more
    // than an int holds.
    uint64_t count = uint64_t(lengthSamples) * uint64_t(channels);
    if (count > std::vector<float>().max_size())
        throw std::invalid_argument("AudioClip: too many samples");
    return std::make_shared<AudioClip>(Token{}, std::move(name), lengthSamples, channels,
        frequency, stream, SampleBuffer(std::vector<float>(size_t(count))));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
    std::vector<float> samples, bool stream)
{
    return Create(std::move(name), channels, frequency, SampleBuffer(std::move(samples)), stream);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
    SampleBuffer samples, bool stream)
{
    CheckShape(channels, frequency);
    // With 2 channels, 7 values are refused and 8 make 4 frames. CheckShape has to run first, or
    // zero channels would divide by zero here.
    if (samples.size() % size_t(channels) != 0)
        throw std::invalid_argument("AudioClip: " + std::to_string(samples.size()) +
            " samples are not whole frames of " + std::to_string(channels) + " channels");
    size_t frames = samples.size() / size_t(channels);
    if (frames > size_t(std::numeric_limits<int>::max()))
        throw std::invalid_argument("AudioClip: too many frames");
    return std::make_shared<AudioClip>(Token{}, std::move(name), int(frames), channels,
        frequency, stream, std::move(samples));
}

size_t AudioClip::checkedStart(int offsetSamples) const
{
    // This test must come before any size arithmetic: a destroyed clip keeps m_frames but has no
    // samples, so size() - start would wrap round.
    if (!IsAlive())
        throw std::logic_error("AudioClip '" + name() + "' has been destroyed");
    if (offsetSamples < 0 || offsetSamples > m_frames)
        throw std::out_of_range("AudioClip: offset " + std::to_string(offsetSamples) +
            " outside 0.." + std::to_string(m_frames));
    return size_t(offsetSamples) * size_t(m_channels);
}

size_t AudioClip::GetData(std::span<float> data, int offsetSamples) const
{
    size_t start = checkedStart(offsetSamples);
    // For 100 stereo frames (200 values), offset 90 starts at 180, so a span of 50 gets 20 values.
    // Offset 100 is allowed and copies none.
    size_t n = std::min(data.size(), m_data.size() - start);
    std::copy_n(m_data.data() + start, n, data.begin());
    return n;
}

size_t AudioClip::SetData(std::span<const float> data, int offsetSamples)
{
    size_t start = checkedStart(offsetSamples);
    size_t n = std::min(data.size(), m_data.size() - start);
    std::copy_n(data.begin(), n, m_data.data() + start);
    return n;
}

void AudioClip::OnObjectDestroyed()
{
    m_data = SampleBuffer();
}

} // namespace engine
