// The bridges as the scripts reach them through Native.*.
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "Framework/Platform/UnityAndroidBridge.h"
#include "Framework/Platform/UnityIOSBridge.h"

using namespace tessary;
using engine::JavaCall;
using engine::JavaSideValue;
using engine::JavaType;
using Instance = std::shared_ptr<engine::JavaInstance>;

namespace {
class BridgeBindingTest : public BridgeTest
{
protected:
    void TearDown() override
    {
        UnityIOSBridge::finishCallback = nullptr;
        BridgeTest::TearDown();
    }
};
} // namespace

TEST_F(BridgeBindingTest, ScriptsCallJavaWithArgumentArraysAndProxiesOfTheirFunctions)
{
    java.DefineStatic("test.lua.Api", "Take", JavaType::Int,
        [](const JavaCall& c) { return JavaSideValue(int32_t(c.args.size())); });
    java.DefineStatic("test.lua.Api", "Hold", JavaType::Void);
    host->AddComponent<UnityAndroidBridge>();
    RunLua(R"(
        local B = Native.UnityAndroidBridge
        runs = 0
        count = B.CallStaticInt("test.lua.Api", "Take", {"s", 7, 2.5, true, 5000000000})
        B.CallStaticVoid("test.lua.Api", "Hold", {B.JCallback(function() runs = runs + 1 end)})
        missing = B.CallStaticString("test.lua.Nope", "X", {})
        hasInstance = B.instance ~= nil
    )");
    EXPECT_EQ(lua->Get<int>("count"), 5);
    EXPECT_EQ(lua->Get<std::string>("missing"), "");
    EXPECT_TRUE(lua->Get<bool>("hasInstance"));
    auto take = java.CallsTo(JavaCall::Kind::CallStatic, "test.lua.Api", "Take").at(0).args;
    EXPECT_EQ(take, (engine::JavaSideArgs{std::string("s"), int32_t(7), 2.5, true, int64_t(5000000000)}));

    auto hold = java.CallsTo(JavaCall::Kind::CallStatic, "test.lua.Api", "Hold").at(0);
    auto proxy = std::get<Instance>(hold.args.at(0));
    EXPECT_EQ(proxy->proxy->javaInterface(), "com.mervak.lib.JCallback");
    java.InvokeProxyOnJavaThread(proxy, "execute");
    java.WaitForJavaThread();
    EXPECT_EQ(lua->Get<int>("runs"), 0);
    engine->Step();
    EXPECT_EQ(lua->Get<int>("runs"), 1);
}

TEST_F(BridgeBindingTest, ScriptsSetTheDownloadFinishCallbackAndReceiveMessages)
{
    auto bridge = host->AddComponent<UnityIOSBridge>();
    RunLua(R"(
        results = {}
        Native.UnityIOSBridge.finishCallback = function(ok) results[#results + 1] = ok end
        function OnGetNativeMessage(m) message = m end
    )");
    std::thread([] { UnityIOSBridge::OnIOSBackgroundDownloadFinish(1); }).join();
    engine->Step();
    bridge->OnNativeMessage("hi");
    EXPECT_EQ(lua->Get<std::vector<bool>>("results"), std::vector<bool>{true});
    EXPECT_EQ(lua->Get<std::string>("message"), "hi");
}
