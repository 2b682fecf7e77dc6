#pragma once
// A running engine, a fresh Java side, and a Lua state that the bridges take as the Lua host's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "Framework/Platform/MainThreadHandOver.h"
#include "Framework/Platform/NativeMessage.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "java/JavaStandIn.h"
#include "lua/Lua.h"

class BridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Debug::SetStderrEnabled(false);
        java.Reset();
        tessary::NativeBridgeLua::getLuaEnv = [this] { return lua.get(); };
        engine = std::make_unique<engine::Engine>(config());
        host = engine::GameObject::Create("NativeBridge");
    }

    void TearDown() override
    {
        java.Reset(); // stops the Java thread before the engine goes
        EXPECT_EQ(tessary::MainThreadHandOver::Pending(), 0u) << "work left for a later test";
        host.reset();
        engine.reset();
        tessary::NativeBridgeLua::getLuaEnv = nullptr;
        engine::Debug::SetStderrEnabled(true);
    }

    virtual engine::EngineConfig config() { return {}; }

    void RunLua(const std::string& code)
    {
        try
        {
            lua->Run(code, "test");
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << e.what();
        }
    }

    engine::JavaStandIn& java = engine::JavaStandIn::Get();
    std::unique_ptr<lua::State> lua = std::make_unique<lua::State>();
    std::unique_ptr<engine::Engine> engine;
    std::shared_ptr<engine::GameObject> host;
    const std::thread::id mainThread = std::this_thread::get_id();
};
