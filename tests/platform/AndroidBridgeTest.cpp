// The Android bridge's calls as the Java side receives them, its proxies, and the keyboard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "BridgeFixture.h"
#include "Framework/Platform/UnityAndroidBridge.h"
#include "engine/MainThread.h"
#include "engine/Screen.h"
#include "java/JavaPlayer.h"

using namespace tessary;
using engine::JavaCall;
using engine::JavaSideArgs;
using engine::JavaSideValue;
using engine::JavaType;
using Instance = std::shared_ptr<engine::JavaInstance>;

namespace {

const std::string kCommon = "com.mervak.lib.CommonInterface";
const std::string kPhoto = "com.mervak.lib.PhotoHelper";
const std::string kUtils = "com.mervak.lib.CommonUtils";

class AndroidBridgeTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // The classes are defined before the bridge is added because the bridge looks them up when
        // it is set up and keeps the handles. A bridge made without them fails on its later calls.
        java.DefineClass(kCommon);
        java.DefineClass(kPhoto);
        bridge = host->AddComponent<UnityAndroidBridge>();
    }

    // Returns the static calls recorded so far for one method, in call order, so tests can index
    // them by call.
    std::vector<JavaCall> StaticCalls(const std::string& cls, const std::string& method)
    {
        return java.CallsTo(JavaCall::Kind::CallStatic, cls, method);
    }

    // The proxy objects that Java received as argument `index` of `cls.method`.
    std::vector<Instance> ProxiesPassedTo(const std::string& cls, const std::string& method, size_t index)
    {
        std::vector<Instance> out;
        for (auto& c : StaticCalls(cls, method))
            out.push_back(std::get<Instance>(c.args.at(index)));
        return out;
    }

    std::shared_ptr<UnityAndroidBridge> bridge;
};

// An action whose runs are counted, each checked to happen on the main thread.
struct Runs
{
    int count = 0;
    int offMain = 0;
    // The returned action points back at this object, so the counter must stay in place and
    // outlive whatever proxy holds the action. A run on the wrong thread is counted rather than
    // thrown, since proxies swallow errors from actions.
    std::function<void()> action()
    {
        return [this] {
            ++count;
            if (!engine::MainThread::IsMainThread())
                ++offMain;
        };
    }
};

} // namespace

