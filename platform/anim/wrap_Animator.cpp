/*
 * Exposes the animator, its state record and the behaviour base type to Lua by binding script
 * names to the C++ members. Scripts can play states, read the current one and hash names; no
 * binding here reaches the controller.
 */
#include "anim/Animator.h"
#include "lua/Lua.h"

LUA_BINDINGS(Animator)
{
    using engine::Animator;
    using engine::AnimatorStateInfo;
    lua::Class<AnimatorStateInfo>(L, "Engine.AnimatorStateInfo")
        .Constructor<>()
        .Field("name", &AnimatorStateInfo::name)
        .Field("shortNameHash", &AnimatorStateInfo::shortNameHash)
        .Field("fullPathHash", &AnimatorStateInfo::fullPathHash)
        .Field("normalizedTime", &AnimatorStateInfo::normalizedTime)
        .Field("length", &AnimatorStateInfo::length)
        .Field("speed", &AnimatorStateInfo::speed)
        .Field("loop", &AnimatorStateInfo::loop)
        .Method("IsName", &AnimatorStateInfo::IsName);
    lua::Class<engine::StateMachineBehaviour, engine::Object>(L, "Engine.StateMachineBehaviour");
    // The two defaults fill Play's last parameters, so Play("Run") means layer 0 from normalized
    // time 0.
    lua::Class<Animator, engine::Component>(L, "Engine.Animator")
        .Field("speed", &Animator::speed)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Property("layerCount", &Animator::layerCount)
        .Method("Play", &Animator::Play, lua::Defaults(0, 0.0f))
        .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
        .Static("StringToHash", &Animator::StringToHash);
}
