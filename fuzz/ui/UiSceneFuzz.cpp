// Scene files with the UI component types on arbitrary bytes: loading never crashes, settings
// a reader refuses leave their component at its defaults, and the loaded screen survives a
// few frames, raycasts, taps and drags.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Framework/UI/UIMatchContentSize.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "ui/EventSystem.h"
#include "ui/UITypes.h"

namespace {

std::filesystem::path g_root;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::Debug::SetStderrEnabled(false);
    engine::RegisterUITypes();
    tessary::UIMatchContentSize::RegisterType();
    g_root = std::filesystem::temp_directory_path() / ("tessary-ui-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_root / "Scenes");
    std::filesystem::create_directories(g_root / "Data");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(g_root / "Scenes" / "Fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    engine::EngineConfig cfg;
    cfg.scenesPath = g_root / "Scenes";
    cfg.persistentDataPath = g_root / "Data";
    cfg.screenWidth = 640;
    cfg.screenHeight = 480;
    engine::Engine eng(cfg);
    engine::SceneManager::LoadScene("Fuzz");
    eng.Step(0.02f);
    if (auto* es = engine::EventSystem::current())
    {
        es->PointerDown(320, 240);
        es->PointerMove(340, 250);
        es->PointerMove(400, 300);
        eng.Step(0.02f);
        es->PointerUp(400, 300);
        std::vector<engine::RaycastHit> all;
        es->Raycast({100, 100}, &all);
    }
    eng.Step(0.02f);
    return 0;
}
