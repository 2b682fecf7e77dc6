#pragma once
// The Android bridge: native messages to the scripts, static calls into the maker's Java
// library and into any Java class by name, callback proxies that run a script action, and
// the soft keyboard's height.
//
// Threads: native messages and every static call run on the caller's thread (the main thread
// for the scripts). Java calls the proxies on a thread of its own; they hand their action to
// the main thread (MainThreadHandOver), which runs it at the next frame. An action is only
// run and released on the main thread.
//
// Errors: every Java error (missing class or method, wrong signature, a Java exception)
// reaches the caller as engine::JavaException; the calls that go through `instance` throw
// std::logic_error while no bridge component exists.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "java/Java.h"

namespace tessary {

class UnityAndroidBridge : public engine::Component
{
public:
    static inline const std::string CommonInterFaceClassName = "com.mervak.lib.CommonInterface";
    static inline const std::string PhotoHelperClassName = "com.mervak.lib.PhotoHelper";
    static inline const std::string CommonUtilsClassName = "com.mervak.lib.CommonUtils";
    // The background-download package's Java utility class and its completion interface.
    static inline const std::string BackgroundDownloadClassName = "bgdownload.DownloadUtil";
    static inline const std::string BackgroundDownloadCallbackName =
        "bgdownload.DownloadUtil$CompletionCallback";
    // The global script function that receives native messages.
    static inline std::string nativeMsgMethod = "OnGetNativeMessage";
    // The component whose creation handler ran last; cleared when that component is destroyed.
    static inline std::shared_ptr<UnityAndroidBridge> instance;

    // Made by the creation handler; null when the Java side has no such class.
    std::shared_ptr<engine::JavaClass> commonInterface;
    std::shared_ptr<engine::JavaClass> photoHelper;

    // "com.mervak.lib.CommonUtils$Callback": each "execute" runs the action on the main
    // thread; the action stays for later calls.
    class Callback : public engine::JavaProxy
    {
    public:
        explicit Callback(std::function<void()> action);
        void execute();

    private:
        std::shared_ptr<std::function<void()>> action;
    };

    // "com.mervak.lib.JCallback": "execute" logs "JCallback execute" on the calling thread,
    // then runs the action on the main thread once; an action that raised stays for the next.
    class JCallback : public engine::JavaProxy
    {
    public:
        explicit JCallback(std::function<void()> action);
        void execute();

    private:
        std::shared_ptr<std::function<void()>> action;
    };

    // The background-download completion interface: each "downloadCompleted" runs the action
    // on the main thread; the action stays.
    class DownloadCallback : public engine::JavaProxy
    {
    public:
        explicit DownloadCallback(std::function<void()> action);
        void downloadCompleted();

    private:
        std::shared_ptr<std::function<void()>> action;
    };

    // Creation handler: takes over `instance` and makes the two class handles.
    void Awake() override;
    void OnDestroy() override;

    // A message from the native side, handed unchanged to the script function named by
    // `nativeMsgMethod` (dropped while the scripts have not defined it).
    void OnNativeMessage(const std::string& message);

    // ---- the maker's Java library
    static bool IsPermissionGranted(const std::string& permissionName);
    static bool DemandPermissionGranted(const std::string& permissionName);
    static bool ShouldShowPermissionRationale(const std::string& permissionName);
    static bool DemandMutilPermissionGranted(const std::string& permissionNames);
    static void StartAudioRecord(const std::string& param);
    static bool StopAudioRecord();
    static bool IsRecording();
    static void HasAudioRecordPermission(const std::string& param);
    static std::string GetDeviceUuid();
    static std::string GetUrlQuery();
    // `camera_or_storage`: "camera" (source 1), "storage" (2); any other text counts as camera.
    static void GenerateCompressImage(int max_size, const std::string& camera_or_storage,
        const std::string& save_path, const std::string& tag);
    static int ScaleImage(const std::string& source_path, int width, int height,
        const std::string& targetPath);
    // A new Callback proxy of `action` per call.
    static void CallDelay(int delay, std::function<void()> action);
    static void CallTimerDelay(int delay, std::function<void()> action);
    static void SetBackgroundDownloadFinishCallback(std::function<void()> action);

    // ---- any Java class by name (class handles cached for the process)
    // Without a handle for the class the typed calls answer false, nothing, 0, "", 0 and 0.
    static bool HasAndroidJavaClass(const std::string& className);
    static bool CallStaticBool(const std::string& className, const std::string& method_name,
        const engine::JavaArgs& args);
    static void CallStaticVoid(const std::string& className, const std::string& method_name,
        const engine::JavaArgs& args);
    static int CallStaticInt(const std::string& className, const std::string& method_name,
        const engine::JavaArgs& args);
    static std::string CallStaticString(const std::string& className, const std::string& method_name,
        const engine::JavaArgs& args);
    static float CallStaticFloat(const std::string& className, const std::string& method_name,
        const engine::JavaArgs& args);
    static int64_t CallStaticLong(const std::string& className, const std::string& method_name,
        const engine::JavaArgs& args);

    // Pixels covered by the soft keyboard (and, with `includeInput`, its input line); 0 while
    // the player has no view or no soft-input dialog.
    static int GetKeyboardHeight(bool includeInput);

private:
    static engine::JavaClass& handle(std::shared_ptr<engine::JavaClass> UnityAndroidBridge::*member,
        const std::string& className);
    static std::shared_ptr<engine::JavaClass> getJavaClass(const std::string& className);
    template <class R>
    static R callStatic(const std::string& className, const std::string& method,
        const engine::JavaArgs& args);

    static inline std::map<std::string, std::shared_ptr<engine::JavaClass>> androidJavaClassDic;
    std::function<void(std::string)> luaNativeMessage;
};

} // namespace tessary
