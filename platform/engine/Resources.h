#pragma once
#include <optional>
#include <string>

namespace engine {

// Packaged text resources by name (the game package's resource folder).
class Resources
{
public:
    // The bytes of the resource, or nullopt when the package has none of that name.
    static std::optional<std::string> LoadText(const std::string& name);
};

} // namespace engine
