/*
 * Draws a mesh as a UI element by scaling a copy of it to the layout rect and giving that copy to
 * the canvas renderer. OnEnable finds the components, sets up materials and mesh and joins the
 * enclosing clip mask; Update rescales after a size change, and LateUpdate carries animated values
 * into the canvas material. The component owns the mesh copy and the material copies it makes.
 * Child images only borrow such copies, so they have to get their earlier materials back before
 * the copies are destroyed.
 */
#include "Rendering/UIMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Shader.h"
#include "ui/CanvasRenderer.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/UITypes.h"
#include "ui/UIWorld.h"

namespace tessary {

using engine::Material;

namespace {

const int kStencil = engine::Shader::PropertyToID("_Stencil");
const int kStencilComp = engine::Shader::PropertyToID("_StencilComp");
const int kStencilOp = engine::Shader::PropertyToID("_StencilOp");
const int kStencilReadMask = engine::Shader::PropertyToID("_StencilReadMask");
const int kStencilWriteMask = engine::Shader::PropertyToID("_StencilWriteMask");
const int kColorMask = engine::Shader::PropertyToID("_ColorMask");

constexpr int kCompareAlways = 8, kCompareEqual = 3;
constexpr int kOpReplace = 2, kOpKeep = 0;
// Compared with a sum of squares, so it stands for a length of about 0.00001.
constexpr float kMinSquared = 9.99999944e-11f;

// Turns the infinity or NaN of a division by zero into 0, which flattens that axis and keeps bad
// numbers out of the vertices.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Draws only where the lowest stencil bit is 1, the value a masking renderer writes in setup. The
// write mask of 0 leaves the stencil as it was, so further masked graphics can test the same area.
void ApplyMasked(Material& m)
{
    m.SetInt(kStencil, 1);
    m.SetInt(kStencilComp, kCompareEqual);
    m.SetInt(kStencilOp, kOpKeep);
    m.SetInt(kStencilReadMask, 1);
    m.SetInt(kStencilWriteMask, 0);
}

// Every image on the object and its descendants that is active and enabled.
void CollectImages(engine::GameObject* go, std::vector<std::shared_ptr<engine::Image>>& out)
{
    // An inactive object ends the walk here, so its whole subtree is left out. A disabled image is
    // skipped below, but its children are still visited.
    if (!go || !go->activeInHierarchy())
        return;
    for (auto& c : go->components())
        if (c->IsAlive() && c->enabled())
            if (auto img = std::dynamic_pointer_cast<engine::Image>(c))
                out.push_back(img);
    for (auto* child : go->transform()->children())
        CollectImages(child->gameObject(), out);
}

} // namespace

UIMeshRenderer::AnimatableProperty UIMeshRenderer::AnimatableProperty::Make(std::string name, Type type)
{
    AnimatableProperty p;
    // The id is taken before the name is moved from.
    p.id = engine::Shader::PropertyToID(name);
    p.name = std::move(name);
    p.type = type;
    return p;
}

// Copies the authored settings only. The mesh copy, material copies, borrowed image records and
// clip parent stay with the original, so that two components never destroy the same object.
UIMeshRenderer::UIMeshRenderer(const UIMeshRenderer& o)
    : UIBehaviour(o), _animatableProperties(o._animatableProperties), Material(o.Material), mesh(o.mesh),
      mask(o.mask), showMaskGraphic(o.showMaskGraphic), maskable(o.maskable), maskableForClip(o.maskableForClip),
      preserveAspect(o.preserveAspect)
{
}

std::shared_ptr<engine::Component> UIMeshRenderer::Clone() const
{
    return std::shared_ptr<UIMeshRenderer>(new UIMeshRenderer(*this));
}

// Called from Awake and again from OnEnable while either the canvas renderer or the rect is
// missing. The mesh renderer is optional, as only LateUpdate uses it.
void UIMeshRenderer::lookUp()
{
    auto* go = gameObject();
    if (!go)
        return;
    meshRenderer = go->GetComponent<engine::MeshRenderer>();
    auto cr = go->GetComponent<engine::CanvasRenderer>();
    m_canvasRenderer = cr.get();
    m_rect = go->transform()->asLayoutRect();
}

void UIMeshRenderer::Awake() { lookUp(); }

engine::RectMask2D* UIMeshRenderer::parentMask() const
{
    // An object can be destroyed while something still holds a pointer to it, so a successful lock
    // is not enough and IsAlive is checked too.
    auto m = m_ParentMask.lock();
    return m && m->IsAlive() ? m.get() : nullptr;
}

void UIMeshRenderer::RebuildMesh()
{
    if (!m_canvasRenderer || !m_rect)
        return;
    if (!mesh)
        return;
    // The authored mesh may be shared, so the scaling is done on a copy.
    auto copy = mesh->Copy();
    m_baseVertices.assign(copy->vertices().begin(), copy->vertices().end());
    const engine::Rect r = m_rect->rect();
    float w = r.width, h = r.height;
    const engine::Bounds b = mesh->bounds();
    // A mesh with no extent on either axis has no ratio to keep, and 0 divided by 0 would give
    // NaN.
    if (preserveAspect && !(b.extents.x == 0 && b.extents.y == 0))
    {
        // Shrinks one side of the rect to the mesh's ratio. A square mesh in a 200 by 100 rect has
        // ratio 1 against 2, so the width becomes 100 and the height stays.
        const float m = b.extents.x / b.extents.y;
        if (m > w / h)
            h = w / m;
        else
            w = m * h;
    }
    // Maps the mesh's upper edge on each axis to half the rect's size. A mesh reaching from -1 to
    // 1 in a rect 200 wide gets a factor of 100 and spans -100 to 100. For an off-centre mesh only
    // the upper edge is placed this way.
    const float sx = Finite(0.5f * w / (b.center.x + b.extents.x));
    const float sy = Finite(0.5f * h / (b.center.y + b.extents.y));
    std::vector<engine::Vector3> scaled(m_baseVertices.size());
    for (size_t i = 0; i < scaled.size(); ++i)
    {
        const engine::Vector3 v = m_baseVertices[i];
        // Depth has no counterpart in the rect, so it follows the horizontal factor.
        scaled[i] = {sx * v.x, sy * v.y, sx * v.z};
    }
    copy->set_vertices(std::move(scaled));
    copy->RecalculateNormals();
    copy->RecalculateBounds();
    // The canvas renderer gets the new mesh before the old copy is destroyed, so it is not left
    // holding a dead one.
    m_canvasRenderer->SetMesh(copy);
    if (m_meshCopy)
        engine::Object::DestroyImmediate(m_meshCopy);
    m_meshCopy = std::move(copy);
    ++m_rebuilds;
}

// Has to run after giveBackChildMaterials, because clearing the records also loses the materials
// the images had before.
void UIMeshRenderer::freeMaterialCopies()
{
    if (m_selfCopy)
        engine::Object::DestroyImmediate(m_selfCopy);
    m_selfCopy.reset();
    for (auto& c : m_childMaterials)
        if (c.given)
            engine::Object::DestroyImmediate(c.given);
    m_childMaterials.clear();
}

void UIMeshRenderer::giveBackChildMaterials()
{
    for (auto& c : m_childMaterials)
        if (auto img = c.image.lock(); img && img->IsAlive() && img->material() == c.given)
            img->set_material(c.before);
}

void UIMeshRenderer::setup()
{
    if (!mesh)
        return;
    // Puts the authored material back first, so the canvas renderer no longer uses m_selfCopy when
    // it is freed below.
    m_canvasRenderer->SetMaterial(Material);
    m_canvasRenderer->SetTexture(nullptr);
    RebuildMesh();
    // The copies of an earlier setup go; an image still showing one gets its material back.
    giveBackChildMaterials();
    freeMaterialCopies();
    m_childImage.clear();
    // A mask takes precedence: when mask and maskable are both set, only this branch runs.
    if (mask)
    {
        // The mask writes 1 into the stencil wherever it draws. Working on a copy keeps these
        // values off the authored material. With showMaskGraphic off the colour mask is 0, so the
        // shape still marks the stencil but shows no colour.
        m_selfCopy = std::make_shared<engine::Material>(Material);
        m_selfCopy->SetInt(kStencil, 1);
        m_selfCopy->SetInt(kStencilComp, kCompareAlways);
        m_selfCopy->SetInt(kStencilOp, kOpReplace);
        m_selfCopy->SetInt(kColorMask, showMaskGraphic ? 15 : 0);
        m_canvasRenderer->SetMaterial(m_selfCopy);
        CollectImages(gameObject(), m_childImage);
        auto shader = engine::Shader::Find("UI/Default");
        for (auto& img : m_childImage)
        {
            if (!img->maskable)
                continue;
            auto m = std::make_shared<engine::Material>(shader);
            ApplyMasked(*m);
            // The image's current material is recorded before it is replaced, since
            // giveBackChildMaterials restores from this record.
            m_childMaterials.push_back({img, img->material(), m});
            img->set_material(m);
        }
    }
    else if (maskable)
    {
        m_selfCopy = std::make_shared<engine::Material>(Material);
        ApplyMasked(*m_selfCopy);
        m_canvasRenderer->SetMaterial(m_selfCopy);
    }
}

void UIMeshRenderer::OnEnable()
{
    if (!m_canvasRenderer || !m_rect)
        lookUp();
    // Without both components nothing can be drawn. The warning is given once per component, not
    // on each enable.
    if (!m_canvasRenderer || !m_rect)
    {
        if (!m_warned)
            engine::Debug::LogWarning("UIMeshRenderer: '" + name() + "' has no canvas renderer or layout rect");
        m_warned = true;
        return;
    }
    setup();
    updateClipParent();
    updateCull(false);
}

void UIMeshRenderer::OnDisable()
{
    if (!m_canvasRenderer || !m_rect)
        return;
    m_canvasRenderer->Clear();
    m_canvasRenderer->SetMesh(nullptr);
    giveBackChildMaterials();
    // Leaving the clip parent can clear the cull flag, so culling is switched on after it and not
    // before.
    updateClipParent();
    updateCull(true);
}

void UIMeshRenderer::OnDestroy()
{
    if (auto* m = parentMask())
        m->RemoveClippable(this);
    m_ParentMask.reset();
    // The mesh is taken off only if it is still this component's copy; one set by other code
    // stays.
    if (m_canvasRenderer && m_canvasRenderer->IsAlive() && m_canvasRenderer->GetMesh() == m_meshCopy)
        m_canvasRenderer->SetMesh(nullptr);
    giveBackChildMaterials();
    freeMaterialCopies();
    if (m_meshCopy)
        engine::Object::DestroyImmediate(m_meshCopy);
    m_meshCopy.reset();
    m_childImage.clear();
}

void UIMeshRenderer::Update()
{
    if (!m_canvasRenderer || !m_rect)
        return;
    const engine::Rect r = m_rect->rect();
    // Compares exactly, so any change of size leads to a rebuild and an unchanged rect costs only
    // this test.
    if (r.width == m_cachedWidth && r.height == m_cachedHeight)
        return;
    m_cachedWidth = r.width;
    m_cachedHeight = r.height;
    RebuildMesh();
}

// Uses the mesh renderer's property block as the source of animated values and copies the listed
// properties to the material the canvas renderer draws with. It runs after Update, so values set
// there are picked up in the same frame.
void UIMeshRenderer::LateUpdate()
{
    auto mr = meshRenderer.lock();
    if (!mr || !mr->IsAlive() || !m_canvasRenderer || !mr->HasPropertyBlock())
        return;
    mr->GetPropertyBlock(m_block);
    const auto& mat = m_canvasRenderer->GetMaterial();
    if (!engine::Alive(mat))
        return;
    for (const auto& p : _animatableProperties)
    {
        if (!mat->HasProperty(p.id))
            continue;
        switch (p.type)
        {
        case AnimatableProperty::Type::Color: {
            engine::Color c = m_block.GetColor(p.id);
            // A colour with all channels near 0 counts as not set and leaves the material alone.
            // Opaque black passes, because its alpha of 1 makes the sum 1.
            if (c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a >= kMinSquared)
                mat->SetColor(p.id, c);
            break;
        }
        case AnimatableProperty::Type::Vector: {
            engine::Vector4 v = m_block.GetVector(p.id);
            if (v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w >= kMinSquared)
                mat->SetVector(p.id, v);
            break;
        }
        case AnimatableProperty::Type::Float:
        case AnimatableProperty::Type::Range: {
            float f = m_block.GetFloat(p.id);
            // An exact 0 is treated as not set, so the material keeps the value it has.
            if (f != 0)
                mat->SetFloat(p.id, f);
            break;
        }
        case AnimatableProperty::Type::Texture:
            if (auto t = m_block.GetTexture(p.id))
                mat->SetTexture(p.id, std::move(t));
            break;
        }
    }
}

void UIMeshRenderer::RecalculateClipping() { updateClipParent(); }

// Moves this component from its old clip mask to the one that applies now. While it is disabled or
// not clippable there is no new mask, so the same call also serves to leave.
void UIMeshRenderer::updateClipParent()
{
    engine::RectMask2D* newParent =
        maskableForClip && isActiveAndEnabled() ? engine::RectMask2D::GetRectMaskFor(gameObject()) : nullptr;
    engine::RectMask2D* old = parentMask();
    // A mask that is still the parent but has been disabled is left too. It stays stored below,
    // though it is not joined again until a later call finds it enabled.
    if (old && (old != newParent || !old->isActiveAndEnabled()))
    {
        old->RemoveClippable(this);
        // The old mask no longer decides visibility, so a cull it left behind is lifted.
        updateCull(false);
    }
    if (newParent && newParent->isActiveAndEnabled())
        newParent->AddClippable(this);
    if (newParent)
        m_ParentMask = std::static_pointer_cast<engine::RectMask2D>(newParent->shared_from_this());
    else
        m_ParentMask.reset();
}

// Only the validity counts here; the rect itself arrives through SetClipRect.
void UIMeshRenderer::Cull(engine::Rect, bool validRect) { updateCull(!validRect); }

void UIMeshRenderer::updateCull(bool cull)
{
    // Returning when nothing changes means listeners hear of real changes only. The flag is stored
    // before the event is raised, so they already see the new state.
    if (!m_canvasRenderer || m_canvasRenderer->cull == cull)
        return;
    m_canvasRenderer->cull = cull;
    engine::UIWorld::Current().AddMarker("MaskableGraphic.cullingChanged", this);
    m_OnCullStateChanged.Raise(cull);
    OnCullingChanged();
}

void UIMeshRenderer::SetClipRect(engine::Rect clipRect, bool validRect)
{
    if (!m_canvasRenderer)
        return;
    // An invalid rect turns clipping off; hiding the element is left to Cull.
    if (validRect)
        m_canvasRenderer->EnableRectClipping(clipRect);
    else
        m_canvasRenderer->DisableRectClipping();
}

void UIMeshRenderer::SetClipSoftness(engine::Vector2 softness)
{
    if (m_canvasRenderer)
        m_canvasRenderer->clippingSoftness = softness;
}

} // namespace tessary

