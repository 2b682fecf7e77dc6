#pragma once
// Plain singletons: created on first Instance() with the constructor without arguments,
// stored, then registered with SingletonManager; they live for the rest of the process.
//
//   class NativeConfigManager : public Singleton<NativeConfigManager> { ... Dispose() ... };
//
// Instance() returns std::shared_ptr<T>, as MonoSingleton does, so the registry can hold
// both kinds alike. The constructor runs before the object is stored: a constructor that
// asks for its own Instance() (directly or through other code) gets std::logic_error
// instead of endless recursion. A constructor that throws leaves nothing stored. T
// implements Dispose; disposal does not end the singleton. Main thread only.
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "Framework/Singleton/IDisposable.h"
#include "Framework/Singleton/SingletonManager.h"

namespace tessary {

template <class T>
class Singleton : public IDisposable
{
public:
    static std::shared_ptr<T> Instance()
    {
        static_assert(std::is_base_of_v<Singleton<T>, T>);
        if (s_instance)
            return s_instance;
        if (s_constructing)
            throw std::logic_error(ShortTypeName(typeid(T)) +
                ".Instance was called again from its own constructor");
        s_constructing = true;
        std::shared_ptr<T> created;
        try
        {
            created = std::make_shared<T>();
        }
        catch (...)
        {
            s_constructing = false;
            throw;
        }
        s_constructing = false;
        s_instance = created;
        SingletonManager::Instance()->AddSingleton(created);
        return s_instance;
    }

    // Forgets the stored object (tests only; the registry keeps its entry).
    static void ResetForTests() { s_instance.reset(); }

private:
    static inline std::shared_ptr<T> s_instance;
    static inline bool s_constructing = false;
};

} // namespace tessary
