/*
 * Clips graphics to nested masks through stencil bits. A mask with n masks around it writes bit n
 * where the lower bits are already set, and a graphic inside n masks draws only where the lowest n
 * bits are set. Both get this by swapping their base material for a variant from a shared,
 * reference-counted cache, so whoever takes a variant must give it back. When a mask changes, the
 * graphics below it are only marked; their depth is counted again when their material is next
 * requested.
 */
#include "ui/StencilMask.h"

#include <algorithm>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "render/Material.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"
#include "ui/RectUtility.h"
#include "ui/UITypes.h"

namespace engine {

namespace {

// The entries belong to the current engine, so variants are not shared between engines.
StencilMaterialCache::State& CacheState() { return Engine::Current().LayerState<StencilMaterialCache::State>(); }

bool IsMaskOn(const Component& c)
{
    auto* m = dynamic_cast<const StencilMask*>(&c);
    return m && m->MaskEnabled();
}

} // namespace

// --- the cache -------------------------------------------------------------------------

std::shared_ptr<Material> StencilMaterialCache::Add(const std::shared_ptr<Material>& baseMat, int stencilID,
    StencilOp operation, CompareFunction compareFunction, int colorWriteMask, int readMask, int writeMask)
{
    // Nothing to change, so the base itself is returned without being counted.
    if ((stencilID <= 0 && colorWriteMask == ColorWriteAll) || !Alive(baseMat))
        return baseMat;
    auto& entries = CacheState().entries;
    // The match covers the full set of parameters, so equal requests share one variant. The Alive
    // test skips a variant destroyed elsewhere, and a fresh entry is made instead.
    for (auto& e : entries)
        if (e.baseMat == baseMat && e.stencilId == stencilID && e.operation == operation &&
            e.compareFunction == compareFunction && e.readMask == readMask && e.writeMask == writeMask &&
            e.colorMask == colorWriteMask && Alive(e.customMat))
        {
            ++e.count;
            return e.customMat;
        }
    Entry e;
    e.baseMat = baseMat;
    e.customMat = std::make_shared<Material>(baseMat);
    e.customMat->set_name(baseMat->name() + " (stencil " + std::to_string(stencilID) + ")");
    e.customMat->hideFlags = HideFlags::HideAndDontSave;
    e.count = 1;
    e.stencilId = stencilID;
    e.operation = operation;
    e.compareFunction = compareFunction;
    e.readMask = readMask;
    e.writeMask = writeMask;
    e.colorMask = colorWriteMask;
    auto& m = *e.customMat;
    m.SetInt("_Stencil", stencilID);
    m.SetInt("_StencilOp", int(operation));
    m.SetInt("_StencilComp", int(compareFunction));
    m.SetInt("_StencilReadMask", readMask);
    m.SetInt("_StencilWriteMask", writeMask);
    m.SetInt("_ColorMask", colorWriteMask);
    entries.push_back(e);
    return entries.back().customMat;
}

void StencilMaterialCache::Remove(const std::shared_ptr<Material>& customMat)
{
    if (!customMat)
        return;
    auto& entries = CacheState().entries;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->customMat == customMat)
        {
            // The last user destroys the variant. A material the cache does not know, such as a
            // base returned by Add, falls through the loop unchanged, so callers can pass back
            // whatever they were given.
            if (--it->count == 0)
            {
                Object::DestroyImmediate(it->customMat);
                entries.erase(it);
            }
            return;
        }
}

void StencilMaterialCache::ClearAll()
{
    auto& entries = CacheState().entries;
    // Ignores the counts; a holder that calls Remove afterwards simply finds no entry.
    for (auto& e : entries)
        Object::DestroyImmediate(e.customMat);
    entries.clear();
}

int StencilMaterialCache::Count(const std::shared_ptr<Material>& customMat)
{
    for (auto& e : CacheState().entries)
        if (customMat && e.customMat == customMat)
            return e.count;
    return 0;
}

int StencilMaterialCache::Size() { return int(CacheState().entries.size()); }

// --- depth -----------------------------------------------------------------------------

