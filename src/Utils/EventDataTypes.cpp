// GOAnim and GenericEventMenu: their creation and their scene readers. A bad value is
// refused: the reader throws, naming the setting, and the loader logs it.
#include <cmath>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "Utils/GOAnim.h"
#include "Utils/GenericEventMenu.h"
#include "Utils/MatAnim.h"
#include "Utils/UIAnim.h"
#include "anim/Animator.h"
#include "engine/ClassRegistry.h"
#include "particles/ParticleSystem.h"
#include "render/Volume.h"
#include "skeleton/SkeletonUIGraphic.h"
#include "ui/Selectable.h"

namespace tessary {

namespace {

using Json = nlohmann::ordered_json;

// Reads single settings with strict types. A missing key leaves the output as it was, so the
// defaults are the initial values of the objects being filled; a value of the wrong kind throws
// through Bad. An explicit null is a wrong kind too, except for references. It only points to the
// type name and the resolver, so it must not outlive the applySettings call that made it.
struct Reader
{
    const char* type;
    const engine::SceneRefResolver& resolve;

    // Gives messages such as: GOAnim setting 'delay': a finite number is expected. For nested data
    // only the innermost key is named.
    [[noreturn]] void Bad(const char* key, const std::string& expected) const
    {
        throw std::invalid_argument(std::string(type) + " setting '" + key + "': " + expected);
    }
    void Bool(const Json& s, const char* key, bool& out) const
    {
        if (auto it = s.find(key); it != s.end())
        {
            if (!it->is_boolean())
                Bad(key, "a boolean is expected");
            out = it->get<bool>();
        }
    }
    void Int(const Json& s, const char* key, int& out) const
    {
        if (auto it = s.find(key); it != s.end())
        {
            // A number written with a fraction part is refused, even 2.0.
            if (!it->is_number_integer())
                Bad(key, "an integer is expected");
            out = it->get<int>();
        }
    }
    // Also used for the parts of a vector, which is why it takes the key separately: a bad y is
    // reported under the vector's own key.
    float Finite(const char* key, const Json& v) const
    {
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            Bad(key, "a finite number is expected");
        return v.get<float>();
    }
    void Float(const Json& s, const char* key, float& out) const
    {
        if (auto it = s.find(key); it != s.end())
            out = Finite(key, *it);
    }
    void Text(const Json& s, const char* key, std::string& out) const
    {
        if (auto it = s.find(key); it != s.end())
        {
            if (!it->is_string())
                Bad(key, "a text is expected");
            out = it->get<std::string>();
        }
    }
    void Vec3(const Json& s, const char* key, engine::Vector3& out) const
    {
        auto it = s.find(key);
        if (it == s.end())
            return;
        if (!it->is_object())
            Bad(key, "an object {x, y, z} is expected");
        // Once the object is there, a part left out is 0 and does not keep its default: an object
        // with only y = 2 gives (0, 2, 0).
        auto part = [&](const char* n) { return it->contains(n) ? Finite(key, (*it)[n]) : 0.0f; };
        out = {part("x"), part("y"), part("z")};
    }
    template <class E>
    void Enum(const Json& s, const char* key, E& out, int lo, int hi) const
    {
        // Starts from the current value, so that a missing key writes the same value back. The
        // range is tested only when the key is present; a default outside lo to hi is not refused.
        int v = int(out);
        Int(s, key, v);
        if (s.contains(key) && (v < lo || v > hi))
            Bad(key, std::to_string(lo) + " to " + std::to_string(hi) + " is expected");
        out = E(v);
    }
    // A reference to an object of the scene: the object itself, or its component of type T.
    template <class T>
    void Ref(const Json& s, const char* key, std::shared_ptr<T>& out) const
    {
        auto it = s.find(key);
        // Null means that no object was assigned and is accepted, unlike a reference that leads
        // nowhere.
        if (it == s.end() || it->is_null())
            return;
        // A game object is what the resolver returns; any other type is looked up as a component
        // of the object referred to. With no resolver, a reference to a game object comes out null
        // and is refused below.
        if constexpr (std::is_same_v<T, engine::GameObject>)
            out = resolve ? resolve(*it) : nullptr;
        else
            out = engine::ResolveComponent<T>(resolve, *it);
        if (!out)
            Bad(key, std::is_same_v<T, engine::GameObject>
                         ? "a reference to an object of this scene is expected"
                         : "a reference to an object of this scene that carries one is expected");
    }
    // An array of objects, each read by `read`.
    template <class F>
    void Each(const Json& s, const char* key, F&& read) const
    {
        // Entries are passed to `read` in the order of the array. A bad entry throws at once, so
        // what `read` stored for the entries before it stays.
        auto it = s.find(key);
        if (it == s.end())
            return;
        if (!it->is_array())
            Bad(key, "an array is expected");
        for (auto& j : *it)
        {
            if (!j.is_object())
                Bad(key, "objects are expected");
            read(j);
        }
    }
};

// Reads every setting whatever the animType, so a bad value refuses the step even if it belongs to
// another type. The ease and the loop type are tested only for being integers.
std::shared_ptr<GOAnim::Step> ReadStep(const Reader& r, const Json& j)
{
    auto st = std::make_shared<GOAnim::Step>();
    r.Enum(j, "animType", st->animType, 0, 4);
    r.Ref(j, "targetTransform", st->targetTransform);
    r.Ref(j, "volume", st->volume);
    r.Bool(j, "hasStartValue", st->hasStartValue);
    r.Float(j, "startValue", st->startValue);
    r.Float(j, "endValue", st->endValue);
    r.Vec3(j, "startVector", st->startVector);
    r.Vec3(j, "endVector", st->endVector);
    r.Bool(j, "isAddOn", st->isAddOn);
    r.Float(j, "delay", st->delay);
    r.Int(j, "ease", st->ease);
    r.Bool(j, "loop", st->loop);
    r.Int(j, "loops", st->loops);
    r.Int(j, "loopType", st->loopType);
    r.Float(j, "duration", st->duration);
    r.Bool(j, "disableAfterPlay", st->disableAfterPlay);
    return st;
}

// As with a step, all settings are read whatever the configType. A broken reference to an animator
// therefore refuses a config of any type, while one that is missing or null is accepted.
std::shared_ptr<GenericEventConfig> ReadConfig(const Reader& r, const Json& j)
{
    using C = GenericEventConfig;
    auto c = std::make_shared<C>();
    r.Text(j, "desc", c->desc);
    r.Enum(j, "configType", c->configType, 0, 6);
    r.Ref(j, "gameObject", c->gameObject);
    r.Bool(j, "makeActive", c->makeActive);
    r.Ref(j, "particle", c->particle);
    r.Ref(j, "animator", c->animator);
    r.Int(j, "animLayer", c->animLayer);
    r.Text(j, "animStateName", c->animStateName);
    r.Float(j, "animBlendRate", c->animBlendRate);
    r.Ref(j, "skeletonGraphic", c->skeletonGraphic);
    r.Int(j, "spineTrack", c->spineTrack);
    r.Text(j, "spineAnimState", c->spineAnimState);
    r.Bool(j, "spineLoop", c->spineLoop);
    r.Ref(j, "uiAnim", c->uiAnim);
    r.Int(j, "uiAnimSeqIdx", c->uiAnimSeqIdx);
    r.Bool(j, "uiAnimForceComplete", c->uiAnimForceComplete);
    r.Ref(j, "matAnim", c->matAnim);
    r.Float(j, "delay", c->delay);
    r.Bool(j, "mute", c->mute);
    r.Bool(j, "onlyOnce", c->onlyOnce);
    return c;
}

std::shared_ptr<GenericEventMenuItem> ReadItem(const Reader& r, const Json& j)
{
    auto it = std::make_shared<GenericEventMenuItem>();
    r.Text(j, "desc", it->desc);
    r.Text(j, "name", it->name);
    r.Bool(j, "log", it->log);
    r.Bool(j, "mute", it->mute);
    r.Bool(j, "onlyOnce", it->onlyOnce);
    // This range starts at 1, so a trigger type of 0 in the scene is refused.
    r.Enum(j, "triggerType", it->triggerType, 1, 5);
    r.Ref(j, "button", it->button);
    r.Ref(j, "menu", it->menu);
    r.Int(j, "messageIndex", it->messageIndex);
    r.Int(j, "priority", it->priority);
    // The key is spelled this way in the scene data and in the settings read here; correcting it
    // in one place only would make the reference silently stay unset.
    r.Ref(j, "followOjbect1", it->followOjbect1);
    r.Bool(j, "followActiveEvent1", it->followActiveEvent1);
    r.Bool(j, "followDeactiveEvent1", it->followDeactiveEvent1);
    r.Ref(j, "followOjbect2", it->followOjbect2);
    r.Bool(j, "followActiveEvent2", it->followActiveEvent2);
    r.Bool(j, "followDeactiveEvent2", it->followDeactiveEvent2);
    r.Bool(j, "isActiveInLastFrame1", it->isActiveInLastFrame1);
    r.Bool(j, "isActiveInLastFrame2", it->isActiveInLastFrame2);
    // The configs go into the item in their authored order. If one is bad, the throw leaves
    // ReadItem and the whole item is dropped with it.
    r.Each(j, "configs", [&](const Json& c) { it->configs.push_back(ReadConfig(r, c)); });
    return it;
}

// Takes the keys by value, so the base type's own list is not changed by the additions.
std::vector<std::string> With(std::vector<std::string> keys, std::initializer_list<const char*> more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

} // namespace

// The fixed script replaces any authored one; then the base loads it and runs "Awake".
void GOAnim::Awake()
{
    scriptFile = kScript;
    LuaBehaviour::Awake();
}

void GenericEventMenu::Awake()
{
    // Set before the base call for the same reason as in GOAnim.
    scriptFile = kScript;
    LuaBehaviour::Awake();
}

void GOAnim::RegisterType()
{
    engine::ComponentType type;
    type.name = "GOAnim";
    type.baseName = "LuaBehaviour";
    type.create = [] { return std::make_shared<GOAnim>(); };
    // The keys added here are the ones applySettings reads beyond those of the base; a new setting
    // belongs in both places.
    type.settingKeys = With(LuaBehaviour::SettingKeys(), {"sequences"});
    type.applySettings = [](engine::Component& c, const Json& s, const engine::SceneRefResolver& resolve) {
        // The cast is unchecked and relies on the component having been made by this type's
        // `create`.
        auto& a = static_cast<GOAnim&>(c);
        LuaBehaviour::ReadSettings(a, s, resolve);
        // Data that is not an object has already gone to the base reader; there are no keys to
        // look for in it here.
        if (!s.is_object())
            return;
        Reader r{"GOAnim", resolve};
        r.Each(s, "sequences", [&](const Json& j) {
            auto seq = std::make_shared<TweenSequence>();
            r.Text(j, "name", seq->name);
            r.Bool(j, "playOnAwake", seq->playOnAwake);
            r.Each(j, "steps", [&](const Json& sj) { seq->steps.push_back(ReadStep(r, sj)); });
            // Added only after its steps were read: if the second sequence has a bad step, the
            // component keeps the first one and nothing of the second.
            a.sequences.push_back(std::move(seq));
        });
    };
    engine::ClassRegistry::Register(std::move(type));
}

void GenericEventMenu::RegisterType()
{
    engine::ComponentType type;
    type.name = "GenericEventMenu";
    type.baseName = "LuaBehaviour";
    type.create = [] { return std::make_shared<GenericEventMenu>(); };
    type.settingKeys = With(LuaBehaviour::SettingKeys(), {"messagePreset", "menuItems"});
    type.applySettings = [](engine::Component& c, const Json& s, const engine::SceneRefResolver& resolve) {
        auto& m = static_cast<GenericEventMenu&>(c);
        LuaBehaviour::ReadSettings(m, s, resolve);
        if (!s.is_object())
            return;
        Reader r{"GenericEventMenu", resolve};
        // Read by hand because Each accepts only objects as entries, and these are texts.
        if (auto it = s.find("messagePreset"); it != s.end())
        {
            if (!it->is_array())
                r.Bad("messagePreset", "an array of texts is expected");
            for (auto& t : *it)
            {
                if (!t.is_string())
                    r.Bad("messagePreset", "an array of texts is expected");
                // Texts before a bad entry stay in the list. The throw also skips the menu items,
                // which are read afterwards.
                m.messagePreset.push_back(t.get<std::string>());
            }
        }
        // An item joins the menu only when it was read completely, so the menu never holds a
        // half-filled one.
        r.Each(s, "menuItems", [&](const Json& j) { m.menuItems.push_back(ReadItem(r, j)); });
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
