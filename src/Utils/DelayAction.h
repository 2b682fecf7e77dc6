#pragma once
// After a delay from its start, switches itself off, deactivates its object or destroys its
// object. The action runs through a call by name ("doAction") after `delayTime` seconds of
// game (scaled) time, whether or not the component is still on by then.
//
// Scenes author it as type "DelayAction" with "delayActionEnum" (0, 1, 2 or the name) and
// "delayTime". Main thread only.
#include <cstdint>

#include "engine/GameObject.h"

namespace tessary {

enum class DelayActionEnum : int32_t
{
    Disable = 0,
    DisactiveGameObject = 1,
    DestroyGameObject = 2,
};

class DelayAction : public engine::Component
{
public:
    DelayAction() { SetFrameHandlers(0); }

    DelayActionEnum delayActionEnum = DelayActionEnum::Disable;
    float delayTime = 0;

    void Start() override;
    bool CallMethod(const std::string& method, const std::string& text) override;

    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<DelayAction>(new DelayAction(*this));
    }
    static void RegisterType();

protected:
    DelayAction(const DelayAction& o) = default;

private:
    void doAction();
};

} // namespace tessary
