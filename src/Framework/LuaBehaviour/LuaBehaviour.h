#pragma once
// A scene component bound to one Lua instance table (`_scriptEnv`), made by XLuaManager from
// `scriptFile` (or from script text through LoadString), that forwards the engine's callbacks
// to the script's functions.
//
// Script protocol (every function optional, each called with the instance table first):
// "Awake", "OnEnable", "Start", "Update", "FixedUpdate", "LateUpdate", "OnTriggerEnter2D" /
// "OnTriggerStay2D" / "OnTriggerExit2D" (table, collider), "OnParticleCollision" (table,
// object), "OnDisable", "OnDestroy", "OnAnimatorEvent" (table, text), and the functions named
// in CallLuaMethod (table, value).
//
// The functions are looked up once per load (ReloadLuaFunction; "Awake" and CallLuaMethod's
// are read on each use); the table also gets "gameObject", "transform" and "luaBehaviour",
// set after the host's keys and the injections. A loaded component refuses further loads
// until ClearScriptEnv. Without a table, or after ClearScriptEnv, every forwarded event does
// nothing. Script errors propagate to the engine, which logs them against the handler.
//
// The engine's walks run the Update, FixedUpdate and LateUpdate of plain LuaBehaviours (not
// subclasses) in Lua: each kind has a list with a slot per behaviour in creation order, holding
// the function while the behaviour is enabled and started, and a stretch of them is one call
// into Lua (lua/CallList.h). Order, errors and logs are those of one call per behaviour.
//
// OnDestroy calls the script's "OnDestroy", then drops the callables, the injections and
// the table (also when the script's "OnDestroy" fails); while
// ApplicationUtil::ApplicationDestroy is set it returns at once. Main thread only.
//
// Scene settings (type "LuaBehaviour"): "comment", "stringParam", "scriptFile",
// "injections": [{"name": .., "obj": {"$ref": id}}], "injectionStrings": [{"name", "value"}].
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Framework/LuaBehaviour/Injection.h"
#include "engine/ClassRegistry.h"
#include "engine/GameObject.h"
#include "lua/Lua.h"

namespace tessary {

class LuaBehaviour : public engine::Component
{
public:
    using TableCall = std::function<void(const lua::Table&)>;
    using TriggerCall = std::function<void(const lua::Table&, engine::Collider2D*)>;
    using ObjectCall = std::function<void(const lua::Table&, engine::GameObject*)>;
    using TextCall = std::function<void(const lua::Table&, const std::string&)>;

    std::string comment;
    std::string stringParam;
    std::vector<Injection> injections;
    std::vector<InjectionString> injectionStrings;
    std::string scriptFile;
    lua::Table _scriptEnv;

    // The default script of a subclass; empty here.
    virtual std::string GetDefaultLuaScript() { return {}; }

    const lua::Table& scriptEnv() const { return _scriptEnv; }

    // Drops the table and the cached functions; a later load may follow.
    void ClearScriptEnv();
    // Nothing when a table exists or `path` is empty. Otherwise scriptFile = path, the host
    // makes the table (throws when the script is missing or fails) and the functions are
    // cached.
    void LoadScript(const std::string& path);
    void ManualLoadScript();
    // An instance of script text; nothing when a table exists or `content` is empty.
    void LoadString(const std::string& content, const std::string& chunkName = "");
    // Sets "gameObject", "transform" and "luaBehaviour" and caches the functions again.
    void ReloadLuaFunction();
    void DestroySelf(float delay);
    // Calls the script's function `name` with (table, param) when it has one. Throws
    // std::logic_error without a table.
    void CallLuaMethod(const std::string& name, const lua::Ref& param);
    // The entry that animation events call by this name with their text.
    void OnAnimatorEvent(const std::string& eventName);

    // Engine handlers.
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerStay2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;
    void OnParticleCollision(engine::GameObject* other) override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnObjectDestroyed() override;
    bool CallMethod(const std::string& method, const std::string& text) override;

    // Reads the scene settings above into `self` (subclasses' readers call it first).
    // The authored "injections" list of a settings object (also a state behaviour's).
    static std::vector<Injection> ReadInjections(const nlohmann::ordered_json& settings,
        const engine::SceneRefResolver& resolve);
    // The setting keys ReadSettings reads (others are warned about when a scene is loaded).
    static std::vector<std::string> SettingKeys();
    static void ReadSettings(LuaBehaviour& self, const nlohmann::ordered_json& settings,
        const engine::SceneRefResolver& resolve);
    // Registers the scene component type "LuaBehaviour".
    static void RegisterType();

protected:
    TableCall luaStart;
    TextCall onAnimatorEvent;
    TableCall luaUpdate;
    TriggerCall luaTriggerEnter2D;
    TriggerCall luaTriggerStay2D;
    TriggerCall luaTriggerExit2D;
    ObjectCall luaParticleCollision;
    TableCall luaEnable;
    TableCall luaDisable;
    TableCall luaFixedUpdate;
    TableCall luaLateUpdate;
    TableCall luaOnDestroy;

    engine::FrameBatch* frameBatch() override;

private:
    class Batch;
    void dropFunctions();
    void updateFrameHandlers(); // the engine walks only the handlers the script has
    void syncBatch();           // the batch's slots hold the functions the walks would call

    // FixedUpdate, Update, LateUpdate as Lua functions, for the batch.
    lua::Ref m_frameFns[3];
    bool m_inBatch[3] = {};
    Batch* m_batch = nullptr;
    size_t m_slot = SIZE_MAX;
};

} // namespace tessary
