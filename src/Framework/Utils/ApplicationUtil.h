#pragma once
// The application-utility component: the process-wide shutdown flag, one listener slot each
// for the engine's log messages, its error messages and its low-memory warning, and folder
// listings for the scripts.
//
// The component is authored into a scene. The first one to wake is kept across scene loads;
// its quit and destruction handlers leave the flag alone. A further component's quit or
// destruction handler sets the flag only once the first one has been destroyed.
//
// Main thread only. The listener slots subscribe to the events of the engine current at the
// call; the engine calls log listeners for lines written on the main thread.
//
// The flag and the component live in tessary_core; ScanDirectoryAsTree and
// GetDirectoryContentsSimple are defined in tessary_files (they need ICU's collation).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace tessary {

class ApplicationUtil : public engine::Component
{
public:
    // (message, stack trace, log type) of one engine log line.
    using LogCallback =
        std::function<void(const std::string& condition, const std::string& stackTrace,
            engine::LogType type)>;
    using LowMemoryCallback = std::function<void()>;

    // Set while the application shuts down: destruction handlers that read it return at
    // once (no script runs, nothing is disposed or released). False at start; the scripts
    // read and write it; nothing in the framework clears it. Main thread only.
    static bool ApplicationDestroy;

    // Puts `logCallback` in the slot for every log line, replacing (and unsubscribing) the
    // listener there. An empty callback empties the slot.
    static void AddApplicationLogCallback(LogCallback logCallback);
    static void RemoveApplicationLogCallback();

    // Subscribes a filter that hands `logCallback` the error and exception lines only,
    // replacing the previous filter. An empty callback just removes the previous filter.
    static void SetApplicationLogErrorCallback(LogCallback logCallback);

    static void AddLowMemoryCallback(LowMemoryCallback memoryCallback);
    static void RemoveLowMemoryCallback();

    // The folder as a drawn text tree: its name, "└──", then its entries, sub-folders before
    // files at every level, each list in root-locale collation order. Names beginning with "."
    // are left out unless `showHidden`. `maxDepth` 0 lists every level, n > 0 lists n levels,
    // a negative value lists one. Symbolic links to folders are listed, never entered. Every
    // line ends with "\n". Errors come back as text: "Error: Path is empty", "Error: Directory
    // not exists\n<absolute path>", or "Error: <message>"; an unreadable sub-folder lists as
    // empty.
    static std::string ScanDirectoryAsTree(const std::string& directoryPath, int maxDepth = 0,
        bool showSize = true, bool showHidden = false);

    // The folder's sub-folder names, each followed by "@", then its file names; names
    // beginning with "." only with `showHidden`. Sorted: the names ending in "@" first, each
    // group by case-insensitive ordinal order. Empty for an empty path or a missing folder.
    // Other errors are logged as "GetDirectoryContentsSimple 错误: <message>" and the names
    // gathered so far come back unsorted.
    static std::vector<std::string> GetDirectoryContentsSimple(const std::string& directoryPath,
        bool showHidden = false);

    void Awake() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    static void SetFlagWhenUnregistered();
    static std::weak_ptr<ApplicationUtil> instance;
};

} // namespace tessary