TEST_F(AndroidBridgeTest, MakerLibraryCallsCarryTheirClassMethodAndArguments)
{
    using B = UnityAndroidBridge;
    // Wraps a void operation so that it yields monostate, the same value the table uses for "no
    // result". One comparison then serves void and returning operations alike.
    auto none = [](auto f) {
        return [f]() -> JavaSideValue {
            f();
            return std::monostate{};
        };
    };
    // One row per operation: what the fake Java method is declared as and answers, how the bridge
    // is called, and what must reach Java and come back. The answer and the result are separate
    // because the bridge may drop what Java returns.
    struct Case
    {
        const char* op;
        std::string cls;
        const char* method;
        JavaType returns;
        std::vector<JavaType> params;
        JavaSideValue answer;
        std::function<JavaSideValue()> invoke;
        JavaSideArgs args;
        JavaSideValue result; // what the bridge returns (none for void operations)
    };
    const auto S = JavaType::String;
    const auto I = JavaType::Int;
    // Several Java names differ from the bridge's own, such as GetExtLoginInfo behind GetUrlQuery.
    // GenerateCompressImage also reorders its arguments: (1024, "storage", "/save/a.jpg",
    // "avatar") arrives as ("avatar", 2, 1024, "/save/a.jpg"). Only the exact text "storage" gives
    // 2; "camera" and the capitalised "Storage" both give 1.
    const std::vector<Case> cases = {
        {"IsPermissionGranted", kCommon, "IsPermissionGranted", JavaType::Boolean, {S}, true,
            [] { return B::IsPermissionGranted("android.permission.CAMERA"); },
            {std::string("android.permission.CAMERA")}, true},
        {"DemandPermissionGranted", kCommon, "DemandPermissionGranted", JavaType::Boolean, {S}, false,
            [] { return B::DemandPermissionGranted("p.MIC"); }, {std::string("p.MIC")}, false},
        {"ShouldShowPermissionRationale", kCommon, "ShouldShowPermissionRationale", JavaType::Boolean,
            {S}, true, [] { return B::ShouldShowPermissionRationale("p.X"); }, {std::string("p.X")},
            true},
        {"DemandMutilPermissionGranted", kCommon, "DemandMutilPermissionGranted", JavaType::Boolean,
            {S}, true, [] { return B::DemandMutilPermissionGranted("p.A|p.B"); },
            {std::string("p.A|p.B")}, true},
        {"StartAudioRecord", kCommon, "AudioRecordStartRecord", I, {S}, int32_t(7),
            none([] { B::StartAudioRecord("voice"); }), {std::string("voice")}, std::monostate{}},
        {"StopAudioRecord", kCommon, "AudioRecordStopRecord", JavaType::Boolean, {}, true,
            [] { return B::StopAudioRecord(); }, {}, true},
        {"IsRecording", kCommon, "AudioRecordIsRecording", JavaType::Boolean, {}, true,
            [] { return B::IsRecording(); }, {}, true},
        {"HasAudioRecordPermission", kCommon, "AudioRecordHasPermission", JavaType::Void, {S},
            std::monostate{}, none([] { B::HasAudioRecordPermission("ask"); }), {std::string("ask")},
            std::monostate{}},
        {"GetDeviceUuid", kCommon, "GetDeviceUuid", S, {}, std::string("uuid-42"),
            [] { return B::GetDeviceUuid(); }, {}, std::string("uuid-42")},
        {"GetUrlQuery", kCommon, "GetExtLoginInfo", S, {}, std::string("a=1&b=2"),
            [] { return B::GetUrlQuery(); }, {}, std::string("a=1&b=2")},
        {"GenerateCompressImage storage", kPhoto, "GenerateCompressImage", JavaType::Void, {S, I, I, S},
            std::monostate{},
            none([] { B::GenerateCompressImage(1024, "storage", "/save/a.jpg", "avatar"); }),
            {std::string("avatar"), int32_t(2), int32_t(1024), std::string("/save/a.jpg")},
            std::monostate{}},
        {"GenerateCompressImage camera", kPhoto, "GenerateCompressImage", JavaType::Void, {S, I, I, S},
            std::monostate{}, none([] { B::GenerateCompressImage(256, "camera", "/s", "t"); }),
            {std::string("t"), int32_t(1), int32_t(256), std::string("/s")}, std::monostate{}},
        {"GenerateCompressImage other text", kPhoto, "GenerateCompressImage", JavaType::Void,
            {S, I, I, S}, std::monostate{}, none([] { B::GenerateCompressImage(8, "Storage", "", ""); }),
            {std::string(""), int32_t(1), int32_t(8), std::string("")}, std::monostate{}},
        {"ScaleImage", kPhoto, "ScaleImageFromPath", I, {S, I, I, S}, int32_t(3),
            [] { return B::ScaleImage("/in.png", 64, 32, "/out.png"); },
            {std::string("/in.png"), int32_t(64), int32_t(32), std::string("/out.png")}, int32_t(3)},
    };
    for (const auto& c : cases)
    {
        // Drops the class lookups from setup and the calls of the row before, so that the count of
        // one below covers this operation alone.
        java.ClearCalls();
        java.DefineStatic(c.cls, c.method, c.returns,
            [answer = c.answer](const JavaCall&) { return answer; }, c.params);
        JavaSideValue result;
        // An exception fails only its own row, and the loop goes on to the others.
        try
        {
            result = c.invoke();
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << c.op << ": " << e.what();
            continue;
        }
        EXPECT_EQ(result, c.result) << c.op;
        auto calls = StaticCalls(c.cls, c.method);
        // Stops the test here if the count is wrong, because the next check reads the first
        // element.
        ASSERT_EQ(calls.size(), 1u) << c.op;
        EXPECT_EQ(calls[0].args, c.args) << c.op;
        EXPECT_EQ(java.Calls().size(), 1u) << c.op << ": one Java call, through the kept handle";
    }
}

