// The pointer widgets for the scripts: Native.UIPointerListener (callbacks taking the
// Engine.PointerEvent record; the drag ones answer by Lua truth, nil meaning "not handled"),
// Native.UINestedScrollRect, Native.PolygonButton, Native.NoDrawImage and
// Native.MultiImageButton; also their scene component types.
#include "Framework/UI/MultiImageButton.h"
#include "Framework/UI/PolygonButton.h"
#include "Framework/UI/UINestedScrollRect.h"
#include "Framework/UI/UIPointerListener.h"
#include "lua/Lua.h"
#include "render/Camera.h"
#include "ui/Selectable.h"

namespace {

// A single call made through MultiImageButton does the registration, during static initialisation;
// the constant exists only to trigger it.
[[maybe_unused]] const bool kRegistered = [] {
    tessary::MultiImageButton::RegisterPointerWidgetTypes();
    return true;
}();

using tessary::UIPointerListener;
using ScriptDrag = std::function<lua::Ref(engine::PointerEvent*)>;

// A script's drag callback: its first result counts by Lua truth.
struct Truth
{
    // Kept as a separate member so that the property getter can hand the script its own function
    // back instead of this wrapper.
    ScriptDrag script;
    bool operator()(engine::PointerEvent* e) const
    {
        // Nil and false give false and any other result gives true, so 0 and an empty string count
        // as handled. The conversion to bool is reached only for a boolean, because the type is
        // tested first.
        const lua::Ref answer = script(e);
        const int type = answer.type();
        return type != LUA_TNIL && !(type == LUA_TBOOLEAN && !answer.as<bool>());
    }
};

// Builds the getter and setter for one drag callback, so the three drag properties share the same
// conversion between a script function and a DragCall. The member pointer is captured by value,
// which lets both lambdas outlive this call.
auto DragProperty(UIPointerListener::DragCall UIPointerListener::*field)
{
    return std::make_pair(
        [field](const UIPointerListener& l) -> ScriptDrag {
            // target gives null when the stored function is empty or holds something other than a
            // Truth. A callback installed by C++ code therefore reads as an empty function.
            if (auto* t = (l.*field).target<Truth>())
                return t->script;
            return {};
        },
        [field](UIPointerListener& l, ScriptDrag fn) {
            // An empty function must not be wrapped: a Truth around it would make the DragCall
            // look set, and calling it would throw std::bad_function_call. Storing an empty
            // DragCall keeps the test for "no callback" working.
            l.*field = fn ? UIPointerListener::DragCall(Truth{std::move(fn)}) : UIPointerListener::DragCall();
        });
}

} // namespace

LUA_BINDINGS(UIPointerListener)
{
    using namespace tessary;
    // In each pair, first is the getter and second the setter. These three go through Property
    // because a DragCall returns bool while the script's function returns a Lua value; the other
    // callbacks are bound directly as fields.
    auto onDrag = DragProperty(&UIPointerListener::onDrag);
    auto onBeginDrag = DragProperty(&UIPointerListener::onBeginDrag);
    auto onEndDrag = DragProperty(&UIPointerListener::onEndDrag);
    lua::Class<UIPointerListener, engine::Component>(L, "Native.UIPointerListener")
        .Field("longClickDurationThreshold", &UIPointerListener::longClickDurationThreshold)
        .Field("ingoreDrag", &UIPointerListener::ingoreDrag)
        .Field("onLongClick", &UIPointerListener::onLongClick)
        .Field("onClick", &UIPointerListener::onClick)
        .Property("onDrag", onDrag.first, onDrag.second)
        .Property("onEndDrag", onEndDrag.first, onEndDrag.second)
        .Property("onBeginDrag", onBeginDrag.first, onBeginDrag.second)
        .Field("pointerDown", &UIPointerListener::pointerDown)
        .Field("pointerEnter", &UIPointerListener::pointerEnter)
        .Field("pointerUp", &UIPointerListener::pointerUp)
        .Field("pointerExit", &UIPointerListener::pointerExit)
        .Field("pointerClick", &UIPointerListener::pointerClick)
        .Method("IsLongClickTriggered", &UIPointerListener::IsLongClickTriggered)
        .Method("Awake", &UIPointerListener::Awake)
        .Method("OnPointerEnter", &UIPointerListener::OnPointerEnter)
        .Method("OnPointerExit", &UIPointerListener::OnPointerExit)
        .Method("OnPointerClick", &UIPointerListener::OnPointerClick)
        .Method("OnPointerUp", &UIPointerListener::OnPointerUp)
        .Method("OnPointerDown", &UIPointerListener::OnPointerDown)
        .Method("OnDrag", &UIPointerListener::OnDrag)
        .Method("OnEndDrag", &UIPointerListener::OnEndDrag)
        .Method("OnBeginDrag", &UIPointerListener::OnBeginDrag);

    lua::Class<UINestedScrollRect, engine::Component>(L, "Native.UINestedScrollRect")
        .Property("parentScollRect", &UINestedScrollRect::parentScollRect);
    lua::Class<PolygonButton, engine::Component>(L, "Native.PolygonButton")
        .Method("IsRaycastLocationValid", [](PolygonButton& b, engine::Vector2 p, engine::Camera* cam) {
            return b.IsRaycastLocationValid(p, cam);
        });
    // A write to NoDraw goes through set_NoDraw, not straight to a data member.
    lua::Class<NoDrawImage, engine::MaskableGraphic>(L, "Native.NoDrawImage")
        .Property("NoDraw", &NoDrawImage::NoDraw, &NoDrawImage::set_NoDraw);
    lua::Class<MultiImageButton, engine::Button>(L, "Native.MultiImageButton")
        .Field("targetTintGraphics", &MultiImageButton::targetTintGraphics);
}
