#pragma once
// A renderer that draws a trail behind its moving object. Headless, it keeps the settings
// that scripts and components set: the width multiplier scales the trail's width along its
// whole length.
//
// Scenes author it as type "TrailRenderer" with "widthMultiplier" (a finite number).
// Main thread only.
#include "render/Renderer.h"

namespace engine {

class TrailRenderer : public Renderer
{
public:
    TrailRenderer() { SetFrameHandlers(0); }

    float widthMultiplier = 1.0f;

    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<TrailRenderer>(new TrailRenderer(*this));
    }
    static void RegisterType();

protected:
    TrailRenderer(const TrailRenderer& o) = default;
};

} // namespace engine
