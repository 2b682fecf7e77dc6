#include "Framework/LuaBehaviour/LuaBehaviour.h"

#include <stdexcept>
#include <typeinfo>

#include "Framework/Utils/ApplicationUtil.h"
#include "engine/Engine.h"
#include "lua/CallList.h"
#include "physics2d/Physics2D.h"
#include "ScriptHost/XLuaManager.h"

namespace tessary {

namespace {

// A script function as a callable, or an empty one when the table has no function there
// (also kept as a value in `keep`).
template <class F>
F Lookup(const lua::Table& t, const char* name, lua::Ref* keep = nullptr)
{
    lua::Ref v = t.get<lua::Ref>(name);
    const bool fn = v.type() == LUA_TFUNCTION;
    if (keep)
        *keep = fn ? v : lua::Ref();
    return fn ? v.as<F>() : F{};
}


int KindIndex(uint8_t kind)
{
    return kind == engine::Component::kFixedUpdateHandler ? 0 : kind == engine::Component::kUpdateHandler ? 1 : 2;
}

} // namespace

// The per-frame functions of the plain LuaBehaviours of one engine: a call list per kind,
// with a slot per member in creation order (the engine's walk order).
class LuaBehaviour::Batch : public engine::FrameBatch
{
public:
    void Joined(engine::Component& c) override
    {
        auto& b = static_cast<LuaBehaviour&>(c);
        b.m_slot = members.size();
        members.push_back(&b);
        for (auto& list : lists)
            list.push_back();
        b.syncBatch();
    }

    void Compacted() override
    {
        std::vector<char> drop(members.size());
        for (size_t i = 0; i < members.size(); ++i)
            if (!members[i]->IsAlive())
            {
                drop[i] = 1;
                members[i]->m_batch = nullptr;
                members[i]->m_slot = SIZE_MAX;
            }
        for (auto& list : lists)
            list.eraseIf([&](size_t slot) { return drop[slot] != 0; });
        size_t w = 0;
        for (size_t r = 0; r < members.size(); ++r)
            if (!drop[r])
            {
                members[w] = members[r];
                members[w]->m_slot = w;
                ++w;
            }
        members.resize(w);
    }

    void RunFrameHandlers(uint8_t kind, const char* where, engine::Component& first, engine::Component& last) override
    {
        const size_t a = static_cast<LuaBehaviour&>(first).m_slot, b = static_cast<LuaBehaviour&>(last).m_slot;
        if (a == SIZE_MAX || b == SIZE_MAX)
            return;
        lists[KindIndex(kind)].run(a, b, [&](size_t slot, const lua::Error& error) {
            try
            {
                throw error;
            }
            catch (...)
            {
                engine::LogCurrentException(where, slot < members.size() ? members[slot] : nullptr);
            }
        });
    }

