#pragma once
// A button that tints a list of graphics for its visual states: on each state change every
// live entry of `targetTintGraphics` cross-fades, in order, to the state's colour of the
// button's colour block (opaque white for any other state), alpha included, over the fade
// duration (at once when the change is instant), ignoring the time scale. The colour
// multiplier is not applied and the button's own target graphic is left alone. Empty and
// destroyed entries are skipped. Main thread only.
#include <memory>
#include <vector>

#include "ui/Graphic.h"
#include "ui/Selectable.h"

namespace tessary {

class MultiImageButton : public engine::Button
{
public:
    MultiImageButton() = default;
    std::vector<std::shared_ptr<engine::Graphic>> targetTintGraphics;
    // Authored entries: their graphics join targetTintGraphics when the button wakes.
    std::vector<std::weak_ptr<engine::GameObject>> targetTintObjects;

    void Awake() override;
    void RemapReferences(const engine::CopyMap& map) override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<MultiImageButton>(new MultiImageButton(*this));
    }
    // Registers the scene component types "UIPointerListener", "UINestedScrollRect",
    // "PolygonButton", "NoDrawImage" ({"NoDraw", "color", "raycastTarget"}) and
    // "MultiImageButton" (a button's settings and "targetTintGraphics": [{"$ref": id}]).
    static void RegisterPointerWidgetTypes();

protected:
    MultiImageButton(const MultiImageButton& o)
        : Button(o), targetTintGraphics(o.targetTintGraphics), targetTintObjects(o.targetTintObjects)
    {
    }
    void DoStateTransition(engine::SelectionState state, bool instant) override;
};

} // namespace tessary
