// Native messages reach the script function "OnGetNativeMessage" through either bridge.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "BridgeFixture.h"
#include "Framework/Platform/NativeBridge.h"
#include "Framework/Platform/UnityAndroidBridge.h"
#include "Framework/Platform/UnityIOSBridge.h"

using namespace tessary;

namespace {

struct Kind
{
    const char* name;
    std::function<std::shared_ptr<engine::Component>(engine::GameObject&)> add;
    std::function<void(engine::Component&, const std::string&)> send;
};

// Test listings print the parameter by its name (not as a dump of its bytes).
void PrintTo(const Kind& kind, std::ostream* out)
{
    *out << kind.name;
}

template <class Bridge>
Kind KindOf(const char* name)
{
    return {name, [](engine::GameObject& go) { return go.AddComponent<Bridge>(); },
        [](engine::Component& c, const std::string& m) { static_cast<Bridge&>(c).OnNativeMessage(m); }};
}

class NativeMessageTest : public BridgeTest, public ::testing::WithParamInterface<Kind>
{
protected:
    std::vector<std::string> Received()
    {
        return lua->Get<std::vector<std::string>>("received");
    }
    const char* kRecorder = "received = received or {}\n"
                            "function OnGetNativeMessage(m) received[#received + 1] = m end";
};

} // namespace

TEST_P(NativeMessageTest, DroppedWhileTheFunctionIsMissingThenDeliveredUnchanged)
{
    auto bridge = GetParam().add(*host);
    GetParam().send(*bridge, "before the entry script");
    RunLua("received = {}");
    GetParam().send(*bridge, "still before");
    RunLua(kRecorder);

    const std::vector<std::string> messages = {
        "",
        "{\"cmd\":\"login\",\"ok\":true}",
        std::string("nul\0inside", 10),
        "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xe4\xbd\xa0\xe5\xa5\xbd",
        "  spaces and\nlines\t",
        std::string(100000, 'x'),
    };
    for (const auto& m : messages)
        GetParam().send(*bridge, m);
    EXPECT_EQ(Received(), messages);
}

TEST_P(NativeMessageTest, TheFunctionIsLookedUpOncePerComponent)
{
    RunLua("log = {}\n"
           "function OnGetNativeMessage(m) log[#log + 1] = 'first:' .. m end");
    auto bridge = GetParam().add(*host);
    GetParam().send(*bridge, "a");
    RunLua("function OnGetNativeMessage(m) log[#log + 1] = 'second:' .. m end");
    GetParam().send(*bridge, "b");
    auto other = GetParam().add(*engine::GameObject::Create("Other"));
    GetParam().send(*other, "c");
    EXPECT_EQ(lua->Get<std::vector<std::string>>("log"),
        (std::vector<std::string>{"first:a", "first:b", "second:c"}));
}

TEST_P(NativeMessageTest, NoLuaHostYetDropsTheMessage)
{
    RunLua(kRecorder);
    auto bridge = GetParam().add(*host);
    NativeBridgeLua::getLuaEnv = nullptr;
    GetParam().send(*bridge, "unset");
    NativeBridgeLua::getLuaEnv = [] { return nullptr; };
    GetParam().send(*bridge, "null");
    NativeBridgeLua::getLuaEnv = [this] { return lua.get(); };
    GetParam().send(*bridge, "ready");
    EXPECT_EQ(Received(), std::vector<std::string>{"ready"});
}

TEST_P(NativeMessageTest, SendNativeMessageReachesEveryAliveBridge)
{
    RunLua(kRecorder);
    GetParam().add(*host);
    auto second = engine::GameObject::Create("Second");
    GetParam().add(*second);
    engine::Object::Destroy(second);
    engine->Step();
    EXPECT_EQ(SendNativeMessage("m"), 1u);
    EXPECT_EQ(Received(), std::vector<std::string>{"m"});
}

INSTANTIATE_TEST_SUITE_P(Bridges, NativeMessageTest,
    ::testing::Values(KindOf<UnityAndroidBridge>("Android"), KindOf<UnityIOSBridge>("IOS")),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BridgeTest, TheBridgeFollowsThePlatform)
{
    struct Case
    {
        const char* platform;
        bool android;
        bool ios;
    };
    for (auto c : {Case{"Android", true, false}, Case{"IPhonePlayer", false, true},
             Case{"LinuxPlayer", false, false}})
    {
        auto go = engine::GameObject::Create(c.platform);
        auto added = AddNativeBridge(*go, c.platform);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<UnityAndroidBridge>(added)), c.android) << c.platform;
        EXPECT_EQ(bool(std::dynamic_pointer_cast<UnityIOSBridge>(added)), c.ios) << c.platform;
        EXPECT_EQ(go->GetComponents<UnityAndroidBridge>().size() + go->GetComponents<UnityIOSBridge>().size(),
            added ? 1u : 0u)
            << c.platform;
    }
}

namespace {
class IPhoneEngineTest : public BridgeTest
{
    engine::EngineConfig config() override
    {
        engine::EngineConfig c;
        c.platform = "IPhonePlayer";
        return c;
    }
};
} // namespace

TEST_F(IPhoneEngineTest, TheBridgeFollowsTheEnginesPlatform)
{
    EXPECT_TRUE(std::dynamic_pointer_cast<UnityIOSBridge>(AddNativeBridge(*host)));
}
