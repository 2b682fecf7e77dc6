#pragma once
// Base of the UI components that follow their layout rectangle.
#include "engine/GameObject.h"

namespace engine {

class LayoutRect;

class UIBehaviour : public Component
{
public:
    // The object's layout rectangle, null while the object has a plain transform.
    LayoutRect* rectTransform() const;
    // Called by the layout rectangle when its size or pivot changed.
    virtual void OnRectTransformDimensionsChange() {}

protected:
    UIBehaviour() = default;
    UIBehaviour(const UIBehaviour&) = default;
};

} // namespace engine
