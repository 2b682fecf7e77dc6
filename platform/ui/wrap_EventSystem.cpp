// The pointer event system for the scripts: Engine.EventSystem (injected pointers, raycasts)
// and Engine.PointerEvent (the per-pointer record, owned by the event system).
#include "lua/Lua.h"
#include "render/Camera.h"
#include "ui/EventSystem.h"
#include "ui/Graphic.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"

// Lets scripts feed pointer input into the event system and read back what it recorded. Down, move
// and up calls drive the state, and GetPointerEvent gives access to the record, whose members are
// bound for reading only. Object references in the record pass through a shared getter that hides
// objects no longer alive.
LUA_BINDINGS(EventSystem)
{
    using namespace engine;
    // The three pointer calls have 0 as the default for their last argument, so a script with a
    // single pointer can leave it out. Raycast takes x and y as separate numbers and passes on
    // just the object of the result.
    lua::Class<EventSystem, Component>(L, "Engine.EventSystem")
        .StaticProperty("current", &EventSystem::current)
        .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Method("PointerDown", &EventSystem::PointerDown, lua::Defaults(0))
        .Method("PointerMove", &EventSystem::PointerMove, lua::Defaults(0))
        .Method("PointerUp", &EventSystem::PointerUp, lua::Defaults(0))
        // The topmost object under a screen point, or nil.
        .Method("Raycast",
            [](const EventSystem& es, float x, float y) { return es.Raycast({x, y}).gameObject; })
        .Method("GetPointerEvent", &EventSystem::GetPointerEvent);

    // Builds a getter for whichever GameObject member it is given, so the five properties below
    // share one liveness rule.
    auto object = [](GameObject* PointerEvent::*field) {
        // The member pointer is captured by value because the parameter is gone by the time the
        // getter runs.
        return [field](const PointerEvent& e) -> GameObject* {
            GameObject* go = e.*field;
            // A dead object reads the same as an empty field, so scripts need a single nil check.
            return go && go->IsAlive() ? go : nullptr;
        };
    };
    lua::Class<PointerEvent>(L, "Engine.PointerEvent")
        .ReadOnlyField("pointerId", &PointerEvent::pointerId)
        .ReadOnlyField("position", &PointerEvent::position)
        .ReadOnlyField("delta", &PointerEvent::delta)
        .ReadOnlyField("pressPosition", &PointerEvent::pressPosition)
        .ReadOnlyField("dragging", &PointerEvent::dragging)
        .ReadOnlyField("eligibleForClick", &PointerEvent::eligibleForClick)
        .ReadOnlyField("clickCount", &PointerEvent::clickCount)
        .Property("pointerEnter", object(&PointerEvent::pointerEnter))
        .Property("pointerPress", object(&PointerEvent::pointerPress))
        .Property("rawPointerPress", object(&PointerEvent::rawPointerPress))
        .Property("pointerDrag", object(&PointerEvent::pointerDrag))
        .Property("pointerCurrentRaycast", object(&PointerEvent::pointerCurrentRaycast))
        .Property("pressEventCamera", [](const PointerEvent& e) { return e.pressEventCamera; })
        .Property("enterEventCamera", [](const PointerEvent& e) { return e.enterEventCamera; });
}
