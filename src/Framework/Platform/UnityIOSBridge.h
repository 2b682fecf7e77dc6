#pragma once
// The iOS bridge: native messages to the scripts, and the background-download result that the
// iOS side reports through a plain native entry.
#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"

namespace tessary {

class UnityIOSBridge : public engine::Component
{
public:
    // The native entry's type: one boolean as a byte, any nonzero value meaning true.
    using IOSBackgroundDownloadFinishDelegate = void (*)(unsigned char result);

    // The global script function that receives native messages.
    static inline std::string nativeMsgMethod = "OnGetNativeMessage";
    // Set by the scripts; called on the main thread with each background-download result.
    static inline std::function<void(bool)> finishCallback;

    // A message from the native side, handed unchanged to the script function named by
    // `nativeMsgMethod` (dropped while the scripts have not defined it).
    void OnNativeMessage(const std::string& message);

    // The iOS side's entry, callable on any thread: logs "ios background download finish "
    // there, and hands the result to the main thread, which calls `finishCallback` (when set
    // by then) at its next frame.
    static void OnIOSBackgroundDownloadFinish(unsigned char result);
    // The entry as the iOS side receives it.
    static IOSBackgroundDownloadFinishDelegate BackgroundDownloadFinishEntry()
    {
        return &OnIOSBackgroundDownloadFinish;
    }

private:
    std::function<void(std::string)> luaNativeMessage;
};

} // namespace tessary
