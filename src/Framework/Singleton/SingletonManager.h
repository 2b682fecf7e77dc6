#pragma once
// The registry of singletons, in registration order (the order in which Instance calls
// finish). Entries are never removed and may repeat: a component singleton destroyed and
// created again stands in the list twice. Main thread only.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Framework/Singleton/IDisposable.h"

namespace tessary {

class SingletonManager
{
public:
    // The registry, created on first access.
    static std::shared_ptr<SingletonManager> Instance();

    // Appends, without any check.
    void AddSingleton(std::shared_ptr<IDisposable> disposable);

    // Calls Dispose on every entry in order, including entries registered by a Dispose
    // during the walk. An error raised by one Dispose does not stop the walk: every entry
    // is disposed, then the first error is raised. The list keeps its entries.
    void ClearSingletons();

    const std::vector<std::shared_ptr<IDisposable>>& singletons() const { return m_singletons; }

    // Replaces the registry with an empty one (tests; a process that restarts the world).
    static void ResetForTests();

private:
    std::vector<std::shared_ptr<IDisposable>> m_singletons;
};

// A type's name without namespaces or template arguments ("XLuaManager").
std::string ShortTypeName(const std::type_info& type);

} // namespace tessary
