#pragma once
// A small canvas world for the UI tests: an engine with a 1000 x 800 screen, an overlay
// canvas and an event system, and helpers that add rectangles and graphics.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "ui/CanvasRenderer.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"

namespace uitest {

struct CanvasWorld
{
    engine::Engine engine{[] {
        engine::EngineConfig c;
        c.screenWidth = 1000;
        c.screenHeight = 800;
        return c;
    }()};
    std::shared_ptr<engine::GameObject> canvasObject = engine::GameObject::Create("Canvas");
    std::shared_ptr<engine::Canvas> canvas = canvasObject->AddComponent<engine::Canvas>();
    std::shared_ptr<engine::EventSystem> events =
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();

    CanvasWorld() { engine::Debug::SetStderrEnabled(false); }
    ~CanvasWorld() { engine::Debug::SetStderrEnabled(true); }

    engine::LayoutRect* Root() const { return static_cast<engine::LayoutRect*>(canvasObject->transform()); }

    // A rectangle of `size` centred at `pos` (anchors and pivot in the middle of the parent).
    std::shared_ptr<engine::GameObject> Rect(const std::string& name, engine::Vector2 pos,
        engine::Vector2 size, engine::Transform* parent = nullptr)
    {
        auto go = engine::GameObject::Create(name);
        go->AddComponent<engine::LayoutRect>();
        go->transform()->SetParent(parent ? parent : Root(), false);
        auto* r = static_cast<engine::LayoutRect*>(go->transform());
        r->set_anchoredPosition(pos);
        r->set_sizeDelta(size);
        return go;
    }

    std::shared_ptr<engine::Image> Img(const std::string& name, engine::Vector2 pos, engine::Vector2 size,
        engine::Transform* parent = nullptr)
    {
        return Rect(name, pos, size, parent)->AddComponent<engine::Image>();
    }
};

inline engine::LayoutRect* RectOf(const std::shared_ptr<engine::GameObject>& go)
{
    return static_cast<engine::LayoutRect*>(go->transform());
}

} // namespace uitest