TEST_F(AndroidBridgeTest, CallsThroughTheInstanceFailWithoutABridgeOrItsClass)
{
    // The fake method throws, and the exception must come out of the bridge unchanged rather than
    // be turned into a default value.
    java.DefineStatic(kCommon, "GetDeviceUuid", JavaType::String,
        [](const JavaCall&) -> JavaSideValue {
            throw engine::JavaException("java.lang.SecurityException", "no");
        });
    EXPECT_THROW(UnityAndroidBridge::GetDeviceUuid(), engine::JavaException) << "Java errors pass";

    // A second bridge takes over; destroying the first leaves it in place.
    auto second = engine::GameObject::Create("Second")->AddComponent<UnityAndroidBridge>();
    EXPECT_EQ(UnityAndroidBridge::instance, second);
    engine::Object::Destroy(bridge);
    engine->Step();
    EXPECT_EQ(UnityAndroidBridge::instance, second);
    engine::Object::Destroy(second);
    // The step lets the destruction take effect before the instance is checked.
    engine->Step();
    EXPECT_EQ(UnityAndroidBridge::instance, nullptr);
    // With no instance the failure is a logic_error, not a JavaException, which tells a missing
    // bridge apart from an error on the Java side.
    EXPECT_THROW(UnityAndroidBridge::IsRecording(), std::logic_error);
    EXPECT_THROW(UnityAndroidBridge::ScaleImage("a", 1, 1, "b"), std::logic_error);

    // A bridge made while the Java side lacks the maker's classes.
    java.Reset();
    host->AddComponent<UnityAndroidBridge>();
    try
    {
        UnityAndroidBridge::IsRecording();
        FAIL();
    }
    catch (const engine::JavaException& e)
    {
        EXPECT_EQ(e.javaClass(), "java.lang.ClassNotFoundException");
        // The Java message carries the name of the class that was not found, which shows which of
        // the lookups failed.
        EXPECT_EQ(e.javaMessage(), kCommon);
    }
}

TEST_F(AndroidBridgeTest, GenericStaticCallsCacheTheClassAndPassTheirArgumentsInOrder)
{
    // The class cache lives for the process: fresh names keep repeated runs apart.
    static int run = 0;
    const std::string suffix = std::to_string(++run);
    const std::string cls = "test.generic.Present" + suffix;
    java.DefineStatic(cls, "Bool", JavaType::Boolean, [](const JavaCall&) { return JavaSideValue(true); });
    java.DefineStatic(cls, "Void", JavaType::Void);
    java.DefineStatic(cls, "Int", JavaType::Int, [](const JavaCall&) { return JavaSideValue(int32_t(-5)); });
    java.DefineStatic(cls, "String", JavaType::String,
        [](const JavaCall&) { return JavaSideValue(std::string("s")); });
    java.DefineStatic(cls, "Float", JavaType::Float, [](const JavaCall&) { return JavaSideValue(0.25f); });
    // 1 << 40 does not fit in 32 bits, so a long cut down to an int on its way back would show.
    java.DefineStatic(cls, "Long", JavaType::Long,
        [](const JavaCall&) { return JavaSideValue(int64_t(1) << 40); });

    using B = UnityAndroidBridge;
    auto handle = std::make_shared<engine::JavaObject>(java.NewInstance("test.generic.Thing"));
    auto proxy = std::make_shared<UnityAndroidBridge::Callback>([] {});
    // One argument of each kind: string, int, double, boolean, Java object and proxy. Their order
    // is checked on the receiving side.
    engine::JavaArgs args = {std::string("t"), int32_t(1), 2.5, true, handle, proxy};
    EXPECT_TRUE(B::HasAndroidJavaClass(cls));
    EXPECT_TRUE(B::CallStaticBool(cls, "Bool", args));
    B::CallStaticVoid(cls, "Void", {});
    EXPECT_EQ(B::CallStaticInt(cls, "Int", {}), -5);
    EXPECT_EQ(B::CallStaticString(cls, "String", {}), "s");
    EXPECT_EQ(B::CallStaticFloat(cls, "Float", {}), 0.25f);
    EXPECT_EQ(B::CallStaticLong(cls, "Long", {}), int64_t(1) << 40);
    // The presence check and the six typed calls together cause a single lookup.
    EXPECT_EQ(java.CallsTo(JavaCall::Kind::FindClass, cls).size(), 1u) << "the class is asked for once";
    auto sent = StaticCalls(cls, "Bool").at(0).args;
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0], JavaSideValue(std::string("t")));
    EXPECT_EQ(sent[1], JavaSideValue(int32_t(1)));
    EXPECT_EQ(sent[2], JavaSideValue(2.5));
    EXPECT_EQ(sent[3], JavaSideValue(true));
    // Java receives the object behind the handle, not the wrapper, and for a proxy it receives an
    // instance that refers to the very same proxy object.
    EXPECT_EQ(std::get<Instance>(sent[4]), handle->instance());
    EXPECT_EQ(std::get<Instance>(sent[5])->proxy, proxy);
    // The method exists but returns a boolean. The return type is part of the signature, so asking
    // for an int fails with a Java error; the defaults below are only for a missing class.
    EXPECT_THROW(B::CallStaticInt(cls, "Bool", {}), engine::JavaException) << "wrong signature";

    // Without the class: defaults, and the class is asked for again next time.
    const std::string missing = "test.generic.Missing" + suffix;
    EXPECT_FALSE(B::HasAndroidJavaClass(missing));
    EXPECT_FALSE(B::CallStaticBool(missing, "Bool", args));
    B::CallStaticVoid(missing, "Void", {});
    EXPECT_EQ(B::CallStaticInt(missing, "Int", {}), 0);
    EXPECT_EQ(B::CallStaticString(missing, "String", {}), "");
    EXPECT_EQ(B::CallStaticFloat(missing, "Float", {}), 0.0f);
    EXPECT_EQ(B::CallStaticLong(missing, "Long", {}), 0);
    // One lookup from HasAndroidJavaClass and one from each of the six typed calls make seven, so
    // a failed lookup is not remembered.
    EXPECT_EQ(java.CallsTo(JavaCall::Kind::FindClass, missing).size(), 7u);
    EXPECT_TRUE(java.CallsTo(JavaCall::Kind::CallStatic, missing, "Bool").empty());
    // Once the class exists the next check finds it, which a cached failure would prevent.
    java.DefineClass(missing);
    EXPECT_TRUE(B::HasAndroidJavaClass(missing));
}

