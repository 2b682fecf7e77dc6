#pragma once
// One registry of component types: scene loading builds components from it by type name,
// and the script binding reads it to expose engine and framework classes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Component;
class GameObject;

// Resolves {"$ref": id} settings to objects of the scene being loaded.
using SceneRefResolver = std::function<std::shared_ptr<GameObject>(const nlohmann::ordered_json&)>;

struct ComponentType
{
    std::string name;
    std::string baseName; // registered base type name, empty for none
    std::function<std::shared_ptr<Component>()> create;
    // Applies authored settings before the component is attached (so Awake sees them).
    std::function<void(Component&, const nlohmann::ordered_json&, const SceneRefResolver&)> applySettings;
    // The setting keys the reader reads. When listed, a scene setting of another name is
    // logged as a warning (it would silently do nothing); empty: not checked.
    std::vector<std::string> settingKeys;
};

class ClassRegistry
{
public:
    static void Register(ComponentType type); // re-registering a name replaces it
    static const ComponentType* Find(const std::string& name);
    static std::vector<std::string> Names();
};

} // namespace engine
