#pragma once
// Assets loaded from bundles. Each is an engine object shared by the bundle that loaded it
// and its users; the bytes stay valid while any holder keeps the asset, even after the
// bundle was unloaded without its objects. Unloading a bundle with its objects destroys
// them (IsAlive() turns false, the bytes stay readable).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;

// The type a load asks for; Any takes whatever is stored under the name.
enum class AssetType
{
    Any,
    TextAsset,
    Texture2D,
    SceneObject,
};

// "Object", "TextAsset", "Texture2D", "GameObject"; nullopt for other names.
std::optional<AssetType> AssetTypeFromName(std::string_view name);
const char* AssetTypeName(AssetType type);

// Bytes of a bundle held once and shared by the bundle and its assets.
using SharedBytes = std::shared_ptr<const std::string>;

class TextAsset : public Object
{
public:
    TextAsset(std::string assetName, SharedBytes data, size_t offset, size_t size);
    // A text asset not loaded from a bundle (tests, scripts).
    explicit TextAsset(std::string assetName, std::string bytes);

    std::string_view bytes() const { return m_view; }
    std::string text() const { return std::string(m_view); }

private:
    SharedBytes m_data;
    std::string_view m_view;
};

class Texture2D : public Object
{
public:
    Texture2D(std::string assetName, SharedBytes data, size_t offset, size_t size, int width,
              int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The PNG file as stored in the bundle.
    std::string_view pngBytes() const { return m_view; }

private:
    SharedBytes m_data;
    std::string_view m_view;
    int m_width;
    int m_height;
};

// A scene-object template (JSON in the scene-file layout). Instantiating it builds its
// objects and components through the class registry, like a scene load does.
class SceneObjectTemplate : public Object
{
public:
    SceneObjectTemplate(std::string assetName, nlohmann::ordered_json objects);

    const nlohmann::ordered_json& data() const { return m_data; }

    // Builds a copy under `parent` (the scene root when null) and returns its root object.
    // Components whose type is not registered are skipped with an error line. Objects are
    // built inactive and the root is activated last, so every Awake sees its siblings.
    std::shared_ptr<GameObject> Instantiate(Transform* parent = nullptr) const;

private:
    nlohmann::ordered_json m_data;
};

} // namespace engine