Canvas* MaskUtilities::FindRootSortOverrideCanvas(const Transform* start)
{
    // Walks up from the object itself. A nested canvas that does not override sorting is passed
    // over, and only the first enabled canvas on an object is considered.
    for (const Transform* t = start; t; t = t->parent())
        if (auto* go = t->gameObject())
            for (auto& c : go->components())
                if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->IsAlive() && cv->isActiveAndEnabled())
                {
                    if (cv->isRootCanvas() || cv->overrideSorting())
                        return cv;
                    break;
                }
    return nullptr;
}

int MaskUtilities::GetStencilDepth(const Transform* transform, const Transform* stopAfter)
{
    int depth = 0;
    if (!transform || transform == stopAfter)
        return 0;
    // Starts at the parent, so an object's own mask does not count toward its depth: with mask A
    // above mask B above a graphic, B has depth 1 and the graphic 2.
    for (const Transform* t = transform->parent(); t; t = t->parent())
    {
        if (auto* go = t->gameObject())
            for (auto& c : go->components())
                if (c->IsAlive() && IsMaskOn(*c))
                {
                    ++depth;
                    // Several masks on one object count as a single level.
                    break;
                }
        // Tested after counting, so a mask on the stopAfter object itself is included.
        if (t == stopAfter)
            break;
    }
    return depth;
}

void MaskUtilities::NotifyStencilStateChanged(GameObject& root)
{
    // Visits the root and everything below it with an explicit stack, so deep hierarchies do not
    // use up the call stack. The component list is copied, so a callback that changes it cannot
    // break the loop.
    std::vector<Transform*> todo{root.transform()};
    while (!todo.empty())
    {
        Transform* t = todo.back();
        todo.pop_back();
        if (auto* go = t->gameObject())
            for (auto& c : std::vector(go->components()))
                if (auto* g = dynamic_cast<MaskableGraphic*>(c.get()); g && g->IsAlive())
                    g->RecalculateMasking();
        for (auto* child : t->children())
            todo.push_back(child);
    }
}

// --- maskable graphics -----------------------------------------------------------------

void MaskableGraphic::RecalculateMasking()
{
    // Only marks the depth as stale; stencilDepth counts again on demand, so repeated
    // notifications cost one walk up the hierarchy.
    m_ShouldRecalculateStencil = true;
    SetMaterialDirty();
}

void MaskableGraphic::set_isMaskingGraphic(bool on)
{
    if (m_IsMaskingGraphic == on)
        return;
    m_IsMaskingGraphic = on;
    RecalculateMasking();
}

int MaskableGraphic::stencilDepth()
{
    if (m_ShouldRecalculateStencil)
    {
        // A graphic with maskable off stays at depth 0 and so ignores the masks above it.
        m_StencilValue = 0;
        if (maskable)
        {
            Canvas* root = MaskUtilities::FindRootSortOverrideCanvas(transform());
            m_StencilValue = MaskUtilities::GetStencilDepth(transform(), root ? root->transform() : nullptr);
        }
        m_ShouldRecalculateStencil = false;
    }
    return m_StencilValue;
}

void MaskableGraphic::holdMaskMaterial(std::shared_ptr<Material> next)
{
    // The new variant is taken before the old one goes, so an unchanged request keeps it.
    StencilMaterialCache::Remove(m_MaskMaterial);
    m_MaskMaterial = std::move(next);
}

std::shared_ptr<Material> MaskableGraphic::GetModifiedMaterial(const std::shared_ptr<Material>& base)
{
    const int d = stencilDepth();
    // A masking graphic is left out because StencilMask supplies its material. The upper bound
    // keeps the shift below within an int.
    if (d >= 1 && !m_IsMaskingGraphic && d < 31)
    {
        // At depth 2, bits is 3: the graphic draws where both low bits are set, and the write mask
        // of 0 leaves the stencil buffer as it was.
        const int bits = (1 << d) - 1;
        auto m = StencilMaterialCache::Add(base, bits, StencilOp::Keep, CompareFunction::Equal, ColorWriteAll, bits, 0);
        holdMaskMaterial(m);
        return m_MaskMaterial;
    }
    return base;
}

void MaskableGraphic::OnEnable()
{
    m_ShouldRecalculateStencil = true;
    // The flag is set before Graphic::OnEnable, so a material requested from there already sees
    // the right role.
    if (gameObject() && gameObject()->GetComponent<StencilMask>())
        m_IsMaskingGraphic = gameObject()->GetComponent<StencilMask>()->isActiveAndEnabled();
    Graphic::OnEnable();
}