TEST_F(AndroidBridgeTest, DelayCallbacksRunTheScriptActionOnTheMainThreadAtTheNextFrame)
{
    // Java calls each callback back from its own thread as soon as it gets it.
    for (const char* method : {"Delay", "TimerDelay"})
        java.DefineStatic(kUtils, method, JavaType::Void,
            [this](const JavaCall& c) {
                // Argument 0 is the delay and argument 1 the proxy. The fake ignores the delay and
                // calls back at once from the Java thread, so the test need not wait in real time.
                java.InvokeProxyOnJavaThread(std::get<Instance>(c.args[1]), "execute");
                return JavaSideValue();
            },
            std::vector<JavaType>{JavaType::Int, JavaType::Object});
    RunLua("runs = 0\nfunction onDelay() runs = runs + 1 end");
    // The Lua function is held as a plain C++ action. It runs inside the Lua state, so it must run
    // on the main thread and not on the thread Java calls from.
    auto action = lua->Get<std::function<void()>>("onDelay");

    UnityAndroidBridge::CallDelay(250, action);
    UnityAndroidBridge::CallDelay(250, action);
    UnityAndroidBridge::CallTimerDelay(9, action);
    // Waits until the Java thread has delivered the three callbacks. Only then does a count of
    // zero prove that they were queued and not merely late.
    java.WaitForJavaThread();
    EXPECT_EQ(lua->Get<int>("runs"), 0) << "nothing runs off the main thread";

    // The step runs the queued actions: two from Delay and one from TimerDelay.
    engine->Step();
    EXPECT_EQ(lua->Get<int>("runs"), 3);
    auto delays = StaticCalls(kUtils, "Delay");
    ASSERT_EQ(delays.size(), 2u);
    EXPECT_EQ(delays[0].args[0], JavaSideValue(int32_t(250)));
    EXPECT_EQ(StaticCalls(kUtils, "TimerDelay").at(0).args[0], JavaSideValue(int32_t(9)));
    auto proxies = ProxiesPassedTo(kUtils, "Delay", 1);
    EXPECT_NE(proxies[0], proxies[1]) << "a new proxy per call";
    for (auto& p : proxies)
        EXPECT_EQ(p->proxy->javaInterface(), "com.mervak.lib.CommonUtils$Callback");

    // Calls the first proxy a second time, after its action has already run.
    java.InvokeProxyOnJavaThread(proxies[0], "execute");
    java.WaitForJavaThread();
    engine->Step();
    EXPECT_EQ(lua->Get<int>("runs"), 4) << "a Callback keeps its action";
}

