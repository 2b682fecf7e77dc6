/*
 * Start schedules the action by its name, and the engine comes back through CallMethod, which runs
 * it.
 */
#include "Utils/DelayAction.h"

#include "engine/Object.h"

namespace tessary {

void DelayAction::Start() { CallMethodAfter("doAction", delayTime); }

bool DelayAction::CallMethod(const std::string& method, const std::string& text)
{
    // Must be the same text as in Start, or the action never runs; false reports a name not
    // handled here.
    if (method != "doAction")
        return false;
    doAction();
    return true;
}

void DelayAction::doAction()
{
    switch (delayActionEnum)
    {
    case DelayActionEnum::Disable:
        set_enabled(false);
        break;
    case DelayActionEnum::DisactiveGameObject:
        if (auto* go = gameObject())
            go->SetActive(false);
        break;
    case DelayActionEnum::DestroyGameObject:
        if (auto go = gameObjectPtr())
            engine::Object::Destroy(go);
        break;
    default:
        break; // other values do nothing
    }
}

} // namespace tessary
