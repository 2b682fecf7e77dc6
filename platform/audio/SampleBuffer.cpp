/*
 * Provides float storage from three sources: an adopted vector, a heap block below 1 MiB, or an
 * anonymous mapping from 1 MiB up. m_kind records the source, and release() depends on it to give
 * the memory back the matching way. A freed mapping goes into a single slot shared by the whole
 * process, where the next request of the same rounded size finds it before mmap is tried.
 */
#include "audio/SampleBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <utility>

namespace engine {

namespace {

// Below this a plain heap block is cheaper than a mapping of its own.
constexpr size_t kMapThreshold = size_t(1) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

// bytes has meaning only while address is not null; TakeParked clears the address alone.
struct Parked
{
    std::mutex lock;
    void* address = nullptr;
    size_t bytes = 0;
};

Parked& ParkedSlot()
{
    static Parked parked;
    return parked;
}

size_t MappedBytes(size_t bytes)
{
    // A request of 3 MiB becomes 4 MiB; one below 2 MiB is rounded up to whole system pages. Equal
    // rounded sizes are what let a parked mapping be reused.
    size_t unit = bytes >= kHugePage ? kHugePage : size_t(sysconf(_SC_PAGESIZE));
    return (bytes + unit - 1) / unit * unit;
}

void* TakeParked(size_t bytes)
{
    Parked& slot = ParkedSlot();
    std::lock_guard guard(slot.lock);
    if (slot.address == nullptr || slot.bytes != bytes)
        return nullptr;
    return std::exchange(slot.address, nullptr);
}

void Park(void* address, size_t bytes)
{
    // Pages the kernel reclaims read back as zeros, which is fine: the next owner writes all.
    madvise(address, bytes, MADV_FREE);
    // The old mapping is swapped out under the lock but unmapped after it is released, so other
    // threads don't wait for munmap.
    void* evicted = nullptr;
    size_t evictedBytes = 0;
    {
        Parked& slot = ParkedSlot();
        std::lock_guard guard(slot.lock);
        evicted = std::exchange(slot.address, address);
        evictedBytes = std::exchange(slot.bytes, bytes);
    }
    if (evicted != nullptr)
        munmap(evicted, evictedBytes);
}

} // namespace

SampleBuffer::SampleBuffer(std::vector<float> values)
    : m_vector(std::move(values)), m_data(m_vector.data()), m_size(m_vector.size())
{
}

SampleBuffer SampleBuffer::Uninitialized(size_t count)
{
    // Without this check count * sizeof(float) could wrap to a small number and yield a buffer far
    // shorter than m_size says.
    if (count > size_t(-1) / sizeof(float))
        throw std::bad_alloc();
    SampleBuffer buffer;
    size_t bytes = count * sizeof(float);
    if (bytes < kMapThreshold)
    {
        buffer.m_data = new float[count]; // default-initialised: no zero fill
        buffer.m_kind = Kind::Heap;
    }
    else
    {
        size_t mapped = MappedBytes(bytes);
        void* address = TakeParked(mapped);
        if (address == nullptr)
        {
            address = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                -1, 0);
            if (address == MAP_FAILED)
                throw std::bad_alloc();
            if (mapped >= kHugePage)
                madvise(address, mapped, MADV_HUGEPAGE);
        }
        buffer.m_data = static_cast<float*>(address);
        buffer.m_mappedBytes = mapped;
        buffer.m_kind = Kind::Mapped;
    }
    buffer.m_size = count;
    return buffer;
}

void SampleBuffer::ReleaseParked()
{
    Parked& slot = ParkedSlot();
    std::lock_guard guard(slot.lock);
    if (slot.address != nullptr)
        munmap(std::exchange(slot.address, nullptr), std::exchange(slot.bytes, 0));
}

SampleBuffer::SampleBuffer(SampleBuffer&& other) noexcept
{
    *this = std::move(other);
}

SampleBuffer& SampleBuffer::operator=(SampleBuffer&& other) noexcept
{
    if (this == &other)
        return *this;
    release();
    m_kind = other.m_kind;
    m_size = std::exchange(other.m_size, 0);
    m_mappedBytes = std::exchange(other.m_mappedBytes, 0);
    if (m_kind == Kind::Vector)
    {
        m_vector = std::move(other.m_vector);
        // The pointer is taken again from the vector now owned, so m_data always matches this
        // object's own storage.
        m_data = m_vector.data();
    }
    else
    {
        m_data = other.m_data;
    }
    other.m_data = nullptr;
    other.m_kind = Kind::Vector;
    other.m_vector.clear();
    return *this;
}

SampleBuffer::~SampleBuffer()
{
    release();
}

void SampleBuffer::release() noexcept
{
    switch (m_kind)
    {
    // Swapping with an empty vector frees the capacity, which clear() would keep.
    case Kind::Vector: std::vector<float>().swap(m_vector); break;
    case Kind::Heap: delete[] m_data; break;
    case Kind::Mapped: Park(m_data, m_mappedBytes); break;
    }
    m_data = nullptr;
    m_size = 0;
    m_mappedBytes = 0;
    m_kind = Kind::Vector;
}

} // namespace engine
