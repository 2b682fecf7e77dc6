#pragma once
// An audio clip held in memory: interleaved float samples, `samples()` frames of
// `channels()` values each, at `frequency()` frames per second.
//
// Ownership: held by std::shared_ptr like every engine object. Destroying the clip frees its
// samples; its shape stays readable, and GetData/SetData on a destroyed clip throw
// std::logic_error. Not locked: use a clip from one thread at a time.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/SampleBuffer.h"
#include "engine/Object.h"

namespace engine {

class AudioClip : public Object
{
public:
    // A silent clip of `lengthSamples` frames. Throws std::invalid_argument for a negative
    // length, fewer than one channel, a frequency below 1, or more values than fit in memory.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
        int frequency, bool stream = false);

    // A clip that takes `samples` (interleaved) as its data: samples.size() / channels frames.
    // Throws std::invalid_argument as above, and when the count is not whole frames.
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
        std::vector<float> samples, bool stream = false);
    // The same over storage a decoder has filled (see SampleBuffer::Uninitialized).
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
        SampleBuffer samples, bool stream = false);

    int samples() const { return m_frames; } // frames per channel
    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    float length() const { return float(m_frames) / float(m_frequency); } // seconds
    bool isStreamed() const { return m_stream; }

    // Copies values from frame `offsetSamples` on into `data`; returns how many were copied
    // (fewer than data.size() at the clip's end; the rest of `data` is left as it was).
    // Throws std::out_of_range for an offset outside 0..samples().
    size_t GetData(std::span<float> data, int offsetSamples) const;
    // Overwrites values from frame `offsetSamples` on; values past the clip's end are dropped.
    // Returns how many were written. Throws as GetData.
    size_t SetData(std::span<const float> data, int offsetSamples);

    // Every value, interleaved, without a copy (empty once destroyed).
    std::span<const float> data() const { return m_data.span(); }

    void OnObjectDestroyed() override;

private:
    struct Token
    {
    };

public:
    AudioClip(Token, std::string name, int frames, int channels, int frequency, bool stream,
        SampleBuffer samples);

private:
    size_t checkedStart(int offsetSamples) const;

    SampleBuffer m_data;
    int m_frames;
    int m_channels;
    int m_frequency;
    bool m_stream;
};

} // namespace engine
