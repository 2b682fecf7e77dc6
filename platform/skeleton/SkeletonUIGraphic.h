#pragma once
// The UI graphic of a 2D skeletal animation: a maskable graphic that draws the skeleton's
// current pose in its colour. Headless, it draws the base quad; scenes and scripts reference
// it (event menus name one to play on).
//
// Scenes author it as type "SkeletonUIGraphic" with the graphic settings "color" and
// "raycastTarget". Main thread only.
#include "ui/Graphic.h"

namespace engine {

class SkeletonUIGraphic : public MaskableGraphic
{
public:
    SkeletonUIGraphic() = default;

    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<SkeletonUIGraphic>(new SkeletonUIGraphic(*this));
    }
    static void RegisterType();

protected:
    SkeletonUIGraphic(const SkeletonUIGraphic& o) = default;
};

} // namespace engine
