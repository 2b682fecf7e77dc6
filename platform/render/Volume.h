#pragma once
// Volumes: settings components with typed parameters, profiles that hold them, and the
// Volume scene component that puts a profile on the volume stack.
//
// A parameter carries a value and an override flag and is held by shared pointer, so that
// replacing one (as a setter may) is visible as a new object. Clamped parameters store the
// value they are created with as it is, and clamp later edits of `value` to their range.
// The stack answers, per component type, the component of the active volume (enabled, on an
// active object, with a profile) of highest priority (ties: the volume created first), or
// null; a destroyed component reads as gone. Volumes do not blend: the weight is only held.
// Main thread only.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "render/RenderTexture.h"

namespace engine {

class VolumeParameterBase
{
public:
    explicit VolumeParameterBase(bool overrideState) : overrideState(overrideState) {}
    virtual ~VolumeParameterBase() = default;
    bool overrideState;
    // Reads {"value": ..., "overrideState": ...} or a bare value (scene authoring).
    virtual void Read(const nlohmann::ordered_json& j) = 0;
};

template <class T>
class VolumeParameter : public VolumeParameterBase
{
public:
    explicit VolumeParameter(T v, bool overrideState = false)
        : VolumeParameterBase(overrideState), m_value(std::move(v))
    {
    }
    const T& value() const { return m_value; }
    virtual void set_value(T v) { m_value = std::move(v); }
    void Read(const nlohmann::ordered_json& j) override;

protected:
    T m_value;
};

// Scene authoring of each parameter kind (Volume.cpp).
template <>
void VolumeParameter<bool>::Read(const nlohmann::ordered_json& j);
template <>
void VolumeParameter<int>::Read(const nlohmann::ordered_json& j);
template <>
void VolumeParameter<float>::Read(const nlohmann::ordered_json& j);
template <>
void VolumeParameter<Color>::Read(const nlohmann::ordered_json& j);
template <>
void VolumeParameter<FilterMode>::Read(const nlohmann::ordered_json& j);

using BoolParameter = VolumeParameter<bool>;
using ColorParameter = VolumeParameter<Color>;

template <class T>
class ClampedParameter : public VolumeParameter<T>
{
public:
    ClampedParameter(T v, T min, T max, bool overrideState = false)
        : VolumeParameter<T>(v, overrideState), min(min), max(max)
    {
    }
    void set_value(T v) override { this->m_value = std::clamp(v, min, max); }
    const T min, max;
};

using ClampedIntParameter = ClampedParameter<int>;
using ClampedFloatParameter = ClampedParameter<float>;
using FilterModeParameter = VolumeParameter<FilterMode>;

class VolumeComponent : public Object
{
public:
    bool active = true;
    virtual bool IsActive() const { return active; }
    virtual bool IsTileCompatible() const { return false; }
    // The parameters by field name, for scene authoring.
    virtual std::vector<std::pair<const char*, VolumeParameterBase*>> parameters() { return {}; }
};

class VolumeProfile : public Object
{
public:
    template <class T>
    std::shared_ptr<T> Add()
    {
        auto c = std::make_shared<T>();
        components.push_back(c);
        return c;
    }
    template <class T>
    std::shared_ptr<T> TryGet() const
    {
        for (auto& c : components)
            if (Alive(c))
                if (auto t = std::dynamic_pointer_cast<T>(c))
                    return t;
        return nullptr;
    }
    // Adds a component of a registered type ("UIBlurVolume"); throws for an unknown one.
    std::shared_ptr<VolumeComponent> Add(const std::string& typeName);
    std::vector<std::shared_ptr<VolumeComponent>> components;
};

// Scenes author it as type "Volume" with "priority", "weight", "isGlobal" and
// "profile": {"components": [{"type": "<registered type>", "<parameter>": value, ...}]}.
class Volume : public Component
{
public:
    Volume();
    float priority = 0;
    float weight = 1;
    bool isGlobal = true;
    std::shared_ptr<VolumeProfile> sharedProfile;
    const std::shared_ptr<VolumeProfile>& profile();
    uint64_t creationOrder() const { return m_order; }

    void OnEnable() override;
    void OnDisable() override;
    std::shared_ptr<Component> Clone() const override;
    static void RegisterType();

protected:
    Volume(const Volume& o);

private:
    uint64_t m_order;
};

// The current volume stack of the engine.
class VolumeManager
{
public:
    // The component of type T on the stack, or null.
    template <class T>
    static std::shared_ptr<T> Get()
    {
        return std::dynamic_pointer_cast<T>(Find([](const VolumeComponent& c) {
            return dynamic_cast<const T*>(&c) != nullptr;
        }));
    }
    static std::shared_ptr<VolumeComponent> Find(
        const std::function<bool(const VolumeComponent&)>& is);
    static std::shared_ptr<VolumeComponent> Find(const std::string& typeName);
};

// Volume component types scenes and scripts may name.
struct VolumeComponentType
{
    std::string name;
    std::function<std::shared_ptr<VolumeComponent>()> create;
    std::function<bool(const VolumeComponent&)> is;
};

class VolumeComponentRegistry
{
public:
    static void Register(VolumeComponentType type);
    static const VolumeComponentType* Find(const std::string& name);
};

} // namespace engine
