#pragma once
// Component singletons: a component on a scene object of its own, found or created by
// Instance(), registered with SingletonManager and kept across scene loads.
//
//   class TimerManager : public MonoSingleton<TimerManager> { ... };
//   TimerManager::Instance()->...
//
// Instance() returns the stored component while it is alive. Otherwise it searches the
// loaded scenes (FindObjectOfType); a component found there is used as found: it is not
// registered and not kept across loads. When none is found it creates the object
// "<Type> (Singleton)", adds the component (Awake runs onInit inside that step), stores
// it, registers it, and keeps the object across scene loads. A nested Instance() of the
// same type from onInit finds the component under creation and returns it; the outer call
// registers it once. So registration order is the order in which Instance calls finish.
//
// Awake calls onInit; OnDestroy (unless ApplicationUtil::ApplicationDestroy is set)
// clears the stored instance and calls onFinalize. A type that overrides Awake or
// OnDestroy replaces these. A destroyed instance stays in the registry, so Dispose must
// work on a component whose object is gone. Main thread only.
#include <memory>
#include <type_traits>

#include "Framework/Singleton/IDisposable.h"
#include "Framework/Singleton/SingletonManager.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "engine/GameObject.h"

namespace tessary {

template <class T>
class MonoSingleton : public engine::Component, public IDisposable
{
public:
    static std::shared_ptr<T> Instance()
    {
        static_assert(std::is_base_of_v<MonoSingleton<T>, T>);
        if (engine::Alive(s_instance))
            return s_instance;
        s_instance = engine::FindObjectOfType<T>();
        if (!s_instance)
        {
            auto go = engine::GameObject::Create(ShortTypeName(typeid(T)) + " (Singleton)");
            auto created = go->template AddComponent<T>();
            s_instance = created;
            SingletonManager::Instance()->AddSingleton(created);
            engine::Object::DontDestroyOnLoad(go);
        }
        return s_instance;
    }

    virtual void Init() {}
    void Dispose() override {}

    void Awake() override { onInit(); }
    void OnDestroy() override
    {
        if (ApplicationUtil::ApplicationDestroy)
            return;
        s_instance.reset();
        onFinalize();
    }

protected:
    virtual void onInit() {}
    virtual void onFinalize() {}

private:
    static inline std::shared_ptr<T> s_instance;
};

} // namespace tessary
