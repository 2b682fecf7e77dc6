#pragma once
// When it starts, sets the width multiplier of every trail renderer on its object and its
// active descendants to the x of its own world (lossy) scale.
//
// Scenes author it as type "TrailRendererScaler" (no settings). Main thread only.
#include "engine/GameObject.h"

namespace tessary {

class TrailRendererScaler : public engine::Component
{
public:
    TrailRendererScaler() { SetFrameHandlers(0); }

    void Start() override { DoModify(); }

    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<TrailRendererScaler>(new TrailRendererScaler(*this));
    }
    static void RegisterType();

protected:
    TrailRendererScaler(const TrailRendererScaler& o) : Component(o) { SetFrameHandlers(0); }

private:
    void DoModify();
};

} // namespace tessary
