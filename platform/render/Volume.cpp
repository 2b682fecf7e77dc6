/*
 * Reads volumes and their profiles from scene JSON and answers which volume component applies.
 * Component types are registered by name; a profile creates its components through that registry,
 * and each parameter then reads its own JSON value. Enabled volumes list themselves in the current
 * RenderWorld, and VolumeManager searches that list by priority, then by age. Component types must
 * be registered before a scene or a lookup names them, since an unknown name throws.
 */
#include "render/Volume.h"

#include <atomic>
#include <map>
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "render/RenderWorld.h"

namespace engine {

namespace {

// Built on first use, so a type can be registered during static initialisation whatever the order
// of the source files.
std::map<std::string, VolumeComponentType, std::less<>>& Types()
{
    static std::map<std::string, VolumeComponentType, std::less<>> types;
    return types;
}

uint64_t NextVolumeOrder()
{
    static uint64_t next = 0;
    return ++next;
}

using Json = nlohmann::ordered_json;

[[noreturn]] void Bad(const std::string& what)
{
    throw std::invalid_argument("volume setting: " + what);
}

// Carries no prefix, because the settings reader catches the message and adds the parameter's name
// and the prefix itself.
[[noreturn]] void BadValue(const std::string& what)
{
    throw std::invalid_argument(what);
}

// {"value": v, "overrideState": b} or the bare value.
const Json& ValueOf(const Json& j, bool& overrideState)
{
    // A bare value leaves overrideState untouched, as does an object without that key. The
    // returned reference points into j, so j must outlive it.
    if (j.is_object() && j.contains("value"))
    {
        if (auto it = j.find("overrideState"); it != j.end())
        {
            if (!it->is_boolean())
                Bad("\"overrideState\" must be a boolean");
            overrideState = it->get<bool>();
        }
        return j["value"];
    }
    return j;
}

} // namespace

template <>
void VolumeParameter<bool>::Read(const Json& j)
{
    const Json& v = ValueOf(j, overrideState);
    if (!v.is_boolean())
        BadValue("a boolean is expected");
    m_value = v.get<bool>();
}

template <>
void VolumeParameter<int>::Read(const Json& j)
{
    const Json& v = ValueOf(j, overrideState);
    // A number written with a fraction part, such as 2.0, is refused: JSON parsing stores it as
    // floating point.
    if (!v.is_number_integer())
        BadValue("an integer is expected");
    m_value = v.get<int>();
}

template <>
void VolumeParameter<float>::Read(const Json& j)
{
    const Json& v = ValueOf(j, overrideState);
    if (!v.is_number())
        BadValue("a number is expected");
    m_value = v.get<float>();
}

template <>
void VolumeParameter<Color>::Read(const Json& j)
{
    // A bare colour is an object too, but has no "value" key, so ValueOf passes it through whole.
    const Json& v = ValueOf(j, overrideState);
    if (!v.is_object())
        BadValue("a colour {r, g, b, a} is expected");
    // Absent channels are 0 and absent alpha is 1: {"r": 1} reads as opaque red (1, 0, 0, 1).
    m_value = {v.value("r", 0.0f), v.value("g", 0.0f), v.value("b", 0.0f), v.value("a", 1.0f)};
}

template <>
void VolumeParameter<FilterMode>::Read(const Json& j)
{
    const Json& v = ValueOf(j, overrideState);
    if (v == "Point" || v == 0)
        m_value = FilterMode::Point;
    else if (v == "Bilinear" || v == 1)
        m_value = FilterMode::Bilinear;
    else if (v == "Trilinear" || v == 2)
        m_value = FilterMode::Trilinear;
    else
        BadValue("a filter mode (\"Point\", \"Bilinear\", \"Trilinear\") is expected");
}

std::shared_ptr<VolumeComponent> VolumeProfile::Add(const std::string& typeName)
{
    const VolumeComponentType* type = VolumeComponentRegistry::Find(typeName);
    if (!type)
        throw std::invalid_argument("no volume component type named '" + typeName + "'");
    auto c = type->create();
    // Nothing stops a second component of the same type; a lookup takes the first match in this
    // order.
    components.push_back(c);
    return c;
}

Volume::Volume() : m_order(NextVolumeOrder()) {}

// The copy shares the profile but takes a new order number, so at equal priority it ranks behind
// its source.
Volume::Volume(const Volume& o)
    : Component(o), priority(o.priority), weight(o.weight), isGlobal(o.isGlobal),
      sharedProfile(o.sharedProfile), m_order(NextVolumeOrder())
{
}

std::shared_ptr<Component> Volume::Clone() const
{
    return std::shared_ptr<Volume>(new Volume(*this));
}

// Makes an empty profile when there is none. An existing one is returned as it is, not copied, so
// edits show in every volume that shares it.
const std::shared_ptr<VolumeProfile>& Volume::profile()
{
    if (!sharedProfile)
        sharedProfile = std::make_shared<VolumeProfile>();
    return sharedProfile;
}

void Volume::OnEnable()
{
    auto& list = RenderWorld::Current().volumes;
    // Keeps each volume in the list once. The list holds plain pointers, so OnDisable has to take
    // the volume out before it goes.
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void Volume::OnDisable()
{
    // TryCurrent, since Current would throw when no engine is left.
    if (auto* w = RenderWorld::TryCurrent())
        std::erase(w->volumes, this);
}

// Picks the highest priority, and at a tie the volume created first. Given priorities 5, 3 and 3
// with orders 1, 7 and 2, where the first has no matching component, the result comes from order
// 2.
std::shared_ptr<VolumeComponent> VolumeManager::Find(
    const std::function<bool(const VolumeComponent&)>& is)
{
    auto* world = RenderWorld::TryCurrent();
    if (!world)
        return nullptr;
    const Volume* best = nullptr;
    std::shared_ptr<VolumeComponent> found;
    for (Volume* v : world->volumes)
    {
        if (!v->IsAlive() || !v->isActiveAndEnabled() || !v->sharedProfile)
            continue;
        if (best && (v->priority < best->priority ||
                        (v->priority == best->priority && v->creationOrder() > best->creationOrder())))
            continue;
        for (auto& c : v->sharedProfile->components)
            if (Alive(c) && is(*c))
            {
                // best moves only on a match, so a volume without the wanted component never hides
                // one of lower priority.
                best = v;
                found = c;
                break;
            }
    }
    return found;
}

std::shared_ptr<VolumeComponent> VolumeManager::Find(const std::string& typeName)
{
    const VolumeComponentType* type = VolumeComponentRegistry::Find(typeName);
    if (!type)
        throw std::invalid_argument("no volume component type named '" + typeName + "'");
    return Find(type->is);
}

void Volume::RegisterType()
{
    ComponentType type;
    type.name = "Volume";
    type.create = [] { return std::make_shared<Volume>(); };
    type.applySettings = [](Component& c, const Json& s, const SceneRefResolver&) {
        auto& v = static_cast<Volume&>(c);
        if (!s.is_object())
            return;
        // An absent key keeps the volume's present value.
        auto number = [&](const char* key, float& out) {
            if (auto it = s.find(key); it != s.end())
            {
                if (!it->is_number())
                    Bad(std::string("\"") + key + "\" must be a number");
                out = it->get<float>();
            }
        };
        number("priority", v.priority);
        number("weight", v.weight);
        if (auto it = s.find("isGlobal"); it != s.end() && it->is_boolean())
            v.isGlobal = it->get<bool>();
        auto it = s.find("profile");
        if (it == s.end())
            return;
        if (!it->is_object())
            Bad("\"profile\" must be an object");
        // The profile is built aside and assigned only once everything has been read. An error
        // part-way leaves the volume with its earlier profile, and volumes sharing that profile
        // are not changed.
        auto profile = std::make_shared<VolumeProfile>();
        if (auto list = it->find("components"); list != it->end())
        {
            if (!list->is_array())
                Bad("\"components\" must be an array");
            for (const auto& entry : *list)
            {
                if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
                    Bad("a component needs a \"type\" name");
                // Throws for an unregistered type name, which ends the reading.
                auto comp = profile->Add(entry["type"].get<std::string>());
                auto params = comp->parameters();
                for (auto& [key, value] : entry.items())
                {
                    if (key == "type")
                        continue;
                    if (key == "active")
                    {
                        if (!value.is_boolean())
                            Bad("\"active\" must be a boolean");
                        comp->active = value.get<bool>();
                        continue;
                    }
                    const std::string& name = key; // clang 14 cannot capture a structured binding
                    // Parameters are matched by name, so a misspelt key is reported, not ignored.
                    auto p = std::find_if(params.begin(), params.end(),
                        [&](auto& e) { return name == e.first; });
                    if (p == params.end())
                        Bad("'" + entry["type"].get<std::string>() + "' has no parameter '" + key + "'");
                    try
                    {
                        p->second->Read(value);
                    }
                    catch (const std::invalid_argument& e)
                    {
                        // Puts the key in front of the parameter's own message: "volume setting:
                        // 'size': a number is expected" for a float parameter named size.
                        Bad("'" + key + "': " + e.what());
                    }
                }
            }
        }
        v.sharedProfile = std::move(profile);
    };
    ClassRegistry::Register(std::move(type));
}

void VolumeComponentRegistry::Register(VolumeComponentType type)
{
    auto name = type.name;
    // Registering a name again replaces its entry in place. Map entries do not move, so pointers
    // given out by Find stay valid and then see the new type.
    Types()[name] = std::move(type);
}

const VolumeComponentType* VolumeComponentRegistry::Find(const std::string& name)
{
    auto& types = Types();
    auto it = types.find(name);
    return it == types.end() ? nullptr : &it->second;
}

} // namespace engine
