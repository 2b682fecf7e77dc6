#pragma once
// Application folders, platform and events of the current engine. Main thread only,
// except logMessageReceivedThreaded, raised on the thread that logged.
#include <string>

#include "engine/Event.h"
#include "engine/Log.h"

namespace engine {

class Application
{
public:
    static std::string persistentDataPath();
    static std::string streamingAssetsPath();
    static std::string dataPath();
    static std::string platform();
    static bool isMobilePlatform();
    static bool isFocused();

    // Ends the run after the current frame; OnApplicationQuit and `quitting` run first.
    static void Quit();

    // Raised by the host (player events, tests).
    static void RaiseFocus(bool focused);          // OnApplicationFocus on components, then focusChanged
    static void RaiseDeepLink(const std::string& url);
    static void RaiseLowMemory();

    static Event<bool>& focusChanged();
    static Event<const std::string&>& deepLinkActivated();
    static Event<>& quitting();
    static Event<>& lowMemory();
    // (condition, stackTrace, type) for every log line, main-thread lines only.
    static Event<const std::string&, const std::string&, LogType>& logMessageReceived();
};

} // namespace engine