namespace tessary {

void UIMeshRenderer::RegisterType()
{
    using Json = nlohmann::ordered_json;
    engine::ComponentType type;
    type.name = "UIMeshRenderer";
    type.create = [] { return std::make_shared<UIMeshRenderer>(); };
    // These are the same keys that applySettings reads, so a new setting has to be added in both
    // places.
    type.settingKeys = {"mask", "showMaskGraphic", "maskable", "maskableForClip", "preserveAspect",
        "animatableProperties", "material", "mesh"};
    type.applySettings = [](engine::Component& c, const Json& s, const engine::SceneRefResolver&) {
        auto& r = static_cast<UIMeshRenderer&>(c);
        if (!s.is_object())
            return;
        engine::uisettings::Boolean(s, "mask", r.mask);
        engine::uisettings::Boolean(s, "showMaskGraphic", r.showMaskGraphic);
        engine::uisettings::Boolean(s, "maskable", r.maskable);
        engine::uisettings::Boolean(s, "maskableForClip", r.maskableForClip);
        engine::uisettings::Boolean(s, "preserveAspect", r.preserveAspect);
        if (auto it = s.find("animatableProperties"); it != s.end())
        {
            if (!it->is_array())
                throw std::invalid_argument("setting \"animatableProperties\": a list is expected");
            // Entries are gathered in a local list and moved over at the end, so a bad entry
            // throws and leaves the component's earlier list as it was.
            std::vector<AnimatableProperty> props;
            for (const auto& p : *it)
            {
                std::string name;
                int kind = 0;
                // The range is checked before the number is cast to the enum. A type of 5 or -1 is
                // rejected here, where LateUpdate would match no case for it.
                if (!p.is_object() || !engine::uisettings::Name(p, "name", name) ||
                    !engine::uisettings::Integer(p, "type", kind) || kind < 0 || kind > 4)
                    throw std::invalid_argument(
                        "setting \"animatableProperties\": each needs a \"name\" and a \"type\" of 0 to 4");
                props.push_back(AnimatableProperty::Make(std::move(name), AnimatableProperty::Type(kind)));
            }
            r._animatableProperties = std::move(props);
        }
        // Without this key the component keeps the material it has. The shader is looked up before
        // anything is assigned, so an unknown name throws and leaves the old material in place.
        if (auto it = s.find("material"); it != s.end())
        {
            std::string shader;
            if (!it->is_object() || !engine::uisettings::Name(*it, "shader", shader))
                throw std::invalid_argument("setting \"material\": {\"shader\": name} is expected");
            auto found = engine::Shader::Find(shader);
            if (!found)
                throw std::invalid_argument("setting \"material\": no shader \"" + shader + "\"");
            r.Material = std::make_shared<engine::Material>(found);
        }
        if (auto it = s.find("mesh"); it != s.end())
            r.mesh = engine::Mesh::FromSettings(*it);
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