void MaskableGraphic::OnDisable()
{
    m_ShouldRecalculateStencil = true;
    Graphic::OnDisable();
    // Gives the variant back; without this its count would never drop to zero.
    holdMaskMaterial(nullptr);
}

// --- the mask --------------------------------------------------------------------------

Graphic* StencilMask::graphic() const
{
    auto* go = gameObject();
    if (!go)
        return nullptr;
    for (auto& c : go->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsAlive())
            return g;
    return nullptr;
}

void StencilMask::RequiredComponents(std::vector<RequiredComponent>& out) const { Require<LayoutRect>(out); }

void StencilMask::set_showMaskGraphic(bool on)
{
    if (m_showMaskGraphic == on)
        return;
    m_showMaskGraphic = on;
    if (auto* g = graphic())
        g->SetMaterialDirty();
}

void StencilMask::changed()
{
    // The role goes first, since it decides whether the graphic uses its own variant or the
    // mask's. Enabling and disabling share this method, which reads the current state instead of
    // being told it.
    if (auto* g = dynamic_cast<MaskableGraphic*>(graphic()))
        g->set_isMaskingGraphic(isActiveAndEnabled());
    if (auto* g = graphic())
        g->SetMaterialDirty();
    if (auto* go = gameObject())
        MaskUtilities::NotifyStencilStateChanged(*go);
}

void StencilMask::OnEnable() { changed(); }

void StencilMask::OnDisable()
{
    changed();
    // Released here because GetModifiedMaterial returns early on a mask that is off and would not
    // release it.
    StencilMaterialCache::Remove(m_maskMaterial);
    m_maskMaterial = nullptr;
}

std::shared_ptr<Material> StencilMask::GetModifiedMaterial(const std::shared_ptr<Material>& base)
{
    if (!MaskEnabled())
        return base;
    Canvas* root = MaskUtilities::FindRootSortOverrideCanvas(transform());
    const int depth = MaskUtilities::GetStencilDepth(transform(), root ? root->transform() : nullptr);
    if (depth >= 8)
        return base; // the stencil buffer has 8 bits
    // With a colour mask of 0 the graphic still writes its stencil bits but shows no pixels.
    const int colorMask = m_showMaskGraphic ? ColorWriteAll : 0;
    std::shared_ptr<Material> m;
    // The outermost mask has no enclosing bits to test, so it passes everywhere and writes 1.
    if (depth == 0)
        m = StencilMaterialCache::Add(base, 1, StencilOp::Replace, CompareFunction::Always, colorMask);
    else
    {
        // At depth 2, bit is 4 and the reference is 7. The read mask 3 compares only the two outer
        // bits, and where both are set the pixel's low bits become 7. Pixels outside an enclosing
        // mask fail the test and keep their value.
        const int bit = 1 << depth;
        m = StencilMaterialCache::Add(base, bit | (bit - 1), StencilOp::Replace, CompareFunction::Equal, colorMask,
            bit - 1, bit | (bit - 1));
    }
    // Released only after Add has counted the new request, so an unchanged variant goes from 1 to
    // 2 and back instead of being destroyed and rebuilt.
    StencilMaterialCache::Remove(m_maskMaterial);
    m_maskMaterial = m;
    return m_maskMaterial;
}

bool StencilMask::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    if (!isActiveAndEnabled())
        return true;
    auto* r = rectTransform();
    // Tests the rectangle, not the shape the graphic draws, so transparent corners still accept
    // the pointer. A mask that is off, or has no rectangle, blocks nothing.
    return !r || RectUtility::RectangleContainsScreenPoint(*r, screenPoint, eventCamera);
}

void StencilMask::RegisterType()
{
    ComponentType type;
    type.name = "StencilMask";
    type.create = [] { return std::make_shared<StencilMask>(); };
    type.applySettings = [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver&) {
        if (!s.is_object())
            return;
        bool on = true;
        // The setter runs only when a boolean was read, so a missing key leaves the component's
        // own default.
        if (uisettings::Boolean(s, "showMaskGraphic", on))
            static_cast<StencilMask&>(c).set_showMaskGraphic(on);
    };
    type.settingKeys = {"showMaskGraphic"};
    ClassRegistry::Register(std::move(type));
}

} // namespace engine
