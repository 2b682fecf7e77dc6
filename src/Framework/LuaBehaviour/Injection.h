#pragma once
// Authored name/value pairs that the Lua host stores under their names in an instance table.
#include <memory>
#include <string>

#include "engine/GameObject.h"

namespace tessary {

struct Injection
{
    std::string name;
    std::shared_ptr<engine::GameObject> obj; // may be empty: the key is then set to nil
};

struct InjectionString
{
    std::string name;
    std::string value;
};

} // namespace tessary
