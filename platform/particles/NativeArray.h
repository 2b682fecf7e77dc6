#pragma once
// A persistent array of plain values for particle jobs.
//
// The array is a handle: copies share the same storage, so a job gets the owner's array
// without copying its elements. The owner allocates it once (zeroed), may grow it on the main
// thread while no job uses it, and frees it with Dispose; the other copies must be gone or
// unused by then. Index checks are on in debug builds (NDEBUG undefined) and raise
// std::out_of_range; release builds index the storage directly.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

template <class T>
class NativeArray
{
    static_assert(std::is_trivially_copyable_v<T>, "a native array holds plain values");

public:
    NativeArray() = default;

    // A zeroed array of `length` elements (none for 0 or less).
    static NativeArray Allocate(int length)
    {
        NativeArray a;
        a.Resize(length);
        return a;
    }

    bool IsCreated() const { return m_data != nullptr; }
    int Length() const { return m_length; }
    T* data() const { return m_data; }

    T& operator[](int i) const
    {
#ifndef NDEBUG
        if (i < 0 || i >= m_length)
            throw std::out_of_range("native array index " + std::to_string(i) + " outside 0.." +
                                    std::to_string(m_length - 1));
#endif
        return m_data[i];
    }

    // Owner only, with no job using it: keeps the first elements, zeroes the new ones.
    void Resize(int length)
    {
        length = std::max(0, length);
        if (length == m_length)
            return;
        T* grown = length ? new T[size_t(length)]() : nullptr;
        if (m_data && grown)
            std::memcpy(static_cast<void*>(grown), m_data, sizeof(T) * size_t(std::min(length, m_length)));
        delete[] m_data;
        m_data = grown;
        m_length = length;
    }

    // Sets every element to zero.
    void Clear() const
    {
        if (m_data)
            std::memset(static_cast<void*>(m_data), 0, sizeof(T) * size_t(m_length));
    }

    // Owner only: frees the storage; this handle becomes empty.
    void Dispose()
    {
        delete[] m_data;
        m_data = nullptr;
        m_length = 0;
    }

    // A handle on the first `length` elements (for jobs over the live part).
    NativeArray Prefix(int length) const
    {
        NativeArray a;
        a.m_data = m_data;
        a.m_length = std::clamp(length, 0, m_length);
        return a;
    }

private:
    T* m_data = nullptr;
    int m_length = 0;
};

} // namespace engine
