/*
 * Animates material properties of an image or of renderers with tween sequences built from
 * authored steps. Awake picks the targets and wraps them in MaterialProviders; PlayAllSteps then
 * builds, for each provider, one sequence per `anims` entry and keeps it in `seqs`, where a replay
 * or OnDisable can kill it. Images get a material clone of their own, counted in a table shared by
 * all components and given back in OnDestroy. Material swaps go through
 * MaterialProvider::ChangeMaterial, which remembers the replaced material so that it can be rolled
 * back.
 */
#include "Utils/MatAnim.h"

#include <functional>
#include <utility>

#include "Framework/Extension/UnityEngineDebugExtension.h"
#include "Utils/AnimSettings.h"
#include "engine/ClassRegistry.h"
#include "engine/Instantiate.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "ui/Image.h"

namespace tessary {

using engine::Tween;
using engine::Tweens;

namespace {

// Creation clones of image materials: who owns each (the image it was made for) and how
// many components hold it. A clone dies with its last holder.
struct Clone
{
    // Weak, so the table itself never keeps a material alive; an expired entry is stale.
    std::weak_ptr<engine::Material> material;
    // Compared by address only and never dereferenced, since the image may be gone.
    const engine::Object* owner = nullptr;
    int holders = 0;
};
// Keyed by raw address, which a new material may reuse after an old one dies. A lookup must
// therefore also check that the entry's weak pointer locks to the same material.
std::map<const engine::Material*, Clone>& Clones()
{
    static std::map<const engine::Material*, Clone> clones;
    return clones;
}

// The new entry starts with one holder, the caller, who must keep the result and pass it to
// Release once.
std::shared_ptr<engine::Material> NewClone(
    const std::shared_ptr<engine::Material>& source, const engine::Object* owner)
{
    auto copy = std::make_shared<engine::Material>(source);
    copy->set_name(source->name());
    // Stale entries are swept here, so clones that died without Release do not pile up.
    std::erase_if(Clones(), [](auto& e) { return e.second.material.expired(); });
    Clones()[copy.get()] = {copy, owner, 1};
    return copy;
}

// A material that is not in the table is left alone. With two components on one image the count
// goes from 2 to 1 and the clone stays; the second call brings it to 0 and destroys it.
void Release(const std::shared_ptr<engine::Material>& clone)
{
    auto it = Clones().find(clone.get());
    if (it == Clones().end() || it->second.material.lock() != clone)
        return;
    if (--it->second.holders > 0)
        return;
    // Erased before the destruction, so the table has no entry for a material being destroyed.
    Clones().erase(it);
    engine::Object::DestroyImmediate(clone);
}

// Walks depth first and adds an object's own renderers before its children's, so the first result
// is the one nearest the root in that order. An inactive child is skipped with everything below
// it; the root is searched even when inactive.
void CollectRenderers(engine::Transform* t, bool root,
    std::vector<std::shared_ptr<engine::Renderer>>& out)
{
    auto* go = t->gameObject();
    if (!go || (!root && !go->activeInHierarchy()))
        return;
    for (auto& r : go->GetComponents<engine::Renderer>())
        out.push_back(r);
    for (auto* child : t->children())
        CollectRenderers(child, false, out);
}

const char* ValueTypeName(AnimStep::ValueType v)
{
    switch (v)
    {
    case AnimStep::ValueType::Float:
        return "Float";
    case AnimStep::ValueType::Vector:
        return "Vector";
    case AnimStep::ValueType::Color:
        return "Color";
    case AnimStep::ValueType::ChangeMaterial:
        return "ChangeMaterial";
    }
    // Reached for a number outside the enum, which ReadStep can produce because it casts whatever
    // integer is authored.
    return nullptr;
}

} // namespace

// ---- MaterialProvider

MaterialProvider::MaterialProvider(std::shared_ptr<engine::Image> image) : image(std::move(image)) {}

// Neither argument is checked here: Awake passes a null renderer when it found none, and an index
// out of range is caught in GetMaterial and ChangeMaterial.
MaterialProvider::MaterialProvider(std::shared_ptr<engine::Renderer> renderer, int matIndex)
    : renderer(std::move(renderer)), matIndex(matIndex)
{
}

std::shared_ptr<engine::GameObject> MaterialProvider::gameObject() const
{
    if (engine::Alive(image))
        return image->gameObjectPtr();
    if (engine::Alive(renderer))
        return renderer->gameObjectPtr();
    return nullptr;
}

// Null when there is no living target or no material at `matIndex`; PlayAllStepsPerMat answers
// that with a warning and plays nothing.
std::shared_ptr<engine::Material> MaterialProvider::GetMaterial() const
{
    if (engine::Alive(image))
        return image->material();
    if (engine::Alive(renderer))
    {
        auto mats = renderer->materials();
        if (matIndex >= 0 && size_t(matIndex) < mats.size())
            return mats[size_t(matIndex)];
    }
    return nullptr;
}

// `material` is taken by value because callers pass `lastMaterial`, which is overwritten here
// before the new material is set. A rollback is thus a swap: with B shown and A remembered, it
// shows A and remembers B, and a second one would bring B back.
void MaterialProvider::ChangeMaterial(std::shared_ptr<engine::Material> material, bool autoRollback)
{
    // Swapping in the material already there changes nothing, so the one it replaced stays
    // the one to go back to (a rebuild swapping again must not lose it).
    if (engine::Alive(image))
    {
        if (image->material() == material)
        {
            autoRollbackOnDisable = autoRollback;
            return;
        }
        lastMaterial = image->material();
        image->set_material(std::move(material));
    }
    else if (engine::Alive(renderer))
    {
        if (matIndex < 0 || size_t(matIndex) >= renderer->sharedMaterials().size())
            return; // no such slot: nothing changes, nothing is killed
        // The list is a copy: one slot is changed and the whole list is handed back, which leaves
        // the renderer's other materials in place.
        auto mats = renderer->materials();
        if (mats[size_t(matIndex)] == material)
        {
            autoRollbackOnDisable = autoRollback;
            return;
        }
        lastMaterial = mats[size_t(matIndex)];
        mats[size_t(matIndex)] = std::move(material);
        renderer->set_materials(std::move(mats));
    }
    else
        return;
    // The replaced material is no longer shown here, so tweens aimed at it are stopped.
    if (lastMaterial)
        Tweens::Kill(lastMaterial.get());
    autoRollbackOnDisable = autoRollback;
}

void MaterialProvider::UseLastMaterial() { ChangeMaterial(lastMaterial, false); }

void MaterialProvider::OnDisable()
{
    if (autoRollbackOnDisable)
        ChangeMaterial(lastMaterial, false);
}

// ---- MatAnim

MatAnim::MatAnim(const MatAnim& o)
    : Component(o), targetType(o.targetType), targetImage(o.targetImage), targetChild(o.targetChild),
      findingRoot(o.findingRoot), findingPath(o.findingPath), findAllChildren(o.findAllChildren),
      matIndex(o.matIndex), toRenderingLayer(o.toRenderingLayer), playOnAwake(o.playOnAwake),
      onlyOnce(o.onlyOnce), playOnDisable(o.playOnDisable), disableOnComplete(o.disableOnComplete),
      ignoreTimeScale(o.ignoreTimeScale)
{
    // Entries and steps are copied deeply, so editing a copy's animation does not change the
    // original's. Null entries are kept to preserve positions. Providers, sequences, the held
    // clone and `started` are not carried over; the copy builds its own from Awake on.
    for (auto& p : o.anims)
    {
        if (!p)
        {
            anims.push_back(nullptr);
            continue;
        }
        // This copies only the pointers to the steps, so the loop below replaces each with a copy
        // of its own.
        auto copy = std::make_shared<PropertyAnim>(*p);
        for (auto& s : copy->steps)
            if (s)
                s = std::make_shared<AnimStep>(*s);
        anims.push_back(std::move(copy));
    }
}

std::shared_ptr<engine::Component> MatAnim::Clone() const
{
    return std::shared_ptr<MatAnim>(new MatAnim(*this));
}

void MatAnim::Awake()
{
    // The image's material is cloned once per image; a copied image gets its own copy.
    if (engine::Alive(targetImage))
    {
        const std::string name = targetImage->name();
        auto mat = targetImage->material();
        // The name prefix marks an image that has already been through this step. A second MatAnim
        // on the same image sees it and joins the existing clone instead of cloning the clone.
        if (name.rfind(NAME_FLAG, 0) != 0)
        {
            // The component's name is its object's: the object is renamed.
            if (auto* go = targetImage->gameObject())
                go->set_name(NAME_FLAG + name);
            else
                targetImage->set_name(NAME_FLAG + name);
            if (mat)
            {
                m_clone = NewClone(mat, targetImage.get());
                targetImage->set_material(m_clone);
            }
        }
        else if (mat)
        {
            // A material missing from the table was not cloned here. It is used as it stands, and
            // `m_clone` stays null so that OnDestroy releases nothing.
            auto it = Clones().find(mat.get());
            if (it != Clones().end() && it->second.material.lock() == mat)
            {
                // A copied image brings along the flagged name and the original's clone. If image
                // B shows a clone owned by image A, the owners differ and B gets a new one;
                // otherwise animating B would change A too.
                if (it->second.owner == targetImage.get())
                {
                    ++it->second.holders;
                    m_clone = mat;
                }
                else
                {
                    m_clone = NewClone(mat, targetImage.get());
                    targetImage->set_material(m_clone);
                }
            }
        }
    }
    if (targetType == TargetType::Find)
    {
        // A living `findingRoot` is the start as it is; the "./" prefix is interpreted only
        // without one.
        engine::Transform* root = engine::Alive(findingRoot) ? findingRoot.get() : nullptr;
        if (!root)
        {
            root = transform();
            // "./" starts at the parent: on object Body under Hero, "./Glow" looks for "Glow"
            // below Hero. Without a parent the search starts at the object itself.
            if (findingPath.rfind("./", 0) == 0)
            {
                if (root && root->parent())
                    root = root->parent();
                findingPath = findingPath.substr(2);
            }
        }
        if (root && !findingPath.empty())
        {
            // If the path matches nothing, `root` stays where it was, and the renderers under that
            // starting point are used.
            if (auto* found = root->Find(findingPath))
                root = found;
            else
                UnityEngineDebugExtension::LogError("MatAnim路径找不到目标" + findingPath);
        }
        std::vector<std::shared_ptr<engine::Renderer>> found;
        if (root)
            CollectRenderers(root, true, found);
        if (findAllChildren)
        {
            // Every renderer gets the same `matIndex`; one with too few materials only causes a
            // warning when played.
            for (auto& r : found)
                matRenderers.push_back(std::make_shared<MaterialProvider>(r, matIndex));
        }
        else
        {
            // A provider is made even when no renderer was found, so that playing logs a warning
            // instead of passing silently.
            matRenderer = std::make_shared<MaterialProvider>(
                found.empty() ? nullptr : found.front(), matIndex);
        }
    }
    else if (targetType == TargetType::Image)
    {
        matRenderer = std::make_shared<MaterialProvider>(targetImage);
    }
}

// A copy needs this before its Awake: with the original's image still in `targetImage`, it would
// count as another holder of the original's clone.
void MatAnim::RemapReferences(const engine::CopyMap& map)
{
    targetImage = map(targetImage);
    findingRoot = map(findingRoot);
}

void MatAnim::OnDestroy()
{
    // The exchange empties `m_clone` first, so a repeated call cannot give up the same hold twice.
    if (m_clone)
        Release(std::exchange(m_clone, nullptr));
}

void MatAnim::PlayAllSteps()
{
    if (!matRenderers.empty())
    {
        // Iterates over a copy, which keeps the providers alive and the loop valid if
        // `matRenderers` changes meanwhile.
        auto list = matRenderers;
        for (auto& m : list)
            PlayAllStepsPerMat(m);
    }
    else if (matRenderer)
        PlayAllStepsPerMat(matRenderer);
}

// Builds one sequence per property. The sequences of different properties run side by side, while
// the steps within one follow each other.
void MatAnim::PlayAllStepsPerMat(const std::shared_ptr<MaterialProvider>& m)
{
    auto current = m->GetMaterial();
    if (!engine::Alive(current))
    {
        UnityEngineDebugExtension::LogWarning("材质为空，无法播放动画 " + engine::TextOf(gameObject()) +
                                              "," + m->ToString());
        return;
    }
    // Clears what still animates this material before new tweens are added, so that two do not
    // write the same property.
    Tweens::Kill(current.get());
    std::weak_ptr<MatAnim> self = std::static_pointer_cast<MatAnim>(shared_from_this());
    auto props = anims; // held: a callback may replace the list
    for (auto& p : props)
    {
        if (!p)
            continue;
        Tween seq = Tweens::Sequence();
        // The slot is found by provider and property name, so a replay replaces its predecessor.
        // Two entries with the same `propertyName` share a slot, and the later one kills the
        // earlier one's sequence.
        auto& slot = seqs[m.get()][p->propertyName];
        slot.Kill();
        slot = seq;
        const std::string& prop = p->propertyName;
        // `k` counts null steps too, so the special handling of the first step applies to the
        // authored first position only.
        for (size_t k = 0; k < p->steps.size(); ++k)
        {
            auto s = p->steps[k];
            if (!s)
                continue;
            if (s->delay > 0)
                seq.AppendInterval(s->delay);
            // Weak, so a waiting sequence does not keep the provider alive; once it is gone the
            // callbacks do nothing.
            std::weak_ptr<MaterialProvider> wm = m;
            seq.AppendCallback([wm] {
                if (auto mp = wm.lock())
                    if (auto go = mp->gameObject())
                        go->SetActive(true);
            });
            // Read again for each step while the sequence is being built, so steps after a
            // material change in the first position are aimed at the new material.
            auto target = m->GetMaterial();
            Tween tween;
            switch (s->valueType)
            {
            case AnimStep::ValueType::Float:
                if (!engine::Alive(target))
                    break;
                // A tween of zero length sets the start value at its place in the sequence, not
                // now. With delay 0.5, start 0, end 1 and duration 2, the property jumps to 0
                // after 0.5 seconds and reaches 1 at 2.5.
                if (s->hasStartValue)
                    seq.Append(Tweens::MaterialFloat(target.get(), prop, s->startValue, 0));
                tween = Tweens::MaterialFloat(target.get(), prop, s->endValue, s->duration);
                break;
            case AnimStep::ValueType::Vector:
            case AnimStep::ValueType::Color:
            {
                if (!engine::Alive(target))
                    break;
                bool color = s->valueType == AnimStep::ValueType::Color;
                // Colours become r, g, b, a vectors so that both kinds share one tween path.
                auto c4 = [](engine::Color c) { return engine::Vector4{c.r, c.g, c.b, c.a}; };
                engine::Vector4 from = color ? c4(s->startColor) : s->startValueVector;
                engine::Vector4 to = color ? c4(s->endColor) : s->endValueVector;
                if (s->hasStartValue)
                    seq.Append(Tweens::MaterialVector(target.get(), prop, from, 0));
                tween = Tweens::MaterialVector(target.get(), prop, to, s->duration);
                break;
            }
            case AnimStep::ValueType::ChangeMaterial:
                // The swap in the first position happens at once, without waiting for the step's
                // delay, because the later steps need the new material as their target. Rollback
                // takes precedence over repeat, and repeat over `changeMaterial`.
                if (k == 0)
                {
                    if (s->rollbackMaterial)
                        m->ChangeMaterial(m->lastMaterial, false);
                    else if (s->repeatMaterial)
                    {
                        auto now = m->GetMaterial();
                        // Puts a fresh copy in place of the current material, so the tweens that
                        // follow leave the current one untouched and it remains available for
                        // rollback.
                        m->ChangeMaterial(now ? std::make_shared<engine::Material>(now) : nullptr,
                            s->autoRollbackOnDisable);
                    }
                    else
                        m->ChangeMaterial(s->changeMaterial, s->autoRollbackOnDisable);
                }
                else if (s->rollbackMaterial)
                {
                    // `lastMaterial` is read when the callback runs, so this goes back to whatever
                    // was replaced most recently by then.
                    seq.AppendCallback([wm] {
                        if (auto mp = wm.lock())
                            mp->ChangeMaterial(mp->lastMaterial, false);
                    });
                }
                break;
            default:
            {
                const char* name = ValueTypeName(s->valueType);
                UnityEngineDebugExtension::LogError(std::string("unexpect step.valueType-->") +
                    (name ? name : std::to_string(int(s->valueType))));
                break;
            }
            }
            // `tween` is still unset after a material change, a dead target or an unknown value
            // type; such a step adds only its delay and the activation callback.
            if (tween.IsActive())
            {
                tween.SetEase(s->ease);
                if (s->loop)
                    tween.SetLoops(s->loopTimes, s->loopType);
                seq.Append(tween);
            }
        }
        // Each sequence carries this callback, so with properties lasting 1 and 3 seconds the
        // object is switched off after the first second.
        if (disableOnComplete)
            seq.OnComplete([self] {
                // The lock alone is not enough: the component may be destroyed for the engine
                // while a pointer still holds it.
                if (auto a = self.lock(); engine::Alive(a) && a->gameObject())
                    a->gameObject()->SetActive(false);
            });
        seq.SetTimeScaleIndependent(ignoreTimeScale);
    }
}

void MatAnim::Start()
{
    if (playOnAwake)
        PlayAllSteps();
    // Set after the first play. An OnEnable that comes before Start therefore does not play, which
    // avoids playing twice at creation.
    started = true;
}

// Covers later activations only; `onlyOnce` limits playing on enable to the one in Start.
void MatAnim::OnEnable()
{
    if (started && playOnAwake && !onlyOnce)
        PlayAllSteps();
}

void MatAnim::OnDisable()
{
    // With `playOnDisable` nothing is killed up front; the new sequences replace the old ones slot
    // by slot.
    if (playOnDisable)
        PlayAllSteps();
    else
    {
        // A copy, so the loops stay valid even if a kill leads back to code that changes `seqs`.
        auto all = seqs;
        for (auto& [provider, byName] : all)
            for (auto& [name, seq] : byName)
                seq.Kill();
    }
    // Runs after the sequences are dealt with. Passing false clears the flag, so disabling again
    // does not swap the rolled-back material out once more.
    if (matRenderer && matRenderer->autoRollbackOnDisable)
        matRenderer->ChangeMaterial(matRenderer->lastMaterial, false);
    for (auto& m : std::vector(matRenderers))
        if (m && m->autoRollbackOnDisable)
            m->ChangeMaterial(m->lastMaterial, false);
}

} // namespace tessary

