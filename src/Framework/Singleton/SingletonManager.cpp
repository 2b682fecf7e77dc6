#include "Framework/Singleton/SingletonManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>

namespace tessary {

namespace {

std::shared_ptr<SingletonManager>& Stored()
{
    static std::shared_ptr<SingletonManager> s;
    return s;
}

} // namespace

std::shared_ptr<SingletonManager> SingletonManager::Instance()
{
    auto& s = Stored();
    if (!s)
        s = std::make_shared<SingletonManager>();
    return s;
}

void SingletonManager::ResetForTests() { Stored().reset(); }

void SingletonManager::AddSingleton(std::shared_ptr<IDisposable> disposable)
{
    m_singletons.push_back(std::move(disposable));
}

void SingletonManager::ClearSingletons()
{
    std::exception_ptr first;
    for (size_t i = 0; i < m_singletons.size(); ++i) // the length is read again each step
    {
        auto entry = m_singletons[i]; // a Dispose may register more and move the list
        if (!entry)
            continue;
        try
        {
            entry->Dispose();
        }
        catch (...)
        {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

std::string ShortTypeName(const std::type_info& type)
{
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : type.name();
    std::free(raw);
    if (auto lt = name.find('<'); lt != std::string::npos)
        name.erase(lt);
    if (auto colon = name.rfind("::"); colon != std::string::npos)
        name.erase(0, colon + 2);
    return name;
}

} // namespace tessary
