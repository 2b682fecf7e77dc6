/*
 * Gives a test its own small world: constructing Rig starts the engine at a chosen screen size,
 * registers the effect shader when asked to, then puts a canvas in the scene. Snapshot() adds
 * images under that canvas, and Ledger() reads the resource counts that tests compare after
 * stepping the engine. The updater looks its shader up when it is first enabled, so the
 * constructor registers it ahead of any capture.
 */
#pragma once
// An engine with a two-pass effect shader and a screen canvas, for the snapshot tests.
#include <memory>
#include <string>
#include <vector>

#include "Snapshot/UIEffectSnapshot.h"
#include "Snapshot/UIEffectSnapshotUpdater.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "render/CommandBuffer.h"
#include "render/Material.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"
#include "ui/Canvas.h"
#include "ui/CanvasRenderer.h"
#include "ui/LayoutRect.h"

namespace snapshot_test {

using namespace engine;
using tessary::UIEffectSnapshot;
using tessary::UIEffectSnapshotUpdater;
using Request = tessary::UIEffectSnapshotRequest;
using Rate = Request::DownSamplingRate;

inline EngineConfig Config(int w, int h)
{
    EngineConfig c;
    c.screenWidth = w;
    c.screenHeight = h;
    return c;
}

struct Rig
{
    // Declared first, so it is built before the shader and the canvas and outlives the pointers to
    // them; both are made while this engine is running.
    Engine engine;
    std::shared_ptr<Shader> shader;
    std::shared_ptr<Canvas> canvas;

    explicit Rig(int w = 64, int h = 128, std::vector<ShaderPass> passes = {{}, {}}, bool withShader = true)
        : engine(Config(w, h))
    {
        if (withShader)
            shader = Shader::Register("Hidden/UIEffectSnapshot", {}, std::move(passes));
        auto go = GameObject::Create("Canvas");
        go->AddComponent<LayoutRect>();
        canvas = go->AddComponent<Canvas>();
    }

    // A snapshot image under the canvas, built inactive so settings apply before OnEnable.
    std::shared_ptr<UIEffectSnapshot> Snapshot(bool captureOnEnable = false, bool once = false, bool global = false)
    {
        auto go = GameObject::Create("Snapshot");
        go->SetActive(false);
        go->AddComponent<LayoutRect>();
        go->transform()->SetParent(canvas->gameObject()->transform(), false);
        auto s = go->AddComponent<UIEffectSnapshot>();
        s->set_captureOnEnable(captureOnEnable);
        s->set_captureOnce(once);
        s->set_globalMode(global);
        go->SetActive(true);
        return s;
    }

    // Returned by value, so a ledger taken before a Step has to be fetched again after it.
    RenderLedger Ledger() const { return RenderWorld::Current().Ledger(); }
};

} // namespace snapshot_test
