// The engine's Java bridge against the in-process Java side: what a call carries, how
// signatures are matched, handles and their release, and proxies called back by Java.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Log.h"
#include "java/Java.h"
#include "java/JavaStandIn.h"

using namespace engine;
using Kind = JavaCall::Kind;

namespace {

class JavaBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Debug::SetStderrEnabled(false);
        java.Reset();
        baseline = java.LiveReferences();
    }
    void TearDown() override
    {
        java.Reset();
        Debug::SetStderrEnabled(true);
    }

    JavaStandIn& java = JavaStandIn::Get();
    size_t baseline = 0;
};

using Instance = std::shared_ptr<JavaInstance>;

class EchoProxy : public JavaProxy
{
public:
    EchoProxy() : JavaProxy("test.Echo")
    {
        Implement("echo", [this](const JavaArgs& args) {
            seen = args;
            thread = std::this_thread::get_id();
            return args.empty() ? JavaValue() : args.front();
        });
    }
    JavaArgs seen;
    std::thread::id thread;
};

} // namespace

TEST_F(JavaBridgeTest, StaticCallCarriesClassMethodTypedArgumentsAndAnswer)
{
    auto proxy = std::make_shared<EchoProxy>();
    java.DefineStatic("test.Util", "Mix", JavaType::String,
        [](const JavaCall& c) -> JavaSideValue { return "n=" + std::to_string(c.args.size()); });
    auto util = JavaClass::Find("test.Util");
    ASSERT_TRUE(util);
    auto obj = NewJavaObject("test.Util");
    std::string answer = util->CallStatic<std::string>("Mix", 7, int64_t(8), 1.5f, 2.5, true,
        "text", std::string("more"), nullptr, obj, proxy);
    EXPECT_EQ(answer, "n=10");

    auto calls = java.CallsTo(Kind::CallStatic, "test.Util", "Mix");
    ASSERT_EQ(calls.size(), 1u);
    const auto& a = calls[0].args;
    EXPECT_EQ(calls[0].returnType, JavaType::String);
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(std::get<int32_t>(a[0]), 7);
    EXPECT_EQ(std::get<int64_t>(a[1]), 8);
    EXPECT_EQ(std::get<float>(a[2]), 1.5f);
    EXPECT_EQ(std::get<double>(a[3]), 2.5);
    EXPECT_EQ(std::get<bool>(a[4]), true);
    EXPECT_EQ(std::get<std::string>(a[5]), "text");
    EXPECT_EQ(std::get<std::string>(a[6]), "more");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(a[7]));
    EXPECT_EQ(std::get<Instance>(a[8]), obj->instance()) << "a handle reaches Java as its object";
    auto peer = std::get<Instance>(a[9]);
    EXPECT_EQ(peer->proxy, proxy);
    EXPECT_EQ(peer->className, "test.Echo");
}

TEST_F(JavaBridgeTest, SignatureMismatchesAndMissingMembersRaiseJavaErrors)
{
    java.DefineStatic("test.Sig", "Twice", JavaType::Int,
        [](const JavaCall& c) -> JavaSideValue { return 2 * std::get<int32_t>(c.args[0]); },
        std::vector<JavaType>{JavaType::Int});
    java.SetStaticField("test.Sig", "NAME", std::string("sig"));
    auto cls = JavaClass::ForName("test.Sig");
    EXPECT_EQ(cls->CallStatic<int32_t>("Twice", 21), 42);

    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* javaClass;
    };
    const Case cases[] = {
        {"result type", [&] { cls->CallStatic<int64_t>("Twice", 21); }, "java.lang.NoSuchMethodError"},
        {"argument type", [&] { cls->CallStatic<int32_t>("Twice", int64_t(21)); },
            "java.lang.NoSuchMethodError"},
        {"argument count", [&] { cls->CallStatic<int32_t>("Twice"); }, "java.lang.NoSuchMethodError"},
        {"missing method", [&] { cls->CallStatic<void>("Thrice"); }, "java.lang.NoSuchMethodError"},
        {"static as instance", [&] { NewJavaObject("test.Sig")->Call<int32_t>("Twice", 1); },
            "java.lang.NoSuchMethodError"},
        {"missing field", [&] { cls->GetStatic<std::string>("OTHER"); }, "java.lang.NoSuchFieldError"},
        {"field type", [&] { cls->GetStatic<int32_t>("NAME"); }, "java.lang.NoSuchFieldError"},
        {"missing class", [&] { JavaClass::ForName("test.Nope"); }, "java.lang.ClassNotFoundException"},
        {"constructor of missing class", [&] { NewJavaObject("test.Nope"); },
            "java.lang.ClassNotFoundException"},
    };
    for (const auto& c : cases)
    {
        try
        {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        }
        catch (const JavaException& e)
        {
            EXPECT_EQ(e.javaClass(), c.javaClass) << c.what << ": " << e.what();
        }
    }
    EXPECT_EQ(JavaClass::Find("test.Nope"), nullptr);
    EXPECT_EQ(java.CallsTo(Kind::CallStatic, "test.Sig", "Twice").size(), 4u)
        << "failed calls reached Java too";

    java.Reset(); // the handle outlives its class
    EXPECT_THROW(cls->CallStatic<int32_t>("Twice", 1), JavaException);
}

