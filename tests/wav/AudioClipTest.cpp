// The headless audio clip: shape checks, sample access at its edges, destruction.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "audio/AudioClip.h"

using engine::AudioClip;

// Create comes in two forms: one takes a frame count and makes a silent clip, the other takes
// interleaved values and derives the frame count from them. The argument order differs: frames,
// channels, rate in the first, but channels, rate, data in the second.
TEST(AudioClipTest, CreationChecksItsShape)
{
    auto silent = AudioClip::Create("s", 4, 2, 48000);
    EXPECT_EQ(silent->samples(), 4);
    EXPECT_EQ(silent->channels(), 2);
    EXPECT_EQ(silent->frequency(), 48000);
    EXPECT_EQ(silent->name(), "s");
    // Four frames of two channels make eight values; samples() counts frames, not single values.
    EXPECT_EQ(std::vector<float>(silent->data().begin(), silent->data().end()),
        std::vector<float>(8, 0.0f));
    // 12000 frames at 8000 per second last 1.5 seconds.
    EXPECT_FLOAT_EQ(AudioClip::Create("l", 12000, 1, 8000)->length(), 1.5f);

    EXPECT_THROW(AudioClip::Create("x", -1, 1, 8000), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("x", 1, 0, 8000), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("x", 1, 1, 0), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("x", 2, 8000, std::vector<float>(3)), std::invalid_argument)
        << "three values are not whole stereo frames";
    EXPECT_EQ(AudioClip::Create("x", 3, 8000, std::vector<float>(9))->samples(), 3);
}

TEST(AudioClipTest, GetAndSetDataStopAtTheEnd)
{
    auto clip = AudioClip::Create("c", 2, 100, std::vector<float>{1, 2, 3, 4, 5, 6});
    std::vector<float> out(4, -1.0f);
    // Offsets are in frames while the result counts single values. Frame 2 of a stereo clip starts
    // at index 4, so only 5 and 6 are copied and the rest of the buffer keeps its -1.
    EXPECT_EQ(clip->GetData(out, 2), 2u) << "frame 2 of 3 holds the last two values";
    EXPECT_EQ(out, (std::vector<float>{5, 6, -1, -1}));
    // An offset equal to the frame count is allowed and copies nothing; one past it throws.
    EXPECT_EQ(clip->GetData(out, 3), 0u);
    EXPECT_THROW(clip->GetData(out, 4), std::out_of_range);
    EXPECT_THROW(clip->GetData(out, -1), std::out_of_range);

    std::vector<float> in{9, 8, 7, 6, 5};
    // Frame 1 starts at index 2, leaving room for four values, so the fifth input value is
    // dropped.
    EXPECT_EQ(clip->SetData(in, 1), 4u);
    EXPECT_EQ(std::vector<float>(clip->data().begin(), clip->data().end()),
        (std::vector<float>{1, 2, 9, 8, 7, 6}));
}

TEST(AudioClipTest, DestroyedClipFreesItsSamples)
{
    auto clip = AudioClip::Create("c", 1000, 1, 100);
    engine::Object::Destroy(clip);
    EXPECT_FALSE(clip->IsAlive());
    EXPECT_TRUE(clip->data().empty());
    // The frame count outlives the samples, so it can't be used to tell whether data is still
    // there.
    EXPECT_EQ(clip->samples(), 1000);
    std::vector<float> out(1);
    EXPECT_THROW(clip->GetData(out, 0), std::logic_error);
    EXPECT_THROW(clip->SetData(out, 0), std::logic_error);
}

TEST(SampleBufferTest, LargeStorageFreedIsReusedOnlyForTheSameSize)
{
    using engine::SampleBuffer;
    // Drops storage parked by earlier tests, so that the addresses compared below come from this
    // test alone.
    SampleBuffer::ReleaseParked();
    const size_t big = size_t(3) << 20; // floats: 12 MiB, above the mapping threshold
    const float* first = nullptr;
    {
        auto a = SampleBuffer::Uninitialized(big);
        first = a.data();
        for (size_t i = 0; i < big; i += 1024)
            a.data()[i] = float(i);
        // Moving hands over the same address and leaves the source with size 0. When moved goes
        // out of scope, its storage is parked for reuse.
        SampleBuffer moved = std::move(a);
        EXPECT_EQ(a.size(), 0u);
        EXPECT_EQ(moved.data(), first);
    }
    {
        auto other = SampleBuffer::Uninitialized(big / 2);
        EXPECT_NE(other.data(), first);
        other.data()[big / 2 - 1] = 1.0f; // the whole span is writable
    }
    // The half-size one is parked now, so the first is gone; park the full size again.
    { auto again = SampleBuffer::Uninitialized(big); first = again.data(); }
    // The same size is asked for again, so the block just parked by again comes back at the same
    // address.
    auto reused = SampleBuffer::Uninitialized(big);
    EXPECT_EQ(reused.data(), first);
    EXPECT_EQ(reused.size(), big);
    SampleBuffer::ReleaseParked();

    auto small = SampleBuffer::Uninitialized(10);
    EXPECT_EQ(small.size(), 10u);
    auto empty = SampleBuffer::Uninitialized(0);
    EXPECT_EQ(empty.size(), 0u);
}

TEST(SampleBufferTest, AClipOverDecodedStorageReadsBackAndFreesOnDestroy)
{
    auto storage = engine::SampleBuffer::Uninitialized(size_t(1) << 19); // mapped
    for (size_t i = 0; i < storage.size(); ++i)
        storage.data()[i] = float(i % 7);
    auto clip = AudioClip::Create("d", 2, 8000, std::move(storage));
    // 2^19 values over two channels are 2^18 frames.
    EXPECT_EQ(clip->samples(), 1 << 18);
    float out[4] = {};
    // Frame 3 starts at index 6, and the fill pattern i % 7 gives 6, 0, 1, 2 from there.
    EXPECT_EQ(clip->GetData(out, 3), 4u);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{6, 0, 1, 2}));
    // Four values do not divide into frames of three channels, so this form checks its shape like
    // the vector one.
    EXPECT_THROW(AudioClip::Create("odd", 3, 8000, engine::SampleBuffer::Uninitialized(4)),
        std::invalid_argument);
    engine::Object::Destroy(clip);
    EXPECT_TRUE(clip->data().empty());
}
