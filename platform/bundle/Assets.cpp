/*
 * Maps asset types to and from their engine class names, ties loaded payloads to the buffer they
 * came from, and turns scene-object templates into live objects. Text and texture assets share
 * ownership of the bundle's bytes and expose a view into them, so creating one copies no payload.
 * Instantiating a template runs in two passes over its JSON: the first creates the object tree,
 * the second creates components and attaches them. The root is switched on last. That code relies
 * on the template having passed ParseSceneObjectTemplate.
 */
#include "bundle/Assets.h"

#include <unordered_map>

#include "engine/ClassRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

// Matching is exact and case-sensitive. "Texture" is accepted as a second spelling, so converting
// it back with AssetTypeName gives "Texture2D". "Any" is not known here.
std::optional<AssetType> AssetTypeFromName(std::string_view name)
{
    if (name == "Object")
        return AssetType::Any;
    if (name == "TextAsset")
        return AssetType::TextAsset;
    if (name == "Texture2D" || name == "Texture")
        return AssetType::Texture2D;
    if (name == "GameObject")
        return AssetType::SceneObject;
    return std::nullopt;
}

const char* AssetTypeName(AssetType type)
{
    switch (type)
    {
    case AssetType::Any: return "Object";
    case AssetType::TextAsset: return "TextAsset";
    case AssetType::Texture2D: return "Texture2D";
    case AssetType::SceneObject: return "GameObject";
    }
    // Reached only when the value is none of the enumerators, for example after a cast from an
    // integer.
    return "Object";
}

// m_data is declared before m_view and so is initialised first; the view must read the member, as
// the parameter has been moved from by then. The range is not checked here: offset and size must
// lie inside the buffer.
TextAsset::TextAsset(std::string assetName, SharedBytes data, size_t offset, size_t size)
    : m_data(std::move(data)), m_view(m_data->data() + offset, size)
{
    set_name(std::move(assetName));
}

// The bytes move into shared storage before the view is taken. A view of the parameter itself
// would dangle, since short strings keep their characters inside the string object.
TextAsset::TextAsset(std::string assetName, std::string bytes)
    : m_data(std::make_shared<const std::string>(std::move(bytes))), m_view(*m_data)
{
    set_name(std::move(assetName));
}

Texture2D::Texture2D(std::string assetName, SharedBytes data, size_t offset, size_t size,
                     int width, int height)
    : m_data(std::move(data)), m_view(m_data->data() + offset, size), m_width(width),
      m_height(height)
{
    set_name(std::move(assetName));
}

SceneObjectTemplate::SceneObjectTemplate(std::string assetName, nlohmann::ordered_json objects)
    : m_data(std::move(objects))
{
    set_name(std::move(assetName));
}

std::shared_ptr<GameObject> SceneObjectTemplate::Instantiate(Transform* parent) const
{
    using Json = nlohmann::ordered_json;
    const Json& objects = m_data.at("objects");
    std::unordered_map<int64_t, std::shared_ptr<GameObject>> byId;
    std::vector<std::shared_ptr<GameObject>> built;
    built.reserve(objects.size());

    // The template was checked on load: the first object is the root and every parent
    // comes before its children.
    for (const Json& o : objects)
    {
        auto go = GameObject::Create(o.value("name", std::string("GameObject")));
        int64_t parentId = o.value("parent", int64_t(0));
        if (built.empty())
            go->SetActive(false); // everything below stays inactive until the root is on
        else
        {
            go->transform()->SetParent(byId.at(parentId)->transform(), false);
            go->SetActive(o.value("active", true));
        }
        byId[o.at("id").get<int64_t>()] = go;
        built.push_back(go);
    }

    // Accepts a bare id or an object such as {"$ref": 5}; a non-integer or an id outside this
    // template gives null. It captures byId by reference, so a copy kept after Instantiate returns
    // must not be called. Since the tree is already complete, settings can refer to objects listed
    // later.
    SceneRefResolver resolve = [&byId](const Json& ref) -> std::shared_ptr<GameObject> {
        const Json* id = &ref;
        if (ref.is_object() && ref.contains("$ref"))
            id = &ref["$ref"];
        if (!id->is_number_integer())
            return nullptr;
        auto it = byId.find(id->get<int64_t>());
        return it == byId.end() ? nullptr : it->second;
    };

    for (size_t i = 0; i < objects.size(); ++i)
    {
        for (const Json& c : objects[i].value("components", Json::array()))
        {
            std::string typeName = c.at("type").get<std::string>();
            const ComponentType* type = ClassRegistry::Find(typeName);
            if (!type || !type->create)
            {
                Debug::LogError("Instantiate '" + name() + "': unknown component type '" +
                                typeName + "'");
                continue;
            }
            // A component is attached only after its settings were applied. If creation or
            // settings throw, that component is dropped and the rest still load; an exception from
            // AddComponentInstance is outside the try and reaches the caller.
            std::shared_ptr<Component> comp;
            try
            {
                comp = type->create();
                if (comp && type->applySettings)
                    type->applySettings(*comp, c.value("settings", Json::object()), resolve);
            }
            catch (const std::exception& e)
            {
                Debug::LogError("Instantiate '" + name() + "': component '" + typeName +
                                "': " + e.what());
                continue;
            }
            if (comp)
                built[i]->AddComponentInstance(comp);
        }
    }

    auto& root = built.front();
    // Parenting comes before activation, so the root turns active in its final place in the
    // hierarchy.
    if (parent)
        root->transform()->SetParent(parent, false);
    root->SetActive(objects.front().value("active", true));
    return root;
}

} // namespace engine
