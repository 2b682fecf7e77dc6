#pragma once
// Scenes are JSON files of ours (<scenesPath>/<name>.json):
//   { "objects": [ { "id": 1, "name": "Splash", "active": true, "parent": 0,
//                    "components": [ { "type": "Splash", "settings": { ... } } ] } ] }
// "parent" 0 or absent means a root; "tag" (default "Untagged") sets GameObject::tag, e.g.
// "MainCamera" for Camera::main; "layer" (0 to 31, default 0) sets GameObject::layer.
// Settings are handed to the component type's registered reader (ClassRegistry); a setting
// {"$ref": id} names another object of the file.
#include <string>

namespace engine {

class SceneManager
{
public:
    // Loads the scene at the end of the current frame (the first scene: at once when no
    // frame has run yet; a load its handlers ask for follows once it is complete). Unknown
    // names are logged as errors and change nothing.
    static void LoadScene(const std::string& name);
    static std::string activeSceneName();
};

} // namespace engine