// ---- scene authoring

namespace tessary {

namespace {

using settings::Json;

// An entry that is not an object yields a default step rather than nothing, so the positions of
// the steps match the authored list.
std::shared_ptr<AnimStep> ReadStep(const Json& j, const engine::SceneRefResolver& resolve)
{
    auto s = std::make_shared<AnimStep>();
    if (!j.is_object())
        return s;
    settings::Read(j, "delay", s->delay);
    // A missing `valueType` counts as 1. The cast checks nothing; an unknown number is reported
    // when the step is played.
    int kind = 1;
    settings::Read(j, "valueType", kind);
    s->valueType = AnimStep::ValueType(kind);
    settings::Read(j, "hasStartValue", s->hasStartValue);
    settings::Read(j, "startValue", s->startValue);
    settings::Read(j, "endValue", s->endValue);
    settings::ReadVector4(j, "startValueVector", s->startValueVector);
    settings::ReadVector4(j, "endValueVector", s->endValueVector);
    settings::ReadColor(j, "startColor", s->startColor);
    settings::ReadColor(j, "endColor", s->endColor);
    settings::Read(j, "repeatMaterial", s->repeatMaterial);
    settings::Read(j, "rollbackMaterial", s->rollbackMaterial);
    settings::Read(j, "autoRollbackOnDisable", s->autoRollbackOnDisable);
    settings::Read(j, "duration", s->duration);
    settings::Read(j, "ease", s->ease);
    settings::Read(j, "loop", s->loop);
    settings::Read(j, "loopTimes", s->loopTimes);
    settings::Read(j, "loopType", s->loopType);
    return s;
}

} // namespace

void MatAnim::RegisterType()
{
    engine::ComponentType type;
    type.name = "MatAnim";
    type.create = [] { return std::make_shared<MatAnim>(); };
    type.settingKeys = {"targetType", "targetImage", "targetChild", "findingRoot", "findingPath",
        "findAllChildren", "matIndex", "toRenderingLayer", "playOnAwake", "onlyOnce",
        "playOnDisable", "disableOnComplete", "ignoreTimeScale", "anims"};
    type.applySettings = [](engine::Component& c, const Json& s, const engine::SceneRefResolver& resolve) {
        auto& m = static_cast<MatAnim&>(c);
        if (!s.is_object())
            return;
        int target = 1;
        settings::Read(s, "targetType", target);
        m.targetType = TargetType(target);
        // An absent key leaves the reference as it was, whereas a present one replaces it with
        // whatever it resolves to.
        if (s.contains("targetImage"))
            m.targetImage = engine::ResolveComponent<engine::Image>(resolve, s["targetImage"]);
        settings::Read(s, "targetChild", m.targetChild);
        if (s.contains("findingRoot"))
            m.findingRoot = engine::ResolveComponent<engine::Transform>(resolve, s["findingRoot"]);
        settings::Read(s, "findingPath", m.findingPath);
        settings::Read(s, "findAllChildren", m.findAllChildren);
        settings::Read(s, "matIndex", m.matIndex);
        settings::Read(s, "toRenderingLayer", m.toRenderingLayer);
        settings::Read(s, "playOnAwake", m.playOnAwake);
        settings::Read(s, "onlyOnce", m.onlyOnce);
        settings::Read(s, "playOnDisable", m.playOnDisable);
        settings::Read(s, "disableOnComplete", m.disableOnComplete);
        settings::Read(s, "ignoreTimeScale", m.ignoreTimeScale);
        // Entries are appended to those already in `anims`, not substituted for them.
        if (auto it = s.find("anims"); it != s.end() && it->is_array())
            for (auto& pj : *it)
            {
                // An entry that is not an object still adds an animation without steps, which
                // keeps the order of the list.
                auto p = std::make_shared<PropertyAnim>();
                if (pj.is_object())
                {
                    settings::Read(pj, "propertyName", p->propertyName);
                    if (auto st = pj.find("steps"); st != pj.end() && st->is_array())
                        for (auto& sj : *st)
                            p->steps.push_back(ReadStep(sj, resolve));
                }
                m.anims.push_back(std::move(p));
            }
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
