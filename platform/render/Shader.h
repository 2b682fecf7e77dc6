#pragma once
// Shaders: a registry of named shaders with their property lists and passes, property
// identifiers, and the global shader values.
//
// A pass has a tag, a render queue and a CPU kernel: when pixels are executed (see
// RenderWorld::executePixels) a blit through a material pass runs the kernel once per
// destination pixel. Shaders come from the package's text resource "Shaders" (one name a
// line, optionally followed by a pass count; each pass copies its source), from scripts
// (passes that copy, fill with a colour property or multiply by one) and from C++ (any
// kernel).
//
// Ownership: shaders are engine objects shared by the registry of the current engine and
// the materials that use them. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Material;
class Sampler;

enum class ShaderPropertyType
{
    Float,
    Int,
    Color,
    Vector,
    Texture,
};

struct ShaderProperty
{
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
};

// What a pass kernel sees for one destination pixel.
struct KernelContext
{
    const Sampler* source = nullptr; // null for a pass drawn with no source texture
    float u = 0, v = 0;              // the pixel centre in 0..1 of the destination
    int x = 0, y = 0;                // the destination pixel
    Color dest;                      // the destination's pixel before the draw
    const Material* material = nullptr;
    // The material's texture `propertyId` (else the global texture of that id) at (u, v),
    // with its filter; transparent black when there is none or it is no render texture.
    Color SampleTexture(int propertyId, float u, float v) const;
};

// Returns the new destination pixel.
using ShaderKernel = std::function<Color(const KernelContext&)>;

struct ShaderPass
{
    std::string tag;
    int renderQueue = 2000;
    ShaderKernel kernel; // null: the pass copies its source
};

class Shader : public Object
{
public:
    Shader(std::string name, std::vector<ShaderProperty> properties, std::vector<ShaderPass> passes);

    // The shader registered under `name` in the current engine, or null. The first lookup
    // reads the package's "Shaders" resource.
    static std::shared_ptr<Shader> Find(const std::string& name);
    // Registers (or replaces) a shader in the current engine's registry.
    static std::shared_ptr<Shader> Register(
        std::string name, std::vector<ShaderProperty> properties, std::vector<ShaderPass> passes);

    // A stable identifier per property name, for the whole program; never 0.
    static int PropertyToID(std::string_view name);
    // The name an identifier was made for ("" for an unknown one).
    static const std::string& PropertyName(int id);

    // Global shader values of the current engine, read by kernels through a material's
    // getters when the material has no value of its own.
    static void SetGlobalFloat(int id, float value);
    static void SetGlobalVector(int id, Vector4 value);
    static void SetGlobalTexture(int id, std::shared_ptr<Object> texture);
    static float GetGlobalFloat(int id);
    static Vector4 GetGlobalVector(int id);
    static std::shared_ptr<Object> GetGlobalTexture(int id);

    const std::vector<ShaderProperty>& properties() const { return m_properties; }
    const ShaderProperty* FindProperty(int id) const;
    const std::vector<ShaderPass>& passes() const { return m_passes; }
    // The tag of pass i as a property identifier (kept, so drawing looks up no names).
    int passTagId(int i) const { return m_passTagIds[size_t(i)]; }
    int passCount() const { return int(m_passes.size()); }
    int renderQueue() const { return m_passes.empty() ? 2000 : m_passes.front().renderQueue; }

private:
    std::vector<ShaderProperty> m_properties;
    std::vector<int> m_propertyIds; // parallel to m_properties
    std::vector<ShaderPass> m_passes;
    std::vector<int> m_passTagIds; // parallel to m_passes
};

} // namespace engine
