#pragma once
// One registry of component types: scene loading builds components from it by type name,
// and the script binding reads it to expose engine and framework classes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"

namespace engine {

class Component;
class GameObject;

// Resolves {"$ref": id} settings to objects of the scene being loaded.
using SceneRefResolver = std::function<std::shared_ptr<GameObject>(const nlohmann::ordered_json&)>;

// A component-typed reference in settings: {"$ref": id} names an object of the scene, and the
// reference is that object's first component of type T; null when the value is no reference,
// the object is unknown or it has no such component. Every component of a scene is attached
// (its objects still inactive) before any settings are read, so any object's components can
// be named.
template <class T>
std::shared_ptr<T> ResolveComponent(const SceneRefResolver& resolve, const nlohmann::ordered_json& ref)
{
    auto go = resolve ? resolve(ref) : nullptr;
    if (!go)
        return nullptr;
    if constexpr (std::is_base_of_v<Transform, T>)
        if (auto t = std::dynamic_pointer_cast<T>(go->transform() ? go->transform()->shared_from_this() : nullptr))
            return t;
    return go->template GetComponent<T>();
}

struct ComponentType
{
    std::string name;
    std::string baseName; // registered base type name, empty for none
    std::function<std::shared_ptr<Component>()> create;
    // Applies authored settings: once every component of the scene is attached and before any
    // Awake (the objects are inactive while a scene is built), so references resolve.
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