    std::vector<LuaBehaviour*> members;
    lua::CallList lists[3];
};

engine::FrameBatch* LuaBehaviour::frameBatch()
{
    if (typeid(*this) != typeid(LuaBehaviour))
        return nullptr;
    m_batch = &engine::Engine::Current().LayerState<Batch>();
    return m_batch;
}

void LuaBehaviour::syncBatch()
{
    if (!m_batch || m_slot == SIZE_MAX)
        return;
    const bool ready = frameReady() && IsAlive() && _scriptEnv.isSet();
    for (int k = 0; k < 3; ++k)
    {
        const bool want = ready && m_frameFns[k].isSet();
        if (want)
        {
            if (!m_batch->lists[k].set(m_slot, m_frameFns[k], _scriptEnv))
            {
                // A function of another state than the batch's: called one by one from now.
                for (auto& list : m_batch->lists)
                    list.clear(m_slot);
                m_batch = nullptr;
                LeaveFrameBatch();
                return;
            }
        }
        else if (m_inBatch[k])
            m_batch->lists[k].clear(m_slot);
        m_inBatch[k] = want;
    }
}

void LuaBehaviour::dropFunctions()
{
    luaStart = nullptr;
    onAnimatorEvent = nullptr;
    luaUpdate = nullptr;
    luaTriggerEnter2D = nullptr;
    luaTriggerStay2D = nullptr;
    luaTriggerExit2D = nullptr;
    luaParticleCollision = nullptr;
    luaEnable = nullptr;
    luaDisable = nullptr;
    luaFixedUpdate = nullptr;
    luaLateUpdate = nullptr;
    luaOnDestroy = nullptr;
    for (auto& fn : m_frameFns)
        fn = lua::Ref();
    updateFrameHandlers();
    syncBatch();
}

void LuaBehaviour::updateFrameHandlers()
{
    // Only for this class itself: a subclass may have per-frame work of its own.
    if (typeid(*this) != typeid(LuaBehaviour))
        return;
    SetFrameHandlers(uint8_t((luaFixedUpdate ? kFixedUpdateHandler : 0) |
                             (luaUpdate ? kUpdateHandler : 0) |
                             (luaLateUpdate ? kLateUpdateHandler : 0)));
}

void LuaBehaviour::ClearScriptEnv()
{
    // The cached functions go too: called without a table they could only fail every frame.
    dropFunctions();
    _scriptEnv = lua::Table();
}

void LuaBehaviour::LoadScript(const std::string& path)
{
    if (!_scriptEnv.isNil() || path.empty())
        return;
    scriptFile = path;
    _scriptEnv = XLuaManager::InstanceFor(this)->LoadScript(this, scriptFile, &injections, &injectionStrings);
    ReloadLuaFunction();
}

void LuaBehaviour::ManualLoadScript()
{
    LoadScript(scriptFile);
}

void LuaBehaviour::LoadString(const std::string& content, const std::string& chunkName)
{
    if (!_scriptEnv.isNil() || content.empty())
        return;
    _scriptEnv = XLuaManager::InstanceFor(this)->ExecuteScript(content, chunkName, this);
    ReloadLuaFunction();
}

void LuaBehaviour::ReloadLuaFunction()
{
    if (_scriptEnv.isNil())
        return;
    _scriptEnv.set("gameObject", gameObject());
    _scriptEnv.set("transform", transform());
    _scriptEnv.set("luaBehaviour", this);
    luaStart = Lookup<TableCall>(_scriptEnv, "Start");
    luaOnDestroy = Lookup<TableCall>(_scriptEnv, "OnDestroy");
    luaUpdate = Lookup<TableCall>(_scriptEnv, "Update", &m_frameFns[1]);
    luaFixedUpdate = Lookup<TableCall>(_scriptEnv, "FixedUpdate", &m_frameFns[0]);
    luaLateUpdate = Lookup<TableCall>(_scriptEnv, "LateUpdate", &m_frameFns[2]);
    luaTriggerEnter2D = Lookup<TriggerCall>(_scriptEnv, "OnTriggerEnter2D");
    luaTriggerStay2D = Lookup<TriggerCall>(_scriptEnv, "OnTriggerStay2D");
    luaTriggerExit2D = Lookup<TriggerCall>(_scriptEnv, "OnTriggerExit2D");
    luaParticleCollision = Lookup<ObjectCall>(_scriptEnv, "OnParticleCollision");
    luaEnable = Lookup<TableCall>(_scriptEnv, "OnEnable");
    luaDisable = Lookup<TableCall>(_scriptEnv, "OnDisable");
    onAnimatorEvent = Lookup<TextCall>(_scriptEnv, "OnAnimatorEvent");
    updateFrameHandlers();
    syncBatch();
}

void LuaBehaviour::DestroySelf(float delay)
{
    engine::Object::Destroy(gameObjectPtr(), delay > 0 ? delay : 0.0f);
}

void LuaBehaviour::CallLuaMethod(const std::string& name, const lua::Ref& param)
{
    if (_scriptEnv.isNil())
        throw std::logic_error("LuaBehaviour.CallLuaMethod: '" + this->name() + "' has no script table");
    lua::Ref fn = _scriptEnv.get<lua::Ref>(name);
    if (fn.type() == LUA_TFUNCTION)
        fn.as<lua::Function>().call(_scriptEnv, param);
}

void LuaBehaviour::OnAnimatorEvent(const std::string& eventName)
{
    if (onAnimatorEvent && _scriptEnv.isSet())
        onAnimatorEvent(_scriptEnv, eventName);
}

bool LuaBehaviour::CallMethod(const std::string& method, const std::string& text)
{
    if (method != "OnAnimatorEvent")
        return false;
    OnAnimatorEvent(text);
    return true;
}

void LuaBehaviour::Awake()
{
    if (!scriptFile.empty())
        LoadScript(scriptFile);
    if (_scriptEnv.isNil())
        return;
    if (auto awake = Lookup<TableCall>(_scriptEnv, "Awake"))
        awake(_scriptEnv);
}

// The per-frame handlers test the callable first: most scripts lack most functions.
void LuaBehaviour::Start()
{
    syncBatch();
    if (luaStart && _scriptEnv.isSet())
        luaStart(_scriptEnv);
}

void LuaBehaviour::Update()
{
    if (luaUpdate && _scriptEnv.isSet())
        luaUpdate(_scriptEnv);
}

void LuaBehaviour::FixedUpdate()
{
    if (luaFixedUpdate && _scriptEnv.isSet())
        luaFixedUpdate(_scriptEnv);
}

void LuaBehaviour::LateUpdate()
{
    if (luaLateUpdate && _scriptEnv.isSet())
        luaLateUpdate(_scriptEnv);
}

void LuaBehaviour::OnTriggerEnter2D(engine::Collider2D* other)
{
    if (luaTriggerEnter2D && _scriptEnv.isSet())
        luaTriggerEnter2D(_scriptEnv, other);
}

void LuaBehaviour::OnTriggerStay2D(engine::Collider2D* other)
{
    if (luaTriggerStay2D && _scriptEnv.isSet())
        luaTriggerStay2D(_scriptEnv, other);
}

void LuaBehaviour::OnTriggerExit2D(engine::Collider2D* other)
{
    if (luaTriggerExit2D && _scriptEnv.isSet())
        luaTriggerExit2D(_scriptEnv, other);
}

void LuaBehaviour::OnParticleCollision(engine::GameObject* other)
{
    if (luaParticleCollision && _scriptEnv.isSet())
        luaParticleCollision(_scriptEnv, other);
}

void LuaBehaviour::OnEnable()
{
    syncBatch();
    if (luaEnable && _scriptEnv.isSet())
        luaEnable(_scriptEnv);
}

void LuaBehaviour::OnDisable()
{
    syncBatch();
    if (luaDisable && _scriptEnv.isSet())
        luaDisable(_scriptEnv);
}

void LuaBehaviour::OnObjectDestroyed()
{
    syncBatch();
    engine::Component::OnObjectDestroyed();
}

void LuaBehaviour::OnDestroy()
{
    if (ApplicationUtil::ApplicationDestroy)
        return;
    // Everything is released even when the script's OnDestroy raises.
    struct Release
    {
        LuaBehaviour& self;
        ~Release()
        {
            self.dropFunctions();
            self.injections.clear();
            self.injectionStrings.clear();
            self._scriptEnv = lua::Table();
        }
    } release{*this};
    if (luaOnDestroy && _scriptEnv.isSet())
    {
        TableCall onDestroy = std::move(luaOnDestroy);
        onDestroy(_scriptEnv);
    }
}

std::vector<Injection> LuaBehaviour::ReadInjections(const nlohmann::ordered_json& s,
    const engine::SceneRefResolver& resolve)
{
    std::vector<Injection> out;
    if (auto it = s.find("injections"); it != s.end() && it->is_array())
        for (const auto& j : *it)
        {
            Injection injection;
            injection.name = j.value("name", std::string());
            if (auto obj = j.find("obj"); obj != j.end() && resolve)
                injection.obj = resolve(*obj);
            out.push_back(std::move(injection));
        }
    return out;
}

void LuaBehaviour::ReadSettings(LuaBehaviour& self, const nlohmann::ordered_json& s,
    const engine::SceneRefResolver& resolve)
{
    if (!s.is_object())
        return;
    self.comment = s.value("comment", std::string());
    self.stringParam = s.value("stringParam", std::string());
    self.scriptFile = s.value("scriptFile", std::string());
    self.injections = ReadInjections(s, resolve);
    self.injectionStrings.clear();
    if (auto it = s.find("injectionStrings"); it != s.end() && it->is_array())
        for (const auto& j : *it)
            self.injectionStrings.push_back({j.value("name", std::string()), j.value("value", std::string())});
}

std::vector<std::string> LuaBehaviour::SettingKeys()
{
    return {"comment", "stringParam", "scriptFile", "injections", "injectionStrings"};
}

void LuaBehaviour::RegisterType()
{
    engine::ComponentType type;
    type.name = "LuaBehaviour";
    type.create = [] { return std::make_shared<LuaBehaviour>(); };
    type.settingKeys = SettingKeys();
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver& resolve) {
        ReadSettings(static_cast<LuaBehaviour&>(c), s, resolve);
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
