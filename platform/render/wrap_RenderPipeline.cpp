// The render pipeline for the scripts: Engine.Render (pixels switch, the log, the ledger,
// PNG output, immediate execution), Engine.CommandBuffer, Engine.RenderTargetIdentifier,
// Engine.RTHandle, Engine.TextureRef, Engine.RendererAsset / RendererFeature / RenderPass,
// Engine.Volume (also the scene component type "Volume"), VolumeProfile, VolumeComponent,
// VolumeManager and the volume parameters, and Engine.Shader.Create.
//
// Targets: wherever a command takes one, scripts pass a RenderTargetIdentifier, an RTHandle,
// a RenderTexture, a TextureRef, a number (a temporary by property id) or nil (no source).
// Ownership: buffers, assets, identifiers and parameters made by scripts belong to them;
// Engine.CommandBuffer.Get lends a pooled buffer until Release.
#include <stdexcept>

#include "lua/Lua.h"
#include "render/Camera.h"
#include "render/CommandBuffer.h"
#include "render/Material.h"
#include "render/Pixels.h"
#include "render/RenderPass.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"
#include "render/Volume.h"

namespace {

using namespace engine;

[[maybe_unused]] const bool kVolumeTypeRegistered = [] {
    // Done at static initialization, so scenes can name the type before any script loads the
    // bindings.
    Volume::RegisterType();
    return true;
}();

// Turns whatever a script passed as a target into an identifier. Plain Lua types are decided
// first, then the bound object types in turn; an object argument that turns out to be null matches
// none of them and ends in the error.
RenderTargetIdentifier TargetAt(lua_State* L, int idx)
{
    const int t = lua_type(L, idx);
    // A missing argument is LUA_TNONE (-1) and nil is 0, so this one comparison covers both.
    if (t <= LUA_TNIL)
        return RenderTargetIdentifier::None();
    // Numbers and strings are told apart by actual type, because Lua would convert "5" to 5.
    if (t == LUA_TNUMBER)
        return RenderTargetIdentifier::Temporary(int(lua_tointeger(L, idx)));
    // A name and its identifier lead to the same target: "_UIBlurTex" gives what the number from
    // Shader.PropertyToID("_UIBlurTex") gives.
    if (t == LUA_TSTRING)
        return RenderTargetIdentifier::Temporary(Shader::PropertyToID(lua_tostring(L, idx)));
    if (lua::Is<std::shared_ptr<RenderTexture>>(L, idx))
        if (auto rt = lua::Check<std::shared_ptr<RenderTexture>>(L, idx))
            return RenderTargetIdentifier::Texture(rt);
    // The handle is resolved at this moment and the identifier returned by value, so the command
    // gets the target the handle names now.
    if (lua::Is<std::shared_ptr<RTHandle>>(L, idx))
        if (auto h = lua::Check<std::shared_ptr<RTHandle>>(L, idx))
            return h->nameID();
    // Passes the reference itself, not just the texture in it.
    if (lua::Is<std::shared_ptr<TextureRef>>(L, idx))
        if (auto r = lua::Check<std::shared_ptr<TextureRef>>(L, idx))
            return RenderTargetIdentifier::Texture(*r);
    if (lua::Is<RenderTargetIdentifier>(L, idx))
        return lua::Check<RenderTargetIdentifier>(L, idx);
    // Booleans, tables, functions and objects of other types end here, as do null objects.
    throw lua::ArgError(idx, "a render target expected (identifier, handle, texture, property id or nil)");
}

// Translates a position among the arguments, counted from 0, into a Lua stack index.
RenderTargetIdentifier Target(const lua::Varargs& a, int i)
{
    return TargetAt(a.state(), a.index(i));
}

// A string is looked up as a property name, anything else is read as an integer identifier.
int PropertyAt(const lua::Varargs& a, int i)
{
    return a.type(i) == LUA_TSTRING ? Shader::PropertyToID(a.get<std::string>(i)) : a.get<int>(i);
}

// These strings are what scripts compare against, in log records and in the kind property of an
// identifier. The switch has no default label, so compilers that check enum coverage can point out
// a kind added without a name.
const char* KindName(TargetRef::Kind k)
{
    switch (k)
    {
    case TargetRef::Kind::None: return "None";
    case TargetRef::Kind::CameraTarget: return "CameraTarget";
    case TargetRef::Kind::BuiltinCameraTarget: return "BuiltinCameraTarget";
    case TargetRef::Kind::Temporary: return "Temporary";
    case TargetRef::Kind::Texture: return "Texture";
    case TargetRef::Kind::ScreenImage: return "ScreenImage";
    }
    return "?";
}

// {kind = "Temporary", name = "_UIBlurTex"} / {kind = "Texture", id = instance id}...
lua::Table TargetTable(lua_State* L, const TargetRef& t)
{
    // Only kind is set for each target; id is added for temporaries and textures, and name for
    // temporaries alone, so scripts must expect nil for the other two.
    auto tab = lua::Table::New(L, 0, 3);
    tab.rawSet("kind", KindName(t.kind));
    if (t.kind == TargetRef::Kind::Temporary)
    {
        tab.rawSet("id", double(t.id));
        // The identifier is turned back into the property name, so a log reader sees the name the
        // script used.
        tab.rawSet("name", Shader::PropertyName(int(t.id)));
    }
    else if (t.kind == TargetRef::Kind::Texture)
        tab.rawSet("id", double(t.id));
    return tab;
}

// Flattens one log record into a new table. Objects appear as numeric ids rather than references,
// so keeping a record does not keep a texture, material or camera alive.
lua::Table RecordTable(lua_State* L, const RenderCommandRecord& r)
{
    auto t = lua::Table::New(L, 0, 13);
    t.rawSet("kind", RenderCommandKindName(r.kind));
    // Identifier 0 stands for no name and becomes an empty string; property below follows the same
    // rule.
    t.rawSet("buffer", r.buffer ? Shader::PropertyName(r.buffer) : std::string());
    t.rawSet("camera", double(r.camera));
    t.rawSet("source", TargetTable(L, r.source));
    t.rawSet("dest", TargetTable(L, r.dest));
    t.rawSet("material", double(r.material));
    t.rawSet("pass", r.pass);
    t.rawSet("property", r.property ? Shader::PropertyName(r.property) : std::string());
    t.rawSet("value", r.value);
    t.rawSet("renderer", double(r.renderer));
    // A double holds whole numbers exactly up to 2^53, so a full 32-bit mask such as 4294967295
    // arrives unchanged.
    t.rawSet("mask", double(r.mask));
    t.rawSet("mask2", double(r.mask2));
    return t;
}

// Builds the per-pixel function of a script-made pass. The property identifier is captured by
// value, but the colour is read from the material on each call, so a later SetColor takes effect
// without a new shader. Both functions need k.material to be set.
ShaderKernel ScriptKernel(const std::string& kind, int property)
{
    // A copy pass has no function of its own, and property is ignored for it.
    if (kind == "copy")
        return nullptr;
    if (kind == "fill")
        return [property](const KernelContext& k) { return k.material->GetColor(property); };
    if (kind == "multiply")
        return [property](const KernelContext& k) {
            // Without a source the destination pixel is used, so the pass tints what is already
            // there. The product is taken per channel, alpha included: (0.5, 1, 1, 1) times (0.5,
            // 0.5, 1, 1) gives (0.25, 0.5, 1, 1).
            Color c = k.source ? k.source->Sample(k.u, k.v) : k.dest;
            Color m = k.material->GetColor(property);
            return Color{c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a};
        };
    throw std::invalid_argument("pass kind '" + kind + "': \"copy\", \"fill\" or \"multiply\" expected");
}

// The match is exact and case-sensitive: "Color" is accepted, "color" throws.
ShaderPropertyType PropertyType(const std::string& s)
{
    if (s == "Float") return ShaderPropertyType::Float;
    if (s == "Int") return ShaderPropertyType::Int;
    if (s == "Color") return ShaderPropertyType::Color;
    if (s == "Vector") return ShaderPropertyType::Vector;
    if (s == "Texture") return ShaderPropertyType::Texture;
    throw std::invalid_argument("property type '" + s + "': Float, Int, Color, Vector or Texture expected");
}

// Engine.Shader.Create(name, {{name = "_Color", type = "Color"}, ...},
//     {{kind = "copy" | "fill" | "multiply", property = "_Color", tag = "", queue = 2000}, ...})
std::shared_ptr<Shader> CreateShader(const std::string& name, lua::Table properties, lua::Table passes)
{
    std::vector<ShaderProperty> props;
    // Lua arrays start at 1, so the loop runs from 1 up to and including the length.
    for (size_t i = 1; i <= properties.length(); ++i)
    {
        auto p = properties.rawGet<lua::Table>(int(i));
        props.push_back({p.rawGet<std::string>("name"), PropertyType(p.rawGet<std::string>("type"))});
    }
    std::vector<ShaderPass> list;
    for (size_t i = 1; i <= passes.length(); ++i)
    {
        auto p = passes.rawGet<lua::Table>(int(i));
        ShaderPass pass;
        // A pass table may leave out every field: kind then falls back to copy, and property stays
        // empty.
        auto kind = p.rawGet<std::optional<std::string>>("kind").value_or("copy");
        auto property = p.rawGet<std::optional<std::string>>("property");
        // Tested before the kind itself is checked, so an unknown kind without a property is
        // reported with this message rather than with the list of kinds.
        if (kind != "copy" && !property)
            throw std::invalid_argument("a \"" + kind + "\" pass needs a colour property");
        // The 0 is only ever passed for a copy pass, which ignores it; the other kinds have a
        // property by now.
        pass.kernel = ScriptKernel(kind, property ? Shader::PropertyToID(*property) : 0);
        pass.tag = p.rawGet<std::optional<std::string>>("tag").value_or("");
        pass.renderQueue = p.rawGet<std::optional<int>>("queue").value_or(2000);
        list.push_back(std::move(pass));
    }
    // Registration comes last, so an error in any property or pass throws before the shader is
    // registered.
    return Shader::Register(name, std::move(props), std::move(list));
}

// Binds a parameter type that has nothing but a value. V is the value type with const and
// reference stripped from what value() returns, so ColorParameter gives Color. Assignment goes
// through the virtual set_value, so an override in a derived type is respected.
template <class P>
void BindParameter(lua_State* L, const char* path)
{
    using V = std::remove_cvref_t<decltype(std::declval<P>().value())>;
    lua::Class<P, VolumeParameterBase>(L, path)
        .Property("value", [](const P& p) { return p.value(); }, [](P& p, V v) { p.set_value(v); });
}

} // namespace

