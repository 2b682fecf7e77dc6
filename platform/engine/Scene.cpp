// The class registry and scene loading from our JSON scene files.
#include <algorithm>
#include <fstream>
#include <map>

#include "EngineImpl.h"
#include "engine/ClassRegistry.h"
#include "engine/SceneManager.h"

namespace engine {

namespace {

struct Registry
{
    std::map<std::string, ComponentType> types;
    // The map sorts by name, so the order of registration needs its own list.
    std::vector<std::string> order; // registration order
};

Registry& Reg()
{
    // Built on first use, so a type can be registered from a static initializer in any file.
    static Registry r;
    return r;
}

using Json = nlohmann::ordered_json;

bool ValidSceneName(const std::string& name)
{
    // The name is joined to the scenes folder, and joining an absolute path would replace that
    // folder. Subfolders pass, as in "levels/intro", while "/intro" and "../intro" do not. Whole
    // path parts are compared, so "a..b" is accepted.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    for (auto& part : std::filesystem::path(name))
        if (part == "..")
            return false;
    return true;
}

// Checks the shape of a scene file so that a bad file changes nothing.
std::string CheckScene(const Json& doc)
{
    // Returns the problem as text, or an empty string when the shape is right. The loader later
    // reads these fields with calls that throw on a wrong type, at a point where the old scene has
    // already been taken down, so a field it starts to read needs its check here.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        return "the file has no \"objects\" array";
    for (auto& o : doc["objects"])
    {
        if (!o.is_object())
            return "an object entry is not a JSON object";
        if (o.contains("id") && !o["id"].is_number_integer())
            return "an \"id\" is not an integer";
        if (o.contains("parent") && !o["parent"].is_number_integer())
            return "a \"parent\" is not an integer";
        if (o.contains("name") && !o["name"].is_string())
            return "a \"name\" is not a string";
        if (o.contains("active") && !o["active"].is_boolean())
            return "an \"active\" is not a boolean";
        if (o.contains("tag") && !o["tag"].is_string())
            return "a \"tag\" is not a string";
        // The integer test comes first because get throws on a value such as text. Reading 64 bits
        // keeps a huge number from wrapping into the range 0 to 31.
        if (o.contains("layer") &&
            (!o["layer"].is_number_integer() || o["layer"].get<int64_t>() < 0 || o["layer"].get<int64_t>() > 31))
            return "a \"layer\" is not an integer from 0 to 31";
        if (!o.contains("components"))
            continue;
        if (!o["components"].is_array())
            return "\"components\" is not an array";
        for (auto& c : o["components"])
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return "a component entry has no \"type\" string";
    }
    return {};
}

} // namespace

// ---- ClassRegistry

void ClassRegistry::Register(ComponentType type)
{
    auto& r = Reg();
    // Registering a name again replaces the type but keeps its first place: A, B, A gives the
    // order A, B.
    if (!r.types.count(type.name))
        r.order.push_back(type.name);
    auto name = type.name;
    r.types[name] = std::move(type);
}

const ComponentType* ClassRegistry::Find(const std::string& name)
{
    auto& r = Reg();
    auto it = r.types.find(name);
    // The pointer stays valid while other types are registered, since map nodes do not move. The
    // scene loader relies on this when it holds types across calls to factories.
    return it == r.types.end() ? nullptr : &it->second;
}

std::vector<std::string> ClassRegistry::Names() { return Reg().order; }

// ---- SceneManager

void SceneManager::LoadScene(const std::string& name)
{
    auto& im = Engine::Current().impl();
    auto path = Engine::Current().config().scenesPath / (name + ".json");
    std::error_code ec;
    // The name is tested before the disk is touched. With the error code, a file system error
    // counts as a missing file instead of throwing. Either way nothing is queued and the current
    // scene stays.
    if (!ValidSceneName(name) || !std::filesystem::is_regular_file(path, ec))
    {
        const std::string cause = "there is no scene of that name";
        Debug::LogError("Scene '" + name + "' couldn't be loaded: " + cause);
        Engine::Current().sceneLoadFailed.RaiseGuarded(LogEventError("a scene-failed handler"), name, cause);
        return;
    }
    // One slot, so the latest request wins: asking for B and then C before the slot is read loads
    // only C.
    im.pendingScene = name;
    if (im.inFrame || im.frameCount != 0 || im.loadingScene)
        return; // the frame loop (or the load under way) picks it up
    // Before the first frame a load runs at once. A load requested by the scene's own
    // handlers follows it instead of replacing it half-built.
    struct Loading
    {
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        // Resets the flag even when an exception leaves the loop; otherwise later requests before
        // the first frame would only be queued.
        ~Loading() { flag = false; }
    } loading(im.loadingScene);
    while (im.pendingScene)
    {
        // The slot is emptied before the load, not after it. If a handler of scene A asks for B,
        // the nested call stores B and returns, and the next turn of this loop finds it.
        auto next = *std::exchange(im.pendingScene, std::nullopt);
        im.loadSceneNow(next);
        // Destroys normally wait for the end of a frame, and none is running here.
        im.flushDestroys();
    }
}

std::string SceneManager::activeSceneName() { return Engine::Current().impl().activeScene; }

bool Engine::Impl::loadSceneNow(const std::string& name)
{
    auto path = engine.config().scenesPath / (name + ".json");
    Json doc;
    try
    {
        std::ifstream in(path, std::ios::binary);
        // A file that can no longer be opened also ends up in the catch below, since parsing an
        // empty stream throws.
        doc = Json::parse(in);
    }
    catch (const std::exception& e)
    {
        Debug::LogError("Scene '" + name + "' couldn't be loaded: " + e.what());
        engine.sceneLoadFailed.RaiseGuarded(LogEventError("a scene-failed handler"), name, std::string(e.what()));
        return false;
    }
    if (auto problem = CheckScene(doc); !problem.empty())
    {
        Debug::LogError("Scene '" + name + "' couldn't be loaded: " + problem);
        engine.sceneLoadFailed.RaiseGuarded(LogEventError("a scene-failed handler"), name, problem);
        return false;
    }

    for (auto& root : engine.rootObjects())
        if (!root->m_dontDestroyOnLoad)
            destroyObject(*root);
    // Set before anything is built, so factories and handlers that ask for the active scene get
    // the new name.
    activeScene = name;
    levelLoadTime = time;

    // Objects first (inactive, so nothing wakes), then parents, then components with their
    // settings, then activation in file order: every component sees a complete scene.
    const auto& entries = doc["objects"];
    // Runs parallel to the file's entries: built[i] comes from entries[i], which the later passes
    // rely on. Every entry must therefore add exactly one object.
    std::vector<std::shared_ptr<GameObject>> built;
    std::map<int64_t, std::shared_ptr<GameObject>> ids;
    for (auto& o : entries)
    {
        auto go = GameObject::Create(o.value("name", std::string("GameObject")));
        go->m_activeSelf = go->m_activeInHierarchy = false;
        go->tag = o.value("tag", go->tag);
        go->layer = o.value("layer", go->layer);
        // On a duplicate id the first object keeps it. The later one is still built, but parents
        // and references lead to the first.
        if (o.contains("id") && !ids.emplace(o["id"].get<int64_t>(), go).second)
            Debug::LogError("Scene '" + name + "': duplicate object id " + o["id"].dump());
        built.push_back(go);
    }
    // A separate pass, so a child may be listed before its parent. Parent 0 means a root, so an
    // object with id 0 cannot be named as a parent.
    for (size_t i = 0; i < built.size(); ++i)
    {
        int64_t parent = entries[i].value("parent", int64_t(0));
        if (parent == 0)
            continue;
        auto it = ids.find(parent);
        if (it == ids.end())
            Debug::LogError("Scene '" + name + "': unknown parent id " + std::to_string(parent));
        else
            built[i]->transform()->SetParent(it->second->transform(), false);
    }
    // Turns {"$ref": 5} into the object with id 5, and gives null without logging for any other
    // shape or an unknown id. It captures the local id map by reference, so applySettings must not
    // keep it after the load.
    SceneRefResolver resolve = [&](const Json& v) -> std::shared_ptr<GameObject> {
        if (!v.is_object() || !v.contains("$ref") || !v["$ref"].is_number_integer())
            return nullptr;
        auto it = ids.find(v["$ref"].get<int64_t>());
        return it == ids.end() ? nullptr : it->second;
    };
    static const Json kNoSettings = Json::object();
    // Every component is attached first (the objects are inactive: nothing wakes), then the
    // settings are read in file order, so a setting may name any object's component.
    struct Pending
    {
        std::shared_ptr<Component> component;
        const ComponentType* type;
        // Points into doc, or at kNoSettings when the entry has none, so applySettings still runs
        // for a component without settings.
        const Json* settings;
        size_t object;
        std::string typeName;
    };
    std::vector<Pending> pending;
    for (size_t i = 0; i < built.size(); ++i)
    {
        if (!entries[i].contains("components"))
            continue;
        for (auto& entry : entries[i]["components"])
        {
            auto typeName = entry["type"].get<std::string>();
            const ComponentType* type = ClassRegistry::Find(typeName);
            if (!type || !type->create)
            {
                Debug::LogError("Scene '" + name + "': unknown component type '" + typeName +
                    "' on '" + built[i]->name() + "'");
                continue;
            }
            std::shared_ptr<Component> c;
            Guard("creating a scene component", built[i].get(), [&] { c = type->create(); });
            if (!c)
                continue;
            // A factory handing out an attached component must not abort the load.
            bool attached = false;
            Guard("adding a scene component", built[i].get(), [&] {
                built[i]->AddComponentInstance(c);
                // Reached only when attaching did not throw; a component that failed to attach
                // gets no settings.
                attached = true;
            });
            if (attached)
                pending.push_back({c, type, entry.contains("settings") ? &entry["settings"] : &kNoSettings,
                    i, std::move(typeName)});
        }
    }
    for (auto& p : pending)
    {
        const Json& settings = *p.settings;
        if (p.type->applySettings)
            Guard("reading component settings", built[p.object].get(),
                [&] { p.type->applySettings(*p.component, settings, resolve); });
        // An empty key list turns this check off for the type. Otherwise a misspelled key, say
        // "sped" where the list has "speed", gives a warning, and the component stays.
        if (!p.type->settingKeys.empty() && settings.is_object())
            for (auto it = settings.begin(); it != settings.end(); ++it)
                if (std::find(p.type->settingKeys.begin(), p.type->settingKeys.end(), it.key()) ==
                    p.type->settingKeys.end())
                    Debug::LogWarning("Scene '" + name + "': the setting '" + it.key() +
                        "' of the component '" + p.typeName + "' on '" + built[p.object]->name() +
                        "' is not read by that component");
    }
    // Settings code or an earlier activation may have destroyed an object, so dead ones are
    // skipped. A missing "active" counts as true.
    for (size_t i = 0; i < built.size(); ++i)
        if (built[i]->IsAlive())
            built[i]->SetActive(entries[i].value("active", true));
    engine.sceneLoaded.RaiseGuarded(LogEventError("a scene-loaded handler"), name);
    return true;
}

} // namespace engine
