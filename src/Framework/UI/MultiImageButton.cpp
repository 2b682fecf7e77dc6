/*
 * Fades a list of graphics along with a button's state, and registers this button and the pointer
 * widgets used beside it. Scene settings only collect objects in targetTintObjects; Awake turns
 * them into graphics, and DoStateTransition fades whatever targetTintGraphics holds at that
 * moment. A clone copies the lists, then RemapReferences passes its graphics through the copy map.
 */
#include "Framework/UI/MultiImageButton.h"

#include <stdexcept>

#include "Framework/UI/PolygonButton.h"
#include "Framework/UI/UINestedScrollRect.h"
#include "Framework/UI/UIPointerListener.h"
#include "engine/ClassRegistry.h"
#include "engine/Instantiate.h"
#include "ui/UITypes.h"

namespace tessary {

void MultiImageButton::Awake()
{
    Button::Awake();
    for (auto& w : targetTintObjects)
        if (auto go = w.lock(); go && go->IsAlive())
            if (auto g = go->GetComponent<engine::Graphic>())
                targetTintGraphics.push_back(std::move(g));
    // Emptied once converted, so a clone of a button that has woken does not add the same graphics
    // a second time in its own Awake.
    targetTintObjects.clear();
}

void MultiImageButton::RemapReferences(const engine::CopyMap& map)
{
    Button::RemapReferences(map);
    for (auto& g : targetTintGraphics)
        g = map(g);
}

void MultiImageButton::DoStateTransition(engine::SelectionState state, bool instant)
{
    const engine::ColorBlock& b = colors();
    engine::Color c{1, 1, 1, 1};
    switch (state)
    {
    case engine::SelectionState::Normal: c = b.normalColor; break;
    case engine::SelectionState::Highlighted: c = b.highlightedColor; break;
    case engine::SelectionState::Pressed: c = b.pressedColor; break;
    case engine::SelectionState::Selected: c = b.selectedColor; break;
    case engine::SelectionState::Disabled: c = b.disabledColor; break;
    }
    const float duration = instant ? 0.0f : b.fadeDuration;
    // Walks a copy of the list, so a change to targetTintGraphics during a fade call cannot
    // invalidate the loop.
    for (auto& g : std::vector(targetTintGraphics))
        if (g && g->IsAlive() && g->gameObject())
            g->CrossFadeColor(c, duration, true, true);
}

namespace {

using Json = nlohmann::ordered_json;

// A null reader registers a type that ignores its settings. The reader is a plain function
// pointer, so the lambdas passed in must not capture anything.
template <class T>
void Register(const char* name, void (*read)(T&, const Json&, const engine::SceneRefResolver&))
{
    engine::ComponentType type;
    type.name = name;
    type.create = [] { return std::make_shared<T>(); };
    type.applySettings = [read](engine::Component& c, const Json& s, const engine::SceneRefResolver& resolve) {
        if (s.is_object() && read)
            read(static_cast<T&>(c), s, resolve);
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace

void MultiImageButton::RegisterPointerWidgetTypes()
{
    UIPointerListener::RegisterType();
    Register<UINestedScrollRect>("UINestedScrollRect", nullptr);
    Register<PolygonButton>("PolygonButton", nullptr);
    Register<NoDrawImage>("NoDrawImage", [](NoDrawImage& n, const Json& s, const engine::SceneRefResolver&) {
        engine::uisettings::ReadGraphicSettings(n, s);
        bool on = true;
        if (engine::uisettings::Boolean(s, "NoDraw", on))
            n.set_NoDraw(on);
    });
    Register<MultiImageButton>("MultiImageButton",
        [](MultiImageButton& b, const Json& s, const engine::SceneRefResolver& resolve) {
            engine::uisettings::ReadSelectableSettings(b, s, resolve);
            auto it = s.find("targetTintGraphics");
            if (it == s.end())
                return;
            if (!it->is_array())
                throw std::invalid_argument("setting \"targetTintGraphics\": an array is expected");
            // A null entry is kept as an empty weak pointer, which Awake later skips, while
            // entries that resolve keep their authored order.
            for (auto& ref : *it)
                b.targetTintObjects.push_back(ref.is_null() ? nullptr : resolve(ref));
        });
}

} // namespace tessary
