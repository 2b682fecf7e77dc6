#pragma once
// Marks a class whose constants the scripts see (Const carries it). C++ has no attributes
// that code can read, so a mark is a record by class name that the binding generator reads.
#include <string>
#include <vector>

#include "engine/PropertyAttribute.h"

namespace tessary {

struct LuaConstAttribute : engine::PropertyAttribute
{
    // Records the mark; returns true so a mark can initialise a static.
    static bool Mark(const std::string& className);
    static bool IsMarked(const std::string& className);
    static std::vector<std::string> Marked(); // in marking order
};

} // namespace tessary
