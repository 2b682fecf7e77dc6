#pragma once
// Base of every engine object (scene objects, components, bundles, clips...).
//
// Ownership: engine objects are held by std::shared_ptr. Destroying one never frees it:
// it stays a valid C++ object that reports IsAlive() == false, so handles kept by C++ or
// by scripts can ask instead of crashing. A component counts as alive during its own
// OnDisable and OnDestroy handlers.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// How the authoring side treats an object; the headless engine only keeps the flags.
enum class HideFlags : uint8_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,        // not saved in the editor or builds, not unloaded as unused
    HideAndDontSave = 61, // hidden and not saved
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) { return HideFlags(uint8_t(uint8_t(a) | uint8_t(b))); }
constexpr bool HasFlags(HideFlags set, HideFlags f) { return (uint8_t(set) & uint8_t(f)) == uint8_t(f); }

class Object : public std::enable_shared_from_this<Object>
{
public:
    Object();
    virtual ~Object() = default;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return m_alive; }
    int64_t GetInstanceID() const { return m_id; }
    const std::string& name() const { return m_name; }
    virtual void set_name(std::string n) { m_name = std::move(n); }
    HideFlags hideFlags = HideFlags::None;

    // Destroys a scene object or component at the end of the current frame, or after
    // `delaySeconds` of scaled time. Other objects (bundles, clips...) die at once.
    static void Destroy(const std::shared_ptr<Object>& obj, float delaySeconds = 0.0f);
    static void DestroyImmediate(const std::shared_ptr<Object>& obj);
    // Keeps a root scene object (or the root of a component's object) across scene loads.
    static void DontDestroyOnLoad(const std::shared_ptr<Object>& obj);

    // Called by the engine when the object dies; subclasses release their resources here.
    virtual void OnObjectDestroyed() {}

    // Told of each object that dies (its most derived address), so a script host can visit
    // only the proxies of dead objects; one per process, null for none.
    using DeathObserver = void (*)(const void* object);
    static constexpr bool kReportsDeaths = true;
    static void SetDeathObserver(DeathObserver fn) { s_deathObserver = fn; }

protected:
    // For the copies that Instantiate makes: a new identity with the same name.
    Object(const Object& o) : std::enable_shared_from_this<Object>(), m_id(NextId()), m_name(o.m_name) {}
    static int64_t NextId();

    friend class Engine;
    friend class GameObject;
    friend class Component;
    void markDead()
    {
        m_alive = false;
        if (s_deathObserver)
            s_deathObserver(dynamic_cast<const void*>(this));
    }

private:
    static inline DeathObserver s_deathObserver = nullptr;
    bool m_alive = true;
    int64_t m_id;
    std::string m_name;
};

// The text form of an object as the engine prints one: "<name> (<type>)", the type being its
// class name without namespace ("Canvas (GameObject)"); empty for null or destroyed objects.
std::string TextOf(const Object* obj);
template <typename T>
std::string TextOf(const std::shared_ptr<T>& obj) { return TextOf(static_cast<const Object*>(obj.get())); }

// True when `obj` is non-null and alive (the engine's "truthy object" test).
inline bool Alive(const Object* obj) { return obj && obj->IsAlive(); }
template <typename T>
bool Alive(const std::shared_ptr<T>& obj) { return obj && obj->IsAlive(); }

} // namespace engine
