// Runs each check module under tests/scripted/checks/ in a fresh engine and Lua state with
// every script face opened, as the game's scripts see the framework.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Framework/Extension/CSharpExtention.h"
#include "Framework/Extension/UnityIOExtension.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "lua/Lua.h"
#include "web/TestHttpServer.h"
#include "websocket/EchoServer.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(TESSARY_SOURCE_DIR) / "tests/scripted";

class ChecksHost : public engine::Component
{
};

std::vector<std::string> CheckModules()
{
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(kRoot / "checks"))
        if (e.path().extension() == ".lua")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScriptedChecks : public ::testing::TestWithParam<std::string>
{
};

TEST_P(ScriptedChecks, Pass)
{
    fs::path tmp = fs::temp_directory_path() / ("tessary-checks-" + GetParam() + "-" +
                                                std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "persistent");
    fs::create_directories(tmp / "streaming");
    fs::create_directories(tmp / "work");
    // The cache paths and bundle tables name the folders of the engine that first used them:
    // each module's engine starts them over.
    tessary::UnityIOExtension::ResetClassState();
    tessary::detail::ResetDesSettings();

    // A local server for the checks that download; they find it in ctx.http (absent when the
    // modules run inside a game package). Started before the engine, so it outlives the
    // engine's requests.
    using web_test::Mode;
    using web_test::Resource;
    web_test::TestHttpServer http;
    const std::string body = web_test::TestHttpServer::Generated(0, 200000);
    http.Serve("/file.bin", Resource::Of(Mode::Range, body));
    http.Serve("/whole.bin", Resource::Of(Mode::IgnoreRange, body));
    Resource cut = Resource::Of(Mode::CloseEarly, body).Limit(70000);
    cut.delayMs = 100;
    http.Serve("/cut.bin", cut);
    http.Serve("/slow.bin", Resource::Of(Mode::Drip, body).Drip(1000, 50));
    // A WebSocket echo server for the checks that send; ctx.ws = { url = ... }.
    websocket_test::EchoServer echo;

    engine::EngineConfig config;
    config.persistentDataPath = tmp / "persistent";
    config.streamingAssetsPath = tmp / "streaming";
    config.dataPath = tmp / "data";
    config.resourcesPath = kRoot / "data/Resources";
    engine::Engine eng(config);
    {
        lua::State state;
        state.AddLoader([](std::string& name) -> std::optional<std::string> {
            std::string rel = name;
            std::replace(rel.begin(), rel.end(), '.', '/');
            std::ifstream in(kRoot / (rel + ".lua"), std::ios::binary);
            if (!in)
                return std::nullopt;
            std::ostringstream bytes;
            bytes << in.rdbuf();
            return bytes.str();
        });
        auto go = engine::GameObject::Create("Checks");
        std::shared_ptr<engine::Component> host = go->AddComponent<ChecksHost>();
        state.Set("host", host);
        state.Set("checkTmp", (tmp / "work").string());
        state.Set("checkData", (kRoot / "data").string());
        lua::Table server = state.NewTable();
        server.set("url", http.Url(""));
        server.set("body", body);
        state.Set("checkHttp", server);
        lua::Table ws = state.NewTable();
        ws.set("url", echo.Url("/"));
        state.Set("checkWs", ws);
        state.Run("run = require('runner').start(host, { 'checks." + GetParam() +
                      "' }, { tmp = checkTmp, data = checkData, http = checkHttp, ws = checkWs })",
                  "checks");
        auto table = state.Get<lua::Table>("run");
        for (int frame = 0; frame < 20000; ++frame) // about 20 s with the pause below
        {
            if (table.get<int>("done") == table.get<int>("total"))
                break;
            eng.Step(1.0f / 30.0f);
            // Past the first frames, let threads (workers, the network) move between frames.
            if (frame >= 100)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GT(table.get<int>("total"), 0);
        EXPECT_EQ(table.get<int>("done"), table.get<int>("total")) << "checks did not finish";
        EXPECT_EQ(table.get<int>("failed"), 0) << "see the FAIL lines above";
    }
    fs::remove_all(tmp);
}

INSTANTIATE_TEST_SUITE_P(Modules, ScriptedChecks, ::testing::ValuesIn(CheckModules()),
                         [](const auto& info) { return info.param; });

} // namespace
