// Whole-file text transfers on the I/O thread, with continuations back on the main thread.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "Framework/Extension/CSharpExtention.h"
#include "StorageTestSupport.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

using tessary::CSharpExtention;
using namespace storage_test;

namespace {

class AsyncFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Debug::SetStderrEnabled(false);
        CSharpExtention::SetDesEncryKV("12345678", "12345678");
    }
    void TearDown() override
    {
        tessary::detail::ResetDesSettings();
        engine::Debug::SetStderrEnabled(true);
    }

    std::string Path(const std::string& rel) const { return pkg.root / rel; }

    // Writes with a callback and waits for it, failing the test when it never comes.
    void WriteAndWait(const std::string& text, const std::string& path)
    {
        bool done = false;
        CSharpExtention::WriteTextToFileAsync(text, path, [&] { done = true; });
        ASSERT_TRUE(pkg.StepUntil([&] { return done; }));
    }

    PackageEngine pkg;
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(AsyncFileTest, WriteThenReadCallBackOnTheMainThreadInALaterFrame)
{
    std::string path = Path("note.txt");
    std::string text = "héllo, 世界";
    bool written = false;
    CSharpExtention::WriteTextToFileAsync(text, path, [&]
    {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        EXPECT_TRUE(engine::MainThread::IsMainThread());
        written = true;
    });
    EXPECT_FALSE(written);
    ASSERT_TRUE(pkg.StepUntil([&] { return written; }));
    EXPECT_EQ(ReadFile(path), text); // no byte-order mark, no line end

    std::optional<std::string> read;
    CSharpExtention::ReadTextFromFileAsync(path, [&](std::string t)
    {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        read = std::move(t);
    });
    EXPECT_FALSE(read);
    ASSERT_TRUE(pkg.StepUntil([&] { return read.has_value(); }));
    EXPECT_EQ(*read, text);
}

TEST_F(AsyncFileTest, ReadKeepsCharactersAcrossChunkBoundariesWhole)
{
    // Multi-byte characters straddling byte 1024, 2048 and 3072, and ill-formed bytes at the end.
    std::string text = std::string(1023, 'a') + "é" + std::string(1022, 'b') + "世"
        + std::string(1023, 'c') + "\xF0\x9F\x98\x80" + "z";
    std::string path = Path("long.txt");
    WriteFile(path, text + "\xE4\xB8");
    std::optional<std::string> read;
    CSharpExtention::ReadTextFromFileAsync(path, [&](std::string t) { read = std::move(t); });
    ASSERT_TRUE(pkg.StepUntil([&] { return read.has_value(); }));
    EXPECT_EQ(*read, text + "\xEF\xBF\xBD");
}

TEST_F(AsyncFileTest, MissingFilesCallBackWithEmptyTextBeforeReturning)
{
    std::optional<std::string> read;
    CSharpExtention::ReadTextFromFileAsync(Path("missing.txt"), [&](std::string t) { read = t; });
    EXPECT_EQ(read, "");

    std::optional<std::optional<std::string>> plain;
    CSharpExtention::DesDecryptFileAsync(Path("missing.txt"), [&](auto t) { plain = t; });
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, "");

    // Null callbacks are skipped.
    CSharpExtention::ReadTextFromFileAsync(Path("missing.txt"), nullptr);
    CSharpExtention::DesDecryptFileAsync(Path("missing.txt"), nullptr);
}

TEST_F(AsyncFileTest, EncryptedFilesRoundTripAndDecipherUnderTheKeyCurrentOnArrival)
{
    std::string path = Path("save.txt");
    bool written = false;
    CSharpExtention::DesEncryptToFileAsync("hello", path, [&] { written = true; });
    ASSERT_TRUE(pkg.StepUntil([&] { return written; }));
    EXPECT_EQ(ReadFile(path), "sxqYZRqwq+Q=");

    // The call is made under another key; the right one is back before the text arrives.
    CSharpExtention::SetDesEncryKV("abcdefgh", "87654321");
    std::optional<std::optional<std::string>> plain;
    CSharpExtention::DesDecryptFileAsync(path, [&](auto t) { plain = t; });
    CSharpExtention::SetDesEncryKV("12345678", "12345678");
    ASSERT_TRUE(pkg.StepUntil([&] { return plain.has_value(); }));
    EXPECT_EQ(*plain, "hello");

    struct Case
    {
        const char* content;
        std::optional<std::string> expected;
    };
    for (const Case& c : {Case{"", std::string()}, Case{"not base64!", std::nullopt},
             Case{" sxqYZRqwq+Q=\n", std::string("hello")}})
    {
        WriteFile(path, c.content);
        plain.reset();
        CSharpExtention::DesDecryptFileAsync(path, [&](auto t) { plain = t; });
        ASSERT_TRUE(pkg.StepUntil([&] { return plain.has_value(); })) << c.content;
        EXPECT_EQ(*plain, c.expected) << c.content;
    }
}