TEST_F(AndroidBridgeTest, ProxyActionsRunPerTheirKindAndErrorsAreSwallowedSilently)
{
    engine::LogCapture log;
    // Hold does nothing with its arguments; the recorded call is what keeps the proxies alive,
    // standing for Java code that holds on to them.
    java.DefineStatic("test.holder.Hold", "Hold", JavaType::Void);
    java.DefineStatic(UnityAndroidBridge::BackgroundDownloadClassName, "SetCompetionCallback",
        JavaType::Void, {}, std::vector<JavaType>{JavaType::Object});

    Runs callbackRuns, jcallbackRuns, downloadRuns;
    int failingJCallback = 0;
    auto callback = std::make_shared<UnityAndroidBridge::Callback>(callbackRuns.action());
    auto jcallback = std::make_shared<UnityAndroidBridge::JCallback>(jcallbackRuns.action());
    // Throws on its first run only. Round one fails and keeps the action, round two succeeds and
    // uses it up, and round three finds nothing to run, so the counter ends at 2.
    auto flaky = std::make_shared<UnityAndroidBridge::JCallback>([&] {
        if (++failingJCallback == 1)
            throw std::runtime_error("first run fails");
    });
    auto throwing = std::make_shared<UnityAndroidBridge::Callback>([] { throw std::runtime_error("x"); });
    UnityAndroidBridge::CallStaticVoid("test.holder.Hold", "Hold", {callback, jcallback, flaky, throwing});
    UnityAndroidBridge::SetBackgroundDownloadFinishCallback(downloadRuns.action());
    // With the test's own pointers gone, the proxies live only through the references on the Java
    // side, and they must still work when called.
    callback.reset();
    jcallback.reset();
    flaky.reset();
    throwing.reset();

    auto held = StaticCalls("test.holder.Hold", "Hold").at(0).args;
    auto download =
        ProxiesPassedTo(UnityAndroidBridge::BackgroundDownloadClassName, "SetCompetionCallback", 0);
    ASSERT_EQ(download.size(), 1u);
    EXPECT_EQ(download[0]->proxy->javaInterface(), UnityAndroidBridge::BackgroundDownloadCallbackName);
    // Each round calls the proxies from the Java thread, waits for that thread, then steps so the
    // queued actions run before the next round. Without the step in between, a JCallback could be
    // called again before its first run had used up the action.
    for (int round = 0; round < 3; ++round)
    {
        for (auto& h : held)
            java.InvokeProxyOnJavaThread(std::get<Instance>(h), "execute");
        // The Java method passes a boolean, but the action takes no arguments and just runs.
        java.InvokeProxyOnJavaThread(download[0], "downloadCompleted", {true});
        java.WaitForJavaThread();
        engine->Step();
    }
    EXPECT_EQ(callbackRuns.count, 3);
    EXPECT_EQ(jcallbackRuns.count, 1) << "a JCallback runs once";
    EXPECT_EQ(failingJCallback, 2) << "a JCallback whose action raised keeps it";
    EXPECT_EQ(downloadRuns.count, 3);
    EXPECT_EQ(callbackRuns.offMain + jcallbackRuns.offMain + downloadRuns.offMain, 0);

    // Two JCallbacks called in three rounds give six lines, so the line is written even for calls
    // that no longer have an action to run.
    size_t executeLines = 0;
    for (auto& l : log.lines())
        if (l.message == "JCallback execute" && l.type == engine::LogType::Log)
            ++executeLines;
    EXPECT_EQ(executeLines, 6u) << "each Java call of a JCallback logs";
    EXPECT_EQ(log.count(engine::LogType::Error) + log.count(engine::LogType::Exception)
            + log.count(engine::LogType::Warning),
        0u)
        << "errors of actions are swallowed without a word";
}

