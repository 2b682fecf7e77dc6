#pragma once
// Storage for a clip's samples. A decoder that writes every value asks for `Uninitialized`
// storage, so nothing is zero-filled first; large buffers are mapped with huge pages where the
// kernel allows, and the last one freed is parked (its pages left for the kernel to reclaim
// under pressure) so a clip of the same size made again skips faulting its memory in.
#include <cstddef>
#include <span>
#include <vector>

namespace engine {

class SampleBuffer
{
public:
    SampleBuffer() = default;
    explicit SampleBuffer(std::vector<float> values);
    // `count` floats whose values are unspecified: the caller writes every one.
    static SampleBuffer Uninitialized(size_t count);
    // Unmaps the parked buffer, if any.
    static void ReleaseParked();

    SampleBuffer(SampleBuffer&& other) noexcept;
    SampleBuffer& operator=(SampleBuffer&& other) noexcept;
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;
    ~SampleBuffer();

    float* data() { return m_data; }
    const float* data() const { return m_data; }
    size_t size() const { return m_size; }
    std::span<float> span() { return {m_data, m_size}; }
    std::span<const float> span() const { return {m_data, m_size}; }

private:
    enum class Kind : unsigned char { Vector, Heap, Mapped };

    void release() noexcept;

    std::vector<float> m_vector;
    float* m_data = nullptr;
    size_t m_size = 0;
    size_t m_mappedBytes = 0;
    Kind m_kind = Kind::Vector;
};

} // namespace engine
