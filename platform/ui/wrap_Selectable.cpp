// Widgets for the scripts: Engine.Selectable (with ColorBlock and SelectionState), Button,
// Toggle, ScrollView (with MovementType) and their listener lists Engine.UIEvent,
// UIEventBool and UIEventVector2 (AddListener / RemoveListener by function / Invoke).
#include "lua/Lua.h"
#include "ui/Graphic.h"
#include "ui/LayoutRect.h"
#include "ui/Selectable.h"

namespace {

// Gives Lua access to the widgets by wiring their members and setters to Lua classes, and keeps no
// state of its own. One template binds the listener lists for three signatures: no argument, a
// bool and a Vector2. These are bound first, then the enums and ColorBlock, and then the widgets
// whose properties use them. Button and Toggle name Selectable as their base, while ScrollView
// builds on Component.
template <class... A>
void BindEvent(lua_State* L, const char* path)
{
    using E = engine::UIEvent<A...>;
    lua::Class<E>(L, path)
        .Method("AddListener", [](E& e, std::function<void(A...)> fn) {
            // An empty std::function throws std::bad_function_call when it is called, so it is
            // turned away here, while the script that passed it is still running.
            if (!fn)
                throw std::invalid_argument("a listener function is needed");
            e.AddListener(std::move(fn));
        })
        .Method("RemoveListener",
            [](E& e, const std::function<void(A...)>& fn) {
                // Two std::function objects cannot be compared with ==, so lua::SameCallable
                // decides whether a stored listener matches the given one. The result of
                // RemoveFirst goes back to the script.
                return e.RemoveFirst([&](const std::function<void(A...)>& l) { return lua::SameCallable(l, fn); });
            })
        .Method("RemoveAllListeners", &E::RemoveAllListeners)
        .Method("Invoke", &E::Invoke)
        .Property("listenerCount", [](const E& e) { return int(e.listenerCount()); });
}

} // namespace

LUA_BINDINGS(Selectable)
{
    using namespace engine;
    // Each signature is a different C++ type and therefore needs a Lua class path of its own.
    BindEvent<>(L, "Engine.UIEvent");
    BindEvent<bool>(L, "Engine.UIEventBool");
    BindEvent<Vector2>(L, "Engine.UIEventVector2");

    lua::Enum<SelectionState>(L, "Engine.SelectionState",
        {{"Normal", SelectionState::Normal}, {"Highlighted", SelectionState::Highlighted},
            {"Pressed", SelectionState::Pressed}, {"Selected", SelectionState::Selected},
            {"Disabled", SelectionState::Disabled}});
    lua::Enum<MovementType>(L, "Engine.MovementType",
        {{"Unrestricted", MovementType::Unrestricted}, {"Elastic", MovementType::Elastic},
            {"Clamped", MovementType::Clamped}});

    // A script can build one, fill its fields and assign it to the colors property of a
    // Selectable. The getter of colors returns by value, so changing a field of what it returns
    // has no effect on the widget until the block is assigned back.
    lua::Class<ColorBlock>(L, "Engine.ColorBlock")
        .Constructor<>()
        .Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);

    lua::Class<Selectable, Component>(L, "Engine.Selectable")
        .Property("interactable", &Selectable::interactable, &Selectable::set_interactable)
        .Method("IsInteractable", &Selectable::IsInteractable)
        .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::set_targetGraphic)
        .Property("colors", [](const Selectable& s) { return s.colors(); }, &Selectable::set_colors)
        .Property("currentSelectionState", &Selectable::currentSelectionState)
        // A script function(state, instant) replaces the colour transition; nil restores it.
        .Property("stateTransition", [](const Selectable& s) { return s.stateTransitionOverride; },
            [](Selectable& s, std::function<void(SelectionState, bool)> fn) {
                s.stateTransitionOverride = std::move(fn);
            });

    // onClick has a getter and no setter: a script works on the list it gets and does not replace
    // it.
    lua::Class<Button, Selectable>(L, "Engine.Button").Property("onClick", [](const Button& b) {
        return b.onClick;
    });

    lua::Class<Toggle, Selectable>(L, "Engine.Toggle")
        .Property("isOn", &Toggle::isOn, &Toggle::set_isOn)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
        .Field("graphic", &Toggle::graphic)
        .Property("onValueChanged", [](const Toggle& t) { return t.onValueChanged; });

    // Fields are read and written directly, while normalizedPosition goes through a setter, and
    // dragging can be read but not set.
    lua::Class<ScrollView, Component>(L, "Engine.ScrollView")
        .Field("content", &ScrollView::content)
        .Field("viewport", &ScrollView::viewport)
        .Field("horizontal", &ScrollView::horizontal)
        .Field("vertical", &ScrollView::vertical)
        .Field("movementType", &ScrollView::movementType)
        .Field("elasticity", &ScrollView::elasticity)
        .Field("inertia", &ScrollView::inertia)
        .Field("decelerationRate", &ScrollView::decelerationRate)
        .Field("velocity", &ScrollView::velocity)
        .Property("dragging", &ScrollView::dragging)
        .Property("normalizedPosition", &ScrollView::normalizedPosition, &ScrollView::set_normalizedPosition)
        .Method("StopMovement", &ScrollView::StopMovement)
        .Property("onValueChanged", [](const ScrollView& v) { return v.onValueChanged; });
}
