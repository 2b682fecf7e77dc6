// Scene readers of the scene helper components. A bad value is refused: the reader throws,
// naming the setting, and the loader logs it (the component keeps what was read before it).
#include <cmath>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "Utils/DelayAction.h"
#include "Utils/FollowSceneObject.h"
#include "Utils/ParticleMaterialPositionSetter.h"
#include "Utils/RestoreMaterialInfo.h"
#include "Utils/SpriteModifier.h"
#include "Utils/TrailRendererScaler.h"
#include "engine/ClassRegistry.h"

namespace tessary {

namespace {

using Json = nlohmann::ordered_json;

// Builds messages such as "DelayAction setting 'delayTime': a finite number is expected". It never
// returns, so the readers below can use the value straight after their check.
[[noreturn]] void Bad(const char* type, const char* key, const char* expected)
{
    throw std::invalid_argument(std::string(type) + " setting '" + key + "': " + expected);
}

// A missing key leaves `out` as it was, so the component's default stands. Any other JSON type is
// refused, including null and the numbers 0 and 1.
void Bool(const char* type, const Json& s, const char* key, bool& out)
{
    auto it = s.find(key);
    if (it == s.end())
        return;
    if (!it->is_boolean())
        Bad(type, key, "a boolean is expected");
    out = it->get<bool>();
}

float FiniteOf(const char* type, const char* key, const Json& v)
{
    // The type test has to come first: get<double>() on a text would throw the JSON library's own
    // error, which does not name the setting.
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        Bad(type, key, "a finite number is expected");
    return v.get<float>();
}

// As with Bool, an absent key keeps the value already in `out`.
void Number(const char* type, const Json& s, const char* key, float& out)
{
    if (auto it = s.find(key); it != s.end())
        out = FiniteOf(type, key, *it);
}

void Text(const char* type, const Json& s, const char* key, std::string& out)
{
    auto it = s.find(key);
    if (it == s.end())
        return;
    // An empty text is accepted and overwrites the default; null is refused.
    if (!it->is_string())
        Bad(type, key, "a text is expected");
    out = it->get<std::string>();
}

// {x, y, z}: missing parts read 0.
void Vec3(const char* type, const Json& s, const char* key, engine::Vector3& out)
{
    auto it = s.find(key);
    if (it == s.end())
        return;
    if (!it->is_object())
        Bad(type, key, "an object {x, y, z} is expected");
    // A bad part is reported under the key of the whole vector. The parts are all read before
    // `out` is assigned, so a throw leaves it unchanged. With {"x": 2} the result is (2, 0, 0),
    // whatever `out` held before.
    auto part = [&](const char* n) { return it->contains(n) ? FiniteOf(type, key, (*it)[n]) : 0.0f; };
    out = {part("x"), part("y"), part("z")};
}

// {r, g, b, a}: missing parts read 1.
void Colour(const char* type, const Json& s, const char* key, engine::Color& out)
{
    auto it = s.find(key);
    if (it == s.end())
        return;
    if (!it->is_object())
        Bad(type, key, "an object {r, g, b, a} is expected");
    // The default of 1 also covers alpha: {"r": 0.5} gives (0.5, 1, 1, 1), an opaque colour.
    auto part = [&](const char* n) { return it->contains(n) ? FiniteOf(type, key, (*it)[n]) : 1.0f; };
    out = {part("r"), part("g"), part("b"), part("a")};
}

// Fills in the name and the factory only. A type with settings must add its keys and its reader
// before it is registered. T needs a public default constructor for make_shared.
template <class T>
engine::ComponentType TypeOf(const char* name)
{
    engine::ComponentType type;
    type.name = name;
    type.create = [] { return std::make_shared<T>(); };
    return type;
}

} // namespace

void DelayAction::RegisterType()
{
    auto type = TypeOf<DelayAction>("DelayAction");
    type.settingKeys = {"delayActionEnum", "delayTime"};
    type.applySettings = [](engine::Component& c, const Json& s, const engine::SceneRefResolver&) {
        auto& a = static_cast<DelayAction&>(c);
        if (!s.is_object())
            return;
        if (auto it = s.find("delayActionEnum"); it != s.end())
        {
            static const char* const kNames[] = {"Disable", "DisactiveGameObject", "DestroyGameObject"};
            // -1 stands for "not recognised" and fails the range check below, so a wrong JSON
            // type, an unknown name and an out-of-range number end in the same error.
            // "DestroyGameObject" gives 2; the number 2.0 is refused because it is not stored as
            // an integer.
            int v = -1;
            if (it->is_number_integer())
                v = it->get<int>();
            else if (it->is_string())
                for (int i = 0; i < 3; ++i)
                    if (*it == kNames[i])
                        v = i;
            if (v < 0 || v > 2)
                Bad("DelayAction", "delayActionEnum",
                    "0, 1, 2, \"Disable\", \"DisactiveGameObject\" or \"DestroyGameObject\" is expected");
            // The position in kNames is the enum value, so the order of the names must follow
            // DelayActionEnum.
            a.delayActionEnum = DelayActionEnum(v);
        }
        Number("DelayAction", s, "delayTime", a.delayTime);
    };
    engine::ClassRegistry::Register(std::move(type));
}

void FollowSceneObject::RegisterType()
{
    auto type = TypeOf<FollowSceneObject>("FollowSceneObject");
    // These are the five keys that the reader below looks up; change both together.
    type.settingKeys = {"targetName", "offset", "onlyX", "willStop", "stopAtX"};
    type.applySettings = [](engine::Component& c, const Json& s, const engine::SceneRefResolver&) {
        auto& f = static_cast<FollowSceneObject&>(c);
        if (!s.is_object())
            return;
        const char* t = "FollowSceneObject";
        // The order of the reads decides what survives an error: a bad "offset" leaves targetName
        // set and the three later settings at their defaults.
        Text(t, s, "targetName", f.targetName);
        Vec3(t, s, "offset", f.offset);
        Bool(t, s, "onlyX", f.onlyX);
        Bool(t, s, "willStop", f.willStop);
        Number(t, s, "stopAtX", f.stopAtX);
    };
    engine::ClassRegistry::Register(std::move(type));
}

void ParticleMaterialPositionSetter::RegisterType()
{
    auto type = TypeOf<ParticleMaterialPositionSetter>("ParticleMaterialPositionSetter");
    type.settingKeys = {"root"};
    type.applySettings = [](engine::Component& c, const Json& s, const engine::SceneRefResolver& resolve) {
        auto& p = static_cast<ParticleMaterialPositionSetter&>(c);
        if (!s.is_object())
            return;
        // An explicit null counts as no root at all, while a reference that does not resolve is an
        // error. By the time of that throw p.root is already null, and Update then writes nothing.
        if (auto it = s.find("root"); it != s.end() && !it->is_null())
        {
            p.root = engine::ResolveComponent<engine::Transform>(resolve, *it);
            if (!p.root)
                Bad("ParticleMaterialPositionSetter", "root", "a reference to an object of this scene is expected");
        }
    };
    engine::ClassRegistry::Register(std::move(type));
}

void RestoreMaterialInfo::RegisterType()
{
    // With no keys and no reader, the type carries just its name and factory.
    engine::ClassRegistry::Register(TypeOf<RestoreMaterialInfo>("RestoreMaterialInfo"));
}

void SpriteModifier::RegisterType()
{
    auto type = TypeOf<SpriteModifier>("SpriteModifier");
    type.settingKeys = {"extraColor1", "extraColor2", "hasDither", "ditherScale", "ditherOffset"};
    type.applySettings = [](engine::Component& c, const Json& s, const engine::SceneRefResolver&) {
        auto& m = static_cast<SpriteModifier&>(c);
        if (!s.is_object())
            return;
        const char* t = "SpriteModifier";
        // These values reach the renderer through blockChanged, which runs from Awake alone, so a
        // value stored after that is not shown. The dither numbers are checked even when hasDither
        // is false.
        Colour(t, s, "extraColor1", m.extraColor1);
        Colour(t, s, "extraColor2", m.extraColor2);
        Bool(t, s, "hasDither", m.hasDither);
        Number(t, s, "ditherScale", m.ditherScale);
        Number(t, s, "ditherOffset", m.ditherOffset);
    };
    engine::ClassRegistry::Register(std::move(type));
}

void TrailRendererScaler::RegisterType()
{
    engine::ClassRegistry::Register(TypeOf<TrailRendererScaler>("TrailRendererScaler"));
}

} // namespace tessary
