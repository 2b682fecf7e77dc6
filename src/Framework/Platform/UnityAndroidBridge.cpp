/*
 * Links the scripts with Java in both directions. Outgoing calls take one of two routes: the
 * maker's two classes through handles that the current `instance` made in Awake, or a class found
 * by name through a map shared by the process. A missing class throws on the first route, while
 * the generic calls on the second answer a default value. Incoming calls arrive at proxies on a
 * Java thread, which post their shared action to the main thread instead of running it in place.
 * Native messages bypass the proxies and go from the component to its cached script function.
 */
#include "Framework/Platform/UnityAndroidBridge.h"

#include <stdexcept>

#include "Framework/Platform/MainThreadHandOver.h"
#include "Framework/Platform/NativeMessage.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "java/JavaPlayer.h"

namespace tessary {

using engine::JavaArgs;
using engine::JavaClass;
using engine::JavaException;
using engine::JavaObjectPtr;
using engine::JavaValue;

namespace {

using Action = std::shared_ptr<std::function<void()>>;

// The action is shared with the work handed to the main thread, and released there.
Action ShareAction(std::function<void()> action)
{
    return MainThreadHandOver::MakeShared(std::move(action));
}

} // namespace

// ---- proxies

UnityAndroidBridge::Callback::Callback(std::function<void()> action)
    : JavaProxy("com.mervak.lib.CommonUtils$Callback"), action(ShareAction(std::move(action)))
{
    // The handler captures a bare `this`, so it must not outlive the proxy. Java gets an empty
    // value back at once, before the action has run.
    Implement("execute", [this](const JavaArgs&) {
        execute();
        return JavaValue();
    });
}

void UnityAndroidBridge::Callback::execute()
{
    // The posted work copies the shared pointer and does not touch `this`, so the proxy may be
    // gone by the time it runs.
    MainThreadHandOver::Post([action = action] {
        if (!*action)
            return;
        try
        {
            (*action)();
        }
        catch (...)
        {
            // the scripts' errors stay with the scripts
        }
    });
}

UnityAndroidBridge::JCallback::JCallback(std::function<void()> action)
    : JavaProxy("com.mervak.lib.JCallback"), action(ShareAction(std::move(action)))
{
    Implement("execute", [this](const JavaArgs&) {
        execute();
        return JavaValue();
    });
}

void UnityAndroidBridge::JCallback::execute()
{
    engine::Debug::Log("JCallback execute");
    // Whether the action is still held is decided on the main thread, where it is dropped.
    MainThreadHandOver::Post([action = action] {
        // Two calls may be queued before the main thread gets to either. The first runs the action
        // and empties it, and the second then stops here. Testing before the post would let both
        // through.
        if (!*action)
            return;
        // The action is cleared after it returns, so an exception skips the clearing. If the first
        // of two queued calls throws, the second runs the action again.
        try
        {
            (*action)();
            *action = nullptr;
        }
        catch (...)
        {
            // kept for the next call
        }
    });
}

UnityAndroidBridge::DownloadCallback::DownloadCallback(std::function<void()> action)
    : JavaProxy(BackgroundDownloadCallbackName), action(ShareAction(std::move(action)))
{
    Implement("downloadCompleted", [this](const JavaArgs&) {
        downloadCompleted();
        return JavaValue();
    });
}

void UnityAndroidBridge::DownloadCallback::downloadCompleted()
{
    // Same hand-over as Callback::execute, with a separate proxy class because Java expects
    // another interface and another method name here.
    MainThreadHandOver::Post([action = action] {
        if (!*action)
            return;
        try
        {
            (*action)();
        }
        catch (...)
        {
        }
    });
}

// ---- component

void UnityAndroidBridge::Awake()
{
    // A strong reference: the component object stays in memory until OnDestroy lets it go or a
    // later bridge replaces it.
    instance = std::static_pointer_cast<UnityAndroidBridge>(shared_from_this());
    // A class that is not found leaves a null handle and no error here. The error comes from
    // handle() when a call first needs the class.
    commonInterface = JavaClass::Find(CommonInterFaceClassName);
    photoHelper = JavaClass::Find(PhotoHelperClassName);
}

void UnityAndroidBridge::OnDestroy()
{
    // If bridge A wakes and then bridge B, `instance` is B. Destroying A must leave it alone, or
    // the static calls would throw although B still exists.
    if (instance.get() == this) // a later bridge may have taken over
        instance.reset();
}

void UnityAndroidBridge::OnNativeMessage(const std::string& message)
{
    DeliverNativeMessage(luaNativeMessage, nativeMsgMethod, message);
}

// ---- the maker's library

JavaClass& UnityAndroidBridge::handle(std::shared_ptr<JavaClass> UnityAndroidBridge::*member,
    const std::string& className)
{
    // The member pointer lets one pair of checks serve both handles. No bridge is a misuse by the
    // caller and gives logic_error; a null handle is a missing Java class and gives JavaException,
    // with `className` used for the message alone.
    if (!instance)
        throw std::logic_error("UnityAndroidBridge: no bridge component has been created");
    auto& h = (*instance).*member;
    if (!h)
        throw JavaException("java.lang.ClassNotFoundException", className);
    return *h;
}

// Each macro pairs a handle with the class name reported when it is null. The name must be the one
// Awake looked up for that handle, or the error would name the wrong class.
#define COMMON_INTERFACE() handle(&UnityAndroidBridge::commonInterface, CommonInterFaceClassName)
#define PHOTO_HELPER() handle(&UnityAndroidBridge::photoHelper, PhotoHelperClassName)

bool UnityAndroidBridge::IsPermissionGranted(const std::string& permissionName)
{
    return COMMON_INTERFACE().CallStatic<bool>("IsPermissionGranted", permissionName);
}

bool UnityAndroidBridge::DemandPermissionGranted(const std::string& permissionName)
{
    return COMMON_INTERFACE().CallStatic<bool>("DemandPermissionGranted", permissionName);
}

bool UnityAndroidBridge::ShouldShowPermissionRationale(const std::string& permissionName)
{
    return COMMON_INTERFACE().CallStatic<bool>("ShouldShowPermissionRationale", permissionName);
}

bool UnityAndroidBridge::DemandMutilPermissionGranted(const std::string& permissionNames)
{
    return COMMON_INTERFACE().CallStatic<bool>("DemandMutilPermissionGranted", permissionNames);
}

void UnityAndroidBridge::StartAudioRecord(const std::string& param)
{
    // The Java method is called as one that returns an int, and the result is dropped. The
    // template argument describes the Java side, so it does not follow this method's void.
    COMMON_INTERFACE().CallStatic<int32_t>("AudioRecordStartRecord", param);
}

bool UnityAndroidBridge::StopAudioRecord()
{
    return COMMON_INTERFACE().CallStatic<bool>("AudioRecordStopRecord");
}

bool UnityAndroidBridge::IsRecording()
{
    return COMMON_INTERFACE().CallStatic<bool>("AudioRecordIsRecording");
}

void UnityAndroidBridge::HasAudioRecordPermission(const std::string& param)
{
    COMMON_INTERFACE().CallStatic<void>("AudioRecordHasPermission", param);
}

std::string UnityAndroidBridge::GetDeviceUuid()
{
    return COMMON_INTERFACE().CallStatic<std::string>("GetDeviceUuid");
}

std::string UnityAndroidBridge::GetUrlQuery()
{
    // The Java method goes by a different name than this one, so a search for GetUrlQuery will not
    // lead to it.
    return COMMON_INTERFACE().CallStatic<std::string>("GetExtLoginInfo");
}

void UnityAndroidBridge::GenerateCompressImage(int max_size, const std::string& camera_or_storage,
    const std::string& save_path, const std::string& tag)
{
    // The comparison is exact: "storage" gives 2, while "camera", "Storage" and an empty text give
    // 1.
    int32_t source = camera_or_storage == "storage" ? 2 : 1;
    // The Java order differs from the parameters above: `tag` moves from last to first, and
    // `max_size` from first to third.
    PHOTO_HELPER().CallStatic<void>("GenerateCompressImage", tag, source, int32_t(max_size), save_path);
}

int UnityAndroidBridge::ScaleImage(const std::string& source_path, int width, int height,
    const std::string& targetPath)
{
    return PHOTO_HELPER().CallStatic<int32_t>("ScaleImageFromPath", source_path, int32_t(width),
        int32_t(height), targetPath);
}

#undef COMMON_INTERFACE
#undef PHOTO_HELPER

void UnityAndroidBridge::CallDelay(int delay, std::function<void()> action)
{
    // Goes through the class map and not through handle(), so it works before a bridge component
    // exists. Unlike the generic calls it throws on a missing class, since otherwise the action
    // would be lost without a sign.
    auto cls = getJavaClass(CommonUtilsClassName);
    if (!cls)
        throw JavaException("java.lang.ClassNotFoundException", CommonUtilsClassName);
    cls->CallStatic<void>("Delay", int32_t(delay), std::make_shared<Callback>(std::move(action)));
}

void UnityAndroidBridge::CallTimerDelay(int delay, std::function<void()> action)
{
    auto cls = getJavaClass(CommonUtilsClassName);
    if (!cls)
        throw JavaException("java.lang.ClassNotFoundException", CommonUtilsClassName);
    // Differs from CallDelay in the Java method alone; `delay` is passed on unconverted in both.
    cls->CallStatic<void>("TimerDelay", int32_t(delay), std::make_shared<Callback>(std::move(action)));
}

void UnityAndroidBridge::SetBackgroundDownloadFinishCallback(std::function<void()> action)
{
    auto cls = getJavaClass(BackgroundDownloadClassName);
    if (!cls)
        throw JavaException("java.lang.ClassNotFoundException", BackgroundDownloadClassName);
    // Takes a DownloadCallback and not a Callback: the proxy has to implement the interface of the
    // download package. No reference to it is kept on this side.
    cls->CallStatic<void>("SetCompetionCallback", std::make_shared<DownloadCallback>(std::move(action)));
}

// ---- any class by name

std::shared_ptr<JavaClass> UnityAndroidBridge::getJavaClass(const std::string& className)
{
    // The map has no lock, so callers must stay on one thread.
    auto it = androidJavaClassDic.find(className);
    if (it != androidJavaClassDic.end() && it->second)
        return it->second;
    auto cls = JavaClass::Find(className);
    // Only found classes are stored. A miss is looked up again at the next call, so a failed
    // lookup never becomes permanent.
    if (cls)
        androidJavaClassDic[className] = cls;
    return cls;
}

bool UnityAndroidBridge::HasAndroidJavaClass(const std::string& className)
{
    return getJavaClass(className) != nullptr;
}

// Shared body of the typed calls. `R` decides three things: the Java return type asked for, the
// conversion of the result, and the answer without a class (false, 0 or an empty string). That
// default covers the missing class alone; a missing method or a Java exception still throws.
template <class R>
R UnityAndroidBridge::callStatic(const std::string& className, const std::string& method,
    const JavaArgs& args)
{
    auto cls = getJavaClass(className);
    if (!cls)
        return R{};
    return engine::detail::FromJava<R>(
        cls->CallStaticWith(method, engine::detail::JavaResult<R>::type, args));
}

bool UnityAndroidBridge::CallStaticBool(const std::string& className, const std::string& method_name,
    const JavaArgs& args)
{
    return callStatic<bool>(className, method_name, args);
}

void UnityAndroidBridge::CallStaticVoid(const std::string& className, const std::string& method_name,
    const JavaArgs& args)
{
    // Written out because callStatic has no R{} to return for void. Without the class the call
    // does nothing.
    if (auto cls = getJavaClass(className))
        cls->CallStaticWith(method_name, engine::JavaType::Void, args);
}

int UnityAndroidBridge::CallStaticInt(const std::string& className, const std::string& method_name,
    const JavaArgs& args)
{
    return callStatic<int32_t>(className, method_name, args);
}

std::string UnityAndroidBridge::CallStaticString(const std::string& className,
    const std::string& method_name, const JavaArgs& args)
{
    return callStatic<std::string>(className, method_name, args);
}

float UnityAndroidBridge::CallStaticFloat(const std::string& className, const std::string& method_name,
    const JavaArgs& args)
{
    return callStatic<float>(className, method_name, args);
}

int64_t UnityAndroidBridge::CallStaticLong(const std::string& className, const std::string& method_name,
    const JavaArgs& args)
{
    return callStatic<int64_t>(className, method_name, args);
}

// ---- soft keyboard

int UnityAndroidBridge::GetKeyboardHeight(bool includeInput)
{
    using N = engine::JavaPlayerNames;
    // Every handle below is released when the call ends, also when a Java error leaves it.
    auto playerClass = JavaClass::ForName(N::kActivityClass);
    auto activity = playerClass->GetStatic<JavaObjectPtr>(N::kCurrentActivityField);
    // A missing activity or player is an error and throws, whereas a missing view or dialog below
    // is an ordinary state and yields 0.
    if (!activity)
        throw JavaException("java.lang.NullPointerException", "no current activity");
    auto player = activity->Get<JavaObjectPtr>(N::kPlayerField);
    if (!player)
        throw JavaException("java.lang.NullPointerException", "the activity has no player");
    auto view = player->Call<JavaObjectPtr>("getView");
    auto dialog = player->Get<JavaObjectPtr>(N::kSoftInputDialogField);
    if (!view || !dialog)
        return 0;

    int inputHeight = 0;
    if (includeInput)
    {
        // The dialog must have a window, but its decor view may be absent, in which case the input
        // line counts as 0 high.
        auto window = dialog->Call<JavaObjectPtr>("getWindow");
        if (!window)
            throw JavaException("java.lang.NullPointerException", "the soft-input dialog has no window");
        if (auto decor = window->Call<JavaObjectPtr>("getDecorView"))
            inputHeight = decor->Call<int32_t>("getHeight");
    }

    int visibleHeight = 0;
    {
        // The Java method returns nothing and writes its answer into the Rect passed in, so the
        // object is made first and its height read afterwards.
        auto rect = engine::NewJavaObject(N::kRectClass);
        view->Call<void>("getWindowVisibleDisplayFrame", rect);
        visibleHeight = rect->Call<int32_t>("height");
    }
    // With a screen 1920 high, a visible frame of 1200 and an input line of 120, the result is
    // 1920 + 120 - 1200 = 840; without `includeInput` it is 720.
    return engine::Screen::height() + inputHeight - visibleHeight;
}

} // namespace tessary
