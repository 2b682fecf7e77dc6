#pragma once
// Beside an inner scroll view: hands drags that run along the enclosing scroll view's axis
// on to that scroll view too. At each begin-drag the scroll view on the parent object or
// the nearest ancestor above is looked up and gets the begin-drag; a drag reaches it when it
// scrolls vertically and |delta.y| > |delta.x|, or horizontally and |delta.x| > |delta.y|;
// the end-drag reaches it whenever it was found. Requires a scroll view on its object (that
// one gets every event from the event system itself). Main thread only.
#include <memory>

#include "ui/EventSystem.h"
#include "ui/UIBehaviour.h"

namespace engine {
class ScrollView;
}

namespace tessary {

class UINestedScrollRect : public engine::UIBehaviour,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler
{
public:
    UINestedScrollRect() = default;

    engine::ScrollView* parentScollRect() const;

    void OnBeginDrag(engine::PointerEvent& e) override;
    void OnDrag(engine::PointerEvent& e) override;
    void OnEndDrag(engine::PointerEvent& e) override;
    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UINestedScrollRect>(new UINestedScrollRect(*this));
    }

protected:
    UINestedScrollRect(const UINestedScrollRect& o) : UIBehaviour(o) {}

private:
    std::weak_ptr<engine::ScrollView> m_parent;
};

} // namespace tessary
