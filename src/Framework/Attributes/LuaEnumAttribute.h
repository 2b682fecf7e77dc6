#pragma once
// Marks an enumeration whose members the scripts see by name.
#include <string>
#include <vector>

#include "engine/PropertyAttribute.h"

namespace tessary {

struct LuaEnumAttribute : engine::PropertyAttribute
{
    static bool Mark(const std::string& enumName); // returns true, as LuaConstAttribute::Mark
    static bool IsMarked(const std::string& enumName);
    static std::vector<std::string> Marked();
};

} // namespace tessary