LUA_BINDINGS(RenderPipeline)
{
    lua::Class<RenderTargetIdentifier>(L, "Engine.RenderTargetIdentifier")
        .Static("Temporary", [](lua::Varargs a) { return RenderTargetIdentifier::Temporary(PropertyAt(a, 0)); })
        .Static("Texture", [](std::shared_ptr<RenderTexture> t) {
            // Stricter than the commands, where nil is a valid target meaning none: here a null
            // texture is an error.
            if (!t)
                throw std::invalid_argument("a render texture is needed");
            return RenderTargetIdentifier::Texture(std::move(t));
        })
        .Static("CameraTarget", &RenderTargetIdentifier::CameraTarget)
        .Static("BuiltinCameraTarget", &RenderTargetIdentifier::BuiltinCameraTarget)
        .Static("ScreenImage", &RenderTargetIdentifier::ScreenImage)
        .Property("kind", [](const RenderTargetIdentifier& t) { return std::string(KindName(t.kind)); });

    lua::Class<RTHandle>(L, "Engine.RTHandle")
        .Property("nameID", &RTHandle::nameID)
        .Property("rt", &RTHandle::rtPtr);

    lua::Class<TextureRef>(L, "Engine.TextureRef")
        .Property("texture", [](const TextureRef& r) {
            // get() decides whether the reference still counts; if it yields nothing, the script
            // sees nil even when the texture field holds a pointer.
            return r.get() ? r.texture : std::shared_ptr<RenderTexture>();
        })
        .Property("stale", &TextureRef::stale);

    lua::Class<CommandBuffer>(L, "Engine.CommandBuffer")
        .Factory([](std::optional<std::string> name) { return std::make_shared<CommandBuffer>(name.value_or("")); })
        .Static("Get", [](std::string_view name) { return CommandBuffer::Get(name); })
        .Static("Release", &CommandBuffer::Release)
        .Property("name", &CommandBuffer::name, [](CommandBuffer& b, std::string_view n) { b.set_name(n); })
        .Property("sizeInCommands", [](const CommandBuffer& b) { return int(b.sizeInCommands()); })
        .Method("GetTemporaryRT",
            [](CommandBuffer& b, lua::Varargs a) {
                // Depth, filter and format are optional, and nil keeps the default of its
                // position: (id, 256, 128, nil, nil, format) sets only the format. Mind the order:
                // filter comes before format and defaults to Point, whereas
                // Engine.Render.GetTemporary takes format first and defaults to Bilinear.
                b.GetTemporaryRT(PropertyAt(a, 0), a.get<int>(1), a.get<int>(2),
                    a.size() > 3 && a.type(3) > LUA_TNIL ? a.get<int>(3) : 0,
                    a.size() > 4 && a.type(4) > LUA_TNIL ? a.get<FilterMode>(4) : FilterMode::Point,
                    a.size() > 5 && a.type(5) > LUA_TNIL ? a.get<RenderTextureFormat>(5)
                                                         : RenderTextureFormat::DefaultHDR);
            })
        .Method("ReleaseTemporaryRT", [](CommandBuffer& b, lua::Varargs a) { b.ReleaseTemporaryRT(PropertyAt(a, 0)); })
        .Method("Blit",
            [](CommandBuffer& b, lua::Varargs a) {
                // Counts arguments, not values, so an explicit nil source is accepted while
                // leaving the destination out is an error.
                if (a.size() < 2)
                    throw std::invalid_argument("Blit(source, dest[, material[, pass]])");
                if (a.size() >= 3 && a.type(2) > LUA_TNIL)
                {
                    auto m = a.get<std::shared_ptr<Material>>(2);
                    // A missing or nil pass is handed on as -1. A nil material never gets here but
                    // takes the overload without one, and a pass given along with it is then
                    // ignored.
                    b.Blit(Target(a, 0), Target(a, 1), m, a.size() >= 4 && a.type(3) > LUA_TNIL ? a.get<int>(3) : -1);
                }
                else
                    b.Blit(Target(a, 0), Target(a, 1));
            })
        .Method("CopyScreen", [](CommandBuffer& b, lua::Varargs a) { b.CopyScreen(Target(a, 0)); })
        .Method("SetRenderTarget", [](CommandBuffer& b, lua::Varargs a) { b.SetRenderTarget(Target(a, 0)); })
        .Method("ClearRenderTarget", &CommandBuffer::ClearRenderTarget)
        .Method("SetGlobalFloat", [](CommandBuffer& b, lua::Varargs a) { b.SetGlobalFloat(PropertyAt(a, 0), a.get<float>(1)); })
        .Method("SetGlobalVector", [](CommandBuffer& b, lua::Varargs a) { b.SetGlobalVector(PropertyAt(a, 0), a.get<Vector4>(1)); })
        .Method("SetGlobalTexture", [](CommandBuffer& b, lua::Varargs a) { b.SetGlobalTexture(PropertyAt(a, 0), Target(a, 1)); })
        .Method("BeginSample", &CommandBuffer::BeginSample)
        .Method("EndSample", &CommandBuffer::EndSample)
        .Method("Clear", &CommandBuffer::Clear);

    // Each access asks RenderWorld::Current() anew, so no reference to a world is kept between
    // calls.
    lua::Class<RenderWorld>(L, "Engine.Render")
        .StaticProperty("executePixels", [] { return RenderWorld::Current().executePixels; },
            [](bool on) { RenderWorld::Current().executePixels = on; })
        .StaticProperty("logEnabled", [] { return RenderWorld::Current().logEnabled; },
            [](bool on) { RenderWorld::Current().logEnabled = on; })
        .StaticProperty("logCapacity", [] { return double(RenderWorld::Current().logCapacity()); },
            [](double n) {
                // Written as a negated comparison so that NaN is refused too; n < 0 would let it
                // through.
                if (!(n >= 0))
                    throw std::invalid_argument("the log capacity must be 0 or more");
                // The conversion drops any fraction, so 10.7 becomes 10.
                RenderWorld::Current().SetLogCapacity(size_t(n));
            })
        .StaticProperty("droppedRecords", [] { return double(RenderWorld::Current().droppedRecords()); })
        .StaticProperty("screenImage", [] { return RenderWorld::Current().ScreenImage(); })
        .Static("LastFrame",
            [](lua::Varargs a) {
                lua_State* S = a.state();
                // The result is a snapshot in new tables, sized for the frame and filled from
                // index 1; editing it does not touch the log.
                auto out = lua::Table::New(S, int(RenderWorld::Current().lastFrame().size()));
                int i = 0;
                for (const auto& r : RenderWorld::Current().lastFrame())
                    out.rawSet(++i, RecordTable(S, r));
                return out;
            })
        .Static("Ledger",
            [](lua::Varargs a) {
                auto l = RenderWorld::Current().Ledger();
                auto t = lua::Table::New(a.state(), 0, 7);
                t.rawSet("temporaries", l.temporaries);
                t.rawSet("poolInUse", l.poolInUse);
                t.rawSet("poolFree", l.poolFree);
                t.rawSet("ownTextures", l.ownTextures);
                t.rawSet("materials", l.materials);
                t.rawSet("buffersHeld", l.buffersHeld);
                // Only the text of each diagnostic is handed over, as an array of strings.
                std::vector<std::string> d;
                for (auto& x : l.diagnostics)
                    d.push_back(x.text);
                t.rawSet("diagnostics", d);
                return t;
            })
        .Static("ClearDiagnostics", [] { RenderWorld::Current().ClearDiagnostics(); })
        .Static("WritePng",
            [](const RenderTexture& t, const std::string& path) { return WritePng(t, path); })
        .Static("ExecuteCommandBuffer", [](CommandBuffer& b) { CommandBuffer::ExecuteNow(b); })
        .Static("GetTemporary",
            [](int w, int h, int depth, RenderTextureFormat format, FilterMode filter) {
                // Wrapped in a shared TextureRef, the form TargetAt recognizes, so the result can
                // be passed straight to a command and later to ReleaseTemporary.
                return std::make_shared<TextureRef>(RenderTexture::GetTemporary(w, h, depth, format, filter));
            },
            lua::Defaults(0, RenderTextureFormat::DefaultHDR, FilterMode::Bilinear))
        .Static("ReleaseTemporary", [](const TextureRef& r) { return RenderTexture::ReleaseTemporary(r); });

    // Binds Create under the path that wrap_Material.cpp uses for the rest of Engine.Shader.
    lua::Class<Shader, Object>(L, "Engine.Shader").Static("Create", &CreateShader);

    lua::Class<RenderPass>(L, "Engine.RenderPass")
        .Field("renderPassEvent", &RenderPass::renderPassEvent)
        .Property("colorTarget", &RenderPass::colorTarget);
    // Neither features nor passes have a factory here; only the asset can be made by a script,
    // which then hands existing features to AddFeature.
    lua::Class<RendererFeature, Object>(L, "Engine.RendererFeature")
        .Field("isActive", &RendererFeature::isActive)
        .Method("Create", &RendererFeature::Create);
    lua::Class<RendererAsset>(L, "Engine.RendererAsset")
        .Factory([] { return std::make_shared<RendererAsset>(); })
        .Method("AddFeature", &RendererAsset::AddFeature)
        .Property("features", [](const RendererAsset& a) { return a.features(); });

    // Bound ahead of the parameter types below, which name it as their base and get overrideState
    // from it.
    lua::Class<VolumeParameterBase>(L, "Engine.VolumeParameter")
        .Field("overrideState", &VolumeParameterBase::overrideState);
    BindParameter<BoolParameter>(L, "Engine.BoolParameter");
    BindParameter<ColorParameter>(L, "Engine.ColorParameter");
    BindParameter<FilterModeParameter>(L, "Engine.FilterModeParameter");
    // Bound by hand rather than with BindParameter because of the range. Assignment clamps: with a
    // range of 1 to 8, setting 12 stores 8. The limits are const members and therefore read-only.
    lua::Class<ClampedIntParameter, VolumeParameterBase>(L, "Engine.ClampedIntParameter")
        .Property("value", [](const ClampedIntParameter& p) { return p.value(); },
            [](ClampedIntParameter& p, int v) { p.set_value(v); })
        .Property("min", [](const ClampedIntParameter& p) { return p.min; })
        .Property("max", [](const ClampedIntParameter& p) { return p.max; });
    lua::Class<ClampedFloatParameter, VolumeParameterBase>(L, "Engine.ClampedFloatParameter")
        .Property("value", [](const ClampedFloatParameter& p) { return p.value(); },
            [](ClampedFloatParameter& p, float v) { p.set_value(v); })
        .Property("min", [](const ClampedFloatParameter& p) { return p.min; })
        .Property("max", [](const ClampedFloatParameter& p) { return p.max; });

    // IsActive and IsTileCompatible are virtual, so a script gets the answer of the concrete
    // component, which may differ from the active field.
    lua::Class<VolumeComponent, Object>(L, "Engine.VolumeComponent")
        .Field("active", &VolumeComponent::active)
        .Method("IsActive", &VolumeComponent::IsActive)
        .Method("IsTileCompatible", &VolumeComponent::IsTileCompatible);
    // components is returned by value, so inserting into the list a script receives leaves the
    // profile unchanged; Add is the way to extend it.
    lua::Class<VolumeProfile, Object>(L, "Engine.VolumeProfile")
        .Factory([] { return std::make_shared<VolumeProfile>(); })
        .Method("Add", [](VolumeProfile& p, const std::string& type) { return p.Add(type); })
        .Property("components", [](const VolumeProfile& p) { return p.components; });
    // sharedProfile can be read and assigned, profile only read. The latter calls a non-const
    // accessor, so do not assume that reading it leaves the volume as it was.
    lua::Class<Volume, Component>(L, "Engine.Volume")
        .Field("priority", &Volume::priority)
        .Field("weight", &Volume::weight)
        .Field("isGlobal", &Volume::isGlobal)
        .Field("sharedProfile", &Volume::sharedProfile)
        .Property("profile", [](Volume& v) { return v.profile(); });
    // The lookup is by registered type name and gives nil when the stack has no such component, so
    // scripts must test the result.
    lua::Class<VolumeManager>(L, "Engine.VolumeManager")
        .Static("GetComponent", [](const std::string& type) { return VolumeManager::Find(type); });

    // Supplies the pipeline-related members of Engine.Camera; the others are bound under the same
    // path in wrap_Camera.cpp.
    lua::Class<Camera, Component>(L, "Engine.Camera")
        .Field("renderer", &Camera::renderer)
        .Property("colorTexture", &Camera::colorTexture);
}
