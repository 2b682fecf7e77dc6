#pragma once
// Every frame puts its object at a named target's world position plus `offset`: on x only
// with `onlyX`; not at all while `willStop` is set and its own world x is at `stopAtX` or
// beyond. A missing target (never found, or destroyed since) is looked up again by name each
// frame, with a warning; a target found is followed from the next frame on.
//
// SetOffsetTo("x,y,z,seconds") tweens `offset` on the tween layer's manual update (it moves
// only through Tweens::ManualUpdate), replacing a running offset tween where it stands;
// AddToPosition("x,y,z") moves the object at once. Their numbers read the same in every
// locale: each comma-separated part, blanks around it allowed, is a finite decimal number
// with an optional sign, fraction and exponent; fewer parts, or a part that is not such a
// number, throws std::invalid_argument naming it and moves nothing (SetOffsetTo has stopped
// the running tween by then). Parts past the ones needed are not read.
//
// Scenes author it as type "FollowSceneObject" with "targetName", "offset" {x, y, z},
// "onlyX", "willStop" and "stopAtX". Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "tween/Tween.h"

namespace tessary {

class FollowSceneObject : public engine::Component
{
public:
    FollowSceneObject() { SetFrameHandlers(kUpdateHandler); }

    std::string targetName;
    engine::Vector3 offset;
    bool onlyX = false;
    bool willStop = false;
    float stopAtX = 0;

    void SetOffsetTo(std::string_view text);
    void AddToPosition(std::string_view text);

    // The resolved target (null while missing).
    engine::Transform* target() const;
    const engine::Tween& offsetTween() const { return _tween; }

    void Update() override;
    void OnDestroy() override;

    std::shared_ptr<engine::Component> Clone() const override;
    static void RegisterType();

protected:
    FollowSceneObject(const FollowSceneObject& o);

private:
    std::weak_ptr<engine::Transform> _target;
    engine::Vector3 _followVelocity; // zero; read by nothing
    engine::Tween _tween;
};

} // namespace tessary