TEST_F(AsyncFileTest, FailuresSkipTheCallbackAndAreLoggedOnTheMainThread)
{
    engine::LogCapture log;
    bool called = false;
    CSharpExtention::WriteTextToFileAsync("x", Path("no/folder/x.txt"), [&] { called = true; });
    ASSERT_TRUE(pkg.StepUntil([&] { return log.count(engine::LogType::Exception) == 1; }));
    EXPECT_TRUE(log.contains("no/folder/x.txt"));

    // Another key's cipher text: bad padding is an error of the continuation.
    std::string path = Path("other-key.txt");
    WriteFile(path, "PQTYw4JuRxs=");
    CSharpExtention::DesDecryptFileAsync(path, [&](auto) { called = true; });
    ASSERT_TRUE(pkg.StepUntil([&] { return log.count(engine::LogType::Exception) == 2; }));

    // A throwing callback is logged too, and the I/O thread carries on.
    CSharpExtention::WriteTextToFileAsync("y", Path("y.txt"),
        [] { throw std::runtime_error("cb"); });
    ASSERT_TRUE(pkg.StepUntil([&] { return log.count(engine::LogType::Exception) == 3; }));
    EXPECT_FALSE(called);
    WriteAndWait("z", Path("y.txt"));
    EXPECT_EQ(ReadFile(Path("y.txt")), "z");

    // Cipher errors reach the caller of the encrypting call directly, before any write.
    CSharpExtention::SetDesEncryKV("short", "12345678");
    EXPECT_THROW(CSharpExtention::DesEncryptToFileAsync("x", Path("k.txt"), nullptr),
        std::invalid_argument);
    EXPECT_FALSE(fs::exists(Path("k.txt")));
}

TEST_F(AsyncFileTest, FailedWriteKeepsThePreviousContent)
{
    std::string path = Path("keep.txt");
    WriteFile(path, "previous");
    engine::LogCapture log;
    {
        FileSizeLimit limit(64);
        CSharpExtention::WriteTextToFileAsync(std::string(4096, 'x'), path, nullptr);
        ASSERT_TRUE(pkg.StepUntil([&] { return log.count(engine::LogType::Exception) == 1; }));
    }
    EXPECT_EQ(ReadFile(path), "previous");
}

TEST_F(AsyncFileTest, TransfersRunInCallOrder)
{
    std::string path = Path("order.txt");
    WriteFile(path, "old"); // a missing file would be answered at once, ahead of the writes
    for (int i = 0; i < 20; ++i)
        CSharpExtention::WriteTextToFileAsync(std::to_string(i), path, nullptr);
    std::optional<std::string> read;
    CSharpExtention::ReadTextFromFileAsync(path, [&](std::string t) { read = t; });
    // A read queued behind the writes sees the last of them.
    ASSERT_TRUE(pkg.StepUntil([&] { return read.has_value(); }));
    EXPECT_EQ(*read, "19");
}

TEST_F(AsyncFileTest, CallsFromAnotherThreadContinueOnTheIoThread)
{
    std::string path = Path("worker.txt");
    WriteFile(path, "from disk");
    std::atomic<bool> done{false};
    std::string read;
    std::thread::id callbackThread;
    std::thread caller([&]
    {
        CSharpExtention::ReadTextFromFileAsync(path, [&](std::string t)
        {
            read = std::move(t);
            callbackThread = std::this_thread::get_id();
            done = true;
        });
    });
    caller.join();
    // No frames are stepped: the continuation does not wait for the main thread.
    for (int i = 0; i < 5000 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(done);
    EXPECT_EQ(read, "from disk");
    EXPECT_NE(callbackThread, mainThread);
}

// Records the thread that drops the last copy of a callback (which may hold a script reference,
// released on the main thread only).
class ReleaseProbe
{
public:
    std::shared_ptr<int> Token()
    {
        return std::shared_ptr<int>(new int(0), [this](int* p)
        {
            delete p;
            std::lock_guard lock(m_mutex);
            m_thread = std::this_thread::get_id();
            m_released = true;
        });
    }
    bool released()
    {
        std::lock_guard lock(m_mutex);
        return m_released;
    }
    std::thread::id thread()
    {
        std::lock_guard lock(m_mutex);
        return m_thread;
    }

private:
    std::mutex m_mutex;
    bool m_released = false;
    std::thread::id m_thread;
};

TEST_F(AsyncFileTest, CallbacksOfFailedTransfersAreReleasedOnTheMainThread)
{
    engine::LogCapture log;
    ReleaseProbe writeProbe;
    CSharpExtention::WriteTextToFileAsync("x", Path("no/folder/x.txt"),
        [token = writeProbe.Token()] { FAIL() << "called after a failed write"; });

    // A socket passes the existence check but cannot be opened for reading.
    std::string socketPath = Path("sock");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::close(fd); // the socket file stays
    ASSERT_EQ(bound, 0);
    ReleaseProbe readProbe;
    CSharpExtention::ReadTextFromFileAsync(socketPath,
        [token = readProbe.Token()](std::string) { FAIL() << "called after a failed read"; });

    ASSERT_TRUE(pkg.StepUntil([&] { return log.count(engine::LogType::Exception) == 2; }));
    // The I/O thread runs one transfer at a time: once this write is done, the failed ones
    // have been dropped wherever they were going to be.
    WriteAndWait("z", Path("z.txt"));
    ASSERT_TRUE(pkg.StepUntil([&] { return writeProbe.released() && readProbe.released(); }));
    EXPECT_EQ(writeProbe.thread(), mainThread);
    EXPECT_EQ(readProbe.thread(), mainThread);
}

} // namespace
