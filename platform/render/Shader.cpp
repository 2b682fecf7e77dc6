/*
 * Turns property names into small integer ids, keeps the shader registry and stores global values.
 * Ids live in one program-wide table, while shaders and globals belong to the current engine's
 * RenderWorld. Both Find and Register load the text resource before touching the registry, so a
 * shader registered from code replaces a listed one of the same name and is not hidden by it
 * later.
 */
#include "render/Shader.h"

#include <deque>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "render/RenderWorld.h"

namespace engine {

namespace {

// The map and the deque mirror each other: names[ids[s]] is s. A deque keeps references to its
// elements valid when it grows at the end, which matters because PropertyName hands them out.
struct PropertyNames
{
    // Looked up by view, so that a name longer than the short-string buffer costs no copy.
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> ids;
    std::deque<std::string> names{""}; // index = id; 0 is never handed out
};

PropertyNames& Names()
{
    static PropertyNames n;
    return n;
}

// "Shaders": one name a line, optionally followed by a pass count; '#' starts a comment.
void ReadShaderResource(RenderWorld& world)
{
    // Set before loading, so a missing resource is not looked up again on each call.
    world.shaderResourceRead = true;
    auto text = Resources::LoadText("Shaders");
    if (!text)
        return;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line))
    {
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        line.erase(0, start);
        int passes = 1;
        // A last word of one or two digits is the pass count: "Blur 3" is shader "Blur" with three
        // passes, and "Blur 0" is raised to one. "Blur 100" has too many digits, so the whole line
        // stays the name, with one pass.
        if (auto space = line.find_last_of(" \t"); space != std::string::npos)
        {
            std::string count = line.substr(space + 1);
            if (!count.empty() && count.find_first_not_of("0123456789") == std::string::npos &&
                count.size() < 3)
            {
                passes = std::max(1, std::stoi(count));
                // Searching back from the last blank removes the whole gap before the count,
                // however wide.
                line.erase(line.find_last_not_of(" \t", space) + 1);
            }
        }
        // The first line for a name wins; repeats are skipped.
        if (world.shaders.count(line))
            continue;
        auto list = std::vector<ShaderPass>(size_t(passes));
        world.shaders[line] = std::make_shared<Shader>(line, std::vector<ShaderProperty>{}, list);
    }
}

} // namespace

Shader::Shader(std::string name, std::vector<ShaderProperty> properties, std::vector<ShaderPass> passes)
    : m_properties(std::move(properties)), m_passes(std::move(passes))
{
    set_name(std::move(name));
    // Both id lists are filled in the order of their source lists, because FindProperty and
    // passTagId pair them by index.
    for (auto& p : m_properties)
        m_propertyIds.push_back(PropertyToID(p.name));
    for (auto& p : m_passes)
        m_passTagIds.push_back(PropertyToID(p.tag));
}

std::shared_ptr<Shader> Shader::Find(const std::string& name)
{
    auto& world = RenderWorld::Current();
    if (!world.shaderResourceRead)
        ReadShaderResource(world);
    auto it = world.shaders.find(name);
    return it == world.shaders.end() ? nullptr : it->second;
}

std::shared_ptr<Shader> Shader::Register(
    std::string name, std::vector<ShaderProperty> properties, std::vector<ShaderPass> passes)
{
    if (name.empty())
        throw std::invalid_argument("a shader needs a name");
    auto& world = RenderWorld::Current();
    if (!world.shaderResourceRead)
        ReadShaderResource(world);
    auto shader = std::make_shared<Shader>(name, std::move(properties), std::move(passes));
    // Replaces only the registry's pointer; whoever still holds the earlier shader keeps it alive.
    world.shaders[name] = shader;
    return shader;
}

int Shader::PropertyToID(std::string_view name)
{
    auto& n = Names();
    // Frames ask for the same few names (buffer names, markers) again and again.
    constexpr size_t kRecent = 8;
    // A ring of the last ids found through the map, 0 marking an empty place; the ninth overwrites
    // the first. A hit costs a few string compares and no hashing. A new name enters the ring on
    // its second lookup, not when it is made.
    thread_local int recent[kRecent] = {};
    thread_local size_t nextRecent = 0;
    for (int id : recent)
        if (id > 0 && n.names[size_t(id)] == name)
            return id;
    auto it = n.ids.find(name);
    if (it != n.ids.end())
    {
        recent[nextRecent++ % kRecent] = it->second;
        return it->second;
    }
    std::string key(name);
    // Ids are never freed or re-used, so the table's size is the next id; the first name gets 1.
    int id = int(n.names.size());
    n.names.push_back(key);
    n.ids.emplace(std::move(key), id);
    return id;
}

const std::string& Shader::PropertyName(int id)
{
    auto& n = Names();
    return id > 0 && size_t(id) < n.names.size() ? n.names[size_t(id)] : n.names[0];
}

const ShaderProperty* Shader::FindProperty(int id) const
{
    for (size_t i = 0; i < m_propertyIds.size(); ++i)
        if (m_propertyIds[i] == id)
            return &m_properties[i];
    return nullptr;
}

void Shader::SetGlobalFloat(int id, float value)
{
    // Floats and vectors share one value per id: setting 2 here makes the vector (2, 0, 0, 0), and
    // a vector (3, 4, 5, 6) reads back as the float 3. The texture is kept apart and stays.
    RenderWorld::Current().Global(id).v = {value, 0, 0, 0};
}

void Shader::SetGlobalVector(int id, Vector4 value)
{
    RenderWorld::Current().Global(id).v = value;
}

void Shader::SetGlobalTexture(int id, std::shared_ptr<Object> texture)
{
    RenderWorld::Current().Global(id).texture = std::move(texture);
}

float Shader::GetGlobalFloat(int id)
{
    auto* g = RenderWorld::Current().FindGlobal(id);
    return g ? g->v.x : 0.0f;
}

Vector4 Shader::GetGlobalVector(int id)
{
    auto* g = RenderWorld::Current().FindGlobal(id);
    return g ? g->v : Vector4{};
}

std::shared_ptr<Object> Shader::GetGlobalTexture(int id)
{
    auto* g = RenderWorld::Current().FindGlobal(id);
    return g ? g->texture : nullptr;
}

} // namespace engine
