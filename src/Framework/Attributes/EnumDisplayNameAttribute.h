#pragma once
// Gives an enumeration member (or a field) a display label for the authoring views.
#include <string>
#include <utility>

#include "engine/PropertyAttribute.h"

namespace tessary {

struct EnumDisplayNameAttribute : engine::PropertyAttribute
{
    EnumDisplayNameAttribute(std::string name, bool enabled) : name(std::move(name)), enabled(enabled) {}

    std::string name; // the display label
    bool enabled;

    // Records the label of `owner`.`member` (an enumeration and its member); a second
    // record for the same member replaces the first. Returns true to initialise a static.
    static bool Set(const std::string& owner, const std::string& member, EnumDisplayNameAttribute attr);
    // The recorded label, or null.
    static const EnumDisplayNameAttribute* Find(const std::string& owner, const std::string& member);
};

} // namespace tessary