TEST_F(AndroidBridgeTest, ActionsAreReleasedOnTheMainThreadWhenJavaDropsTheProxy)
{
    // Records the thread on which it is destroyed. Held by an action, it shows where that action
    // was released.
    struct Probe
    {
        explicit Probe(std::thread::id* where) : releasedOn(where) {}
        ~Probe() { *releasedOn = std::this_thread::get_id(); }
        std::thread::id* releasedOn;
    };
    std::thread::id releasedOn;
    java.DefineStatic(kUtils, "Delay", JavaType::Void);
    {
        // The inner scope drops the test's own pointer, leaving the copy captured by the action as
        // the only owner.
        auto probe = std::make_shared<Probe>(&releasedOn);
        UnityAndroidBridge::CallDelay(1, [probe] {});
    }
    // Java lets go of the proxy on its own thread without having called it.
    java.RunOnJavaThread([this] { java.ClearCalls(); });
    java.WaitForJavaThread();
    // A default thread id belongs to no thread, so this equality means the probe's destructor has
    // not run yet.
    EXPECT_EQ(releasedOn, std::thread::id()) << "still waiting for the main thread";
    engine->Step();
    // The release waits for a frame on the main thread, because an action may own things, such as
    // script functions, that must not be destroyed on another thread.
    EXPECT_EQ(releasedOn, mainThread);
}

TEST_F(AndroidBridgeTest, KeyboardHeightMeasuresThePlayerViewAndReleasesItsHandles)
{
    engine::Screen::SetSize(1080, 2400);
    struct Case
    {
        const char* what;
        engine::JavaPlayerSetup setup;
        bool includeInput;
        int expected;
    };
    // Builds a player with the soft input open and a visible area from 100 to 1600, which is 1500
    // high. The screen is 2400 high, so 900 remains covered.
    auto open = [](int inputHeight, bool decor = true) {
        engine::JavaPlayerSetup s;
        s.softInputOpen = true;
        s.inputHeight = inputHeight;
        s.hasDecorView = decor;
        s.visibleTop = 100;
        s.visibleBottom = 1600;
        return s;
    };
    engine::JavaPlayerSetup noView = open(50);
    noView.hasView = false;
    // The height is the screen height less the visible height, plus the input's own height when
    // that is asked for and a decor view exists. An input of 120 gives 1020 instead of 900;
    // without a decor view it stays 900. Closed input or no player view gives 0.
    const Case cases[] = {
        {"closed soft input", engine::JavaPlayerSetup{}, false, 0},
        {"closed soft input, with input", engine::JavaPlayerSetup{}, true, 0},
        {"no player view", noView, true, 0},
        {"open", open(120), false, 2400 - 1500},
        {"open, with input", open(120), true, 2400 + 120 - 1500},
        {"open, with input, no decor view", open(120, false), true, 2400 - 1500},
    };
    for (const auto& c : cases)
    {
        // Starts each case from an empty Java side, so neither the setup nor the recorded calls of
        // the case before can affect it.
        java.Reset();
        engine::SetUpJavaPlayer(java, c.setup);
        // Taken after the setup, so the comparison sees only handles created by the measurement
        // itself.
        size_t baseline = java.LiveReferences();
        EXPECT_EQ(UnityAndroidBridge::GetKeyboardHeight(c.includeInput), c.expected) << c.what;
        EXPECT_EQ(java.LiveReferences(), baseline) << c.what << ": every handle released";
        // A result of zero must come from an early exit, before the rectangle for the visible area
        // is created.
        if (!c.expected)
            EXPECT_TRUE(java.CallsTo(JavaCall::Kind::New, engine::JavaPlayerNames::kRectClass).empty())
                << c.what;
    }

    // Java errors on the way pass to the caller, after the handles are released.
    java.Reset();
    // Taken before any player exists. Both failing calls below must return to this count, and so
    // the setup between them must hold no references of its own.
    size_t baseline = java.LiveReferences();
    EXPECT_THROW(UnityAndroidBridge::GetKeyboardHeight(false), engine::JavaException) << "no player";
    engine::SetUpJavaPlayer(java, open(0));
    // Replaces the rectangle's height method after the setup, so the error strikes late, when the
    // bridge already holds several handles that must be released during unwinding.
    java.DefineMethod(engine::JavaPlayerNames::kRectClass, "height", JavaType::Int,
        [](const JavaCall&) -> JavaSideValue {
            throw engine::JavaException("java.lang.IllegalStateException", "gone");
        });
    EXPECT_THROW(UnityAndroidBridge::GetKeyboardHeight(true), engine::JavaException);
    EXPECT_EQ(java.LiveReferences(), baseline);
}
