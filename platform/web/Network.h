#pragma once
// Private to the web request: the state one transfer shares between the main thread and
// the network thread, and the network thread itself.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "web/WebRequest.h"

namespace engine::web_detail {

// The network thread stops reading a transfer while this much waits for the next poll
// (at 60 frames a second, 240 MB/s per transfer).
inline constexpr size_t kPollBacklogLimit = size_t(4) << 20;

struct Transfer
{
    // Fixed before the transfer is started.
    std::string url;
    std::vector<std::string> headerLines; // "Name: value"
    std::shared_ptr<CertificateHandler> handler;
    std::string caFile; // tests only: replaces the system's CA store
    double stallSeconds = 0; // 0: no stall check

    // Held while the sink writes; taken before `mutex` when both are.
    std::mutex sinkMutex;
    std::shared_ptr<BodySink> sink; // guarded by sinkMutex

    std::mutex mutex;
    // Guarded by `mutex`: written by the network thread, taken over by WebRequest::Poll.
    std::string incoming; // body bytes not yet polled
    bool paused = false;  // reading stopped until a poll drains `incoming`
    long responseCode = 0;
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    uint64_t headersVersion = 0; // counts publications of responseHeaders
    int64_t contentLength = -1;
    uint64_t sunk = 0;                // body bytes the sink took
    std::exception_ptr sinkFailure;   // what the sink threw
    bool finished = false; // set after the last body bytes were added
    WebRequest::Result result = WebRequest::Result::InProgress;
    std::string error;
};

// One thread for every transfer of the process: a curl multi handle, and the archive reads.
// Lives while any request holds it; its destructor stops and joins the thread.
class Network
{
public:
    static std::shared_ptr<Network> Get();
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Any thread. Start hands the transfer over; Cancel drops it without finishing it;
    // Resume restarts reading after a poll drained a paused transfer.
    void Start(std::shared_ptr<Transfer> transfer);
    void Cancel(std::shared_ptr<Transfer> transfer);
    void Resume(std::shared_ptr<Transfer> transfer);

    struct Impl;

private:
    Network();
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine::web_detail