TEST_F(JavaBridgeTest, HandlerExceptionsReachTheCallerAsJavaErrors)
{
    java.DefineStatic("test.Err", "Java", JavaType::Void,
        [](const JavaCall&) -> JavaSideValue { throw JavaException("java.io.IOException", "disk"); });
    java.DefineStatic("test.Err", "Cpp", JavaType::Void,
        [](const JavaCall&) -> JavaSideValue { throw std::runtime_error("boom"); });
    auto cls = JavaClass::ForName("test.Err");
    try
    {
        cls->CallStatic<void>("Java");
        FAIL();
    }
    catch (const JavaException& e)
    {
        EXPECT_EQ(e.javaClass(), "java.io.IOException");
        EXPECT_EQ(e.javaMessage(), "disk");
        EXPECT_STREQ(e.what(), "java.io.IOException: disk");
    }
    try
    {
        cls->CallStatic<void>("Cpp");
        FAIL();
    }
    catch (const JavaException& e)
    {
        EXPECT_EQ(e.javaClass(), "java.lang.RuntimeException");
        EXPECT_EQ(e.javaMessage(), "boom");
    }
}

TEST_F(JavaBridgeTest, FieldsInstanceCallsAndObjectResultsGoThroughHandles)
{
    auto app = java.NewInstance("test.App");
    java.SetField(app, "name", std::string("game"));
    java.SetField(app, "version", int32_t(3));
    java.SetField(app, "missing", std::monostate{});
    java.SetStaticField("test.App", "current", app);
    java.DefineMethod("test.App", "scaled", JavaType::Double,
        [](const JavaCall& c) -> JavaSideValue { return 0.5 * std::get<double>(c.args[0]); });

    {
        auto cls = JavaClass::ForName("test.App");
        auto current = cls->GetStatic<JavaObjectPtr>("current");
        ASSERT_TRUE(current);
        EXPECT_EQ(current->javaClassName(), "test.App");
        EXPECT_EQ(current->Get<std::string>("name"), "game");
        EXPECT_EQ(current->Get<int32_t>("version"), 3);
        EXPECT_EQ(current->Get<JavaObjectPtr>("missing"), nullptr) << "a null field is no handle";
        EXPECT_EQ(current->Call<double>("scaled", 3.0), 1.5);
        auto call = java.CallsTo(Kind::Call, "test.App", "scaled").at(0);
        EXPECT_EQ(call.target, app);
        EXPECT_EQ(java.LiveReferences(), baseline + 2); // the class and the object
    }
    EXPECT_EQ(java.LiveReferences(), baseline) << "dead handles release their references";
}

TEST_F(JavaBridgeTest, DisposeReleasesAtOnceAndLaterUseIsAnError)
{
    java.DefineClass("test.Box");
    auto box = NewJavaObject("test.Box");
    EXPECT_EQ(java.LiveReferences(), baseline + 1);
    box->Dispose();
    EXPECT_EQ(java.LiveReferences(), baseline);
    box->Dispose();
    EXPECT_EQ(java.LiveReferences(), baseline) << "disposing twice releases once";
    EXPECT_TRUE(box->disposed());
    EXPECT_THROW(box->Call<void>("anything"), std::logic_error);
    EXPECT_THROW(box->javaClassName(), std::logic_error);
}

TEST_F(JavaBridgeTest, JavaCallsProxiesOnItsOwnThreadAndKeepsThemWhileItHoldsThem)
{
    LogCapture log;
    std::weak_ptr<EchoProxy> weak;
    java.DefineStatic("test.Reg", "Register", JavaType::Void, {}, std::vector<JavaType>{JavaType::Object});
    {
        auto proxy = std::make_shared<EchoProxy>();
        weak = proxy;
        auto reg = JavaClass::ForName("test.Reg");
        reg->CallStatic<void>("Register", proxy);
        reg->CallStatic<void>("Register", proxy);
    }
    auto calls = java.CallsTo(Kind::CallStatic, "test.Reg", "Register");
    ASSERT_EQ(calls.size(), 2u);
    auto peer = std::get<Instance>(calls[0].args[0]);
    EXPECT_EQ(std::get<Instance>(calls[1].args[0]), peer) << "one Java object per proxy";
    ASSERT_FALSE(weak.expired()) << "Java's records hold the proxy";

    // On the calling thread, with arguments converted both ways.
    auto answer = java.InvokeProxy(peer, "echo", {int32_t(5), std::string("x")});
    EXPECT_EQ(std::get<int32_t>(answer), 5);
    EXPECT_EQ(std::get<std::string>(weak.lock()->seen.at(1)), "x");
    try
    {
        java.InvokeProxy(peer, "unknown");
        FAIL();
    }
    catch (const JavaException& e)
    {
        EXPECT_EQ(e.javaClass(), "java.lang.AbstractMethodError");
    }

    // On the Java thread: returns at once; an error there is logged.
    java.InvokeProxyOnJavaThread(peer, "echo", {true});
    java.InvokeProxyOnJavaThread(peer, "unknown");
    java.WaitForJavaThread();
    EXPECT_NE(weak.lock()->thread, std::this_thread::get_id());
    EXPECT_EQ(weak.lock()->thread, java.javaThreadId());
    EXPECT_TRUE(log.contains("java.lang.AbstractMethodError: test.Echo.unknown"));

    peer.reset();
    calls.clear();
    java.ClearCalls();
    EXPECT_TRUE(weak.expired()) << "the proxy dies when Java lets it go";
}
