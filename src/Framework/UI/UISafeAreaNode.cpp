/*
 * Fits rectangles to the device's safe insets and scales content to the screen's aspect. For the
 * polling nodes, Start and Update first try to supply a missing scene scale, then CheckAndChange
 * reads scale and insets and calls the subclass's ApplySafeArea when the insets differ. The scale
 * lives in the shared NativeConfigManager, so one node's start serves the others. A subclass's
 * Awake has to set m_target before its own CheckAndChange call, because target() is empty until
 * then. The remaining components read the screen directly and do not poll.
 */
#include "Framework/UI/UISafeAreaNode.h"

#include <algorithm>
#include <cmath>

#include "Framework/Extension/UnityEngineObjectExtention.h"
#include "Framework/Utils/NativeConfigManager.h"
#include "Utils/UIAnim.h"
#include "engine/Instantiate.h"
#include "engine/Screen.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"

namespace tessary {

namespace {

// Besides being alive, the rectangle must still belong to an object.
bool Live(const std::shared_ptr<engine::LayoutRect>& r)
{
    return r && r->IsAlive() && r->gameObject();
}

// The scale a start node offers: screen height over its height, when that is a number.
float StartScale(const engine::LayoutRect* r)
{
    if (!r)
        return 0;
    const float h = r->rect().height;
    // A screen 1920 high over a rectangle 960 high gives 2. A height of 0 gives infinity, which
    // the next line turns into 0, the value tryStart takes as "no scale yet".
    const float s = float(engine::Screen::height()) / h;
    return std::isfinite(s) && s > 0 ? s : 0;
}

// Width over height, so 1080 x 1920 gives 0.5625. The casts prevent an integer division.
float ScreenAspect()
{
    return float(engine::Screen::width()) / float(engine::Screen::height());
}

} // namespace

// ---- shared polling ----------------------------------------------------------------------

engine::LayoutRect* SafeAreaPoller::target() const
{
    // Null before Awake, after the transform is destroyed, or when it is not a layout rectangle;
    // callers have to handle that.
    auto t = m_target.lock();
    return t && t->IsAlive() ? t->asLayoutRect() : nullptr;
}

void SafeAreaPoller::CheckAndChange()
{
    auto config = NativeConfigManager::Instance();
    m_scaleY = config->SceneScaleY();
    // ApplySafeArea divides by the scale. Returning before m_heightInfo is touched also keeps the
    // insets pending, so they still count as changed once a scale arrives.
    if (m_scaleY == 0)
        return;
    const engine::Vector2 info = config->GetSafeHeightInfo();
    if (info.x != m_heightInfo.x || info.y != m_heightInfo.y)
    {
        // Stored before the call because ApplySafeArea takes the insets from m_heightInfo, not
        // from a parameter.
        m_heightInfo = info;
        ApplySafeArea();
    }
}

void SafeAreaPoller::tryStart()
{
    // A scale already set, by whichever node, ends the attempt without overwriting it.
    if (NativeConfigManager::Instance()->SceneScaleY() != 0)
    {
        m_startPending = false;
        return;
    }
    const float scale = StartScale(target());
    if (scale > 0)
    {
        SetSceneScale(scale);
        m_startPending = false;
    }
}

// The scale is tried first so that the insets can be applied in this same call instead of a frame
// later.
void SafeAreaPoller::Start()
{
    m_startPending = isStart;
    if (m_startPending)
        tryStart();
    CheckAndChange();
}

void SafeAreaPoller::Update()
{
    if (m_startPending)
        tryStart();
    CheckAndChange();
}

// ---- UISafeAreaNode ----------------------------------------------------------------------

UISafeAreaNode::UISafeAreaNode(const UISafeAreaNode& o)
    : SafeAreaPoller(o), ignoreParent(o.ignoreParent), isTop(o.isTop), isBottom(o.isBottom),
      topObjectList(o.topObjectList), bottomObjectList(o.bottomObjectList)
{
}

void UISafeAreaNode::RemapReferences(const engine::CopyMap& map)
{
    for (auto& r : topObjectList)
        r = map(r);
    for (auto& r : bottomObjectList)
        r = map(r);
}

void UISafeAreaNode::Awake()
{
    auto take = [](std::vector<std::weak_ptr<engine::GameObject>>& from,
                    std::vector<std::shared_ptr<engine::LayoutRect>>& to) {
        // An entry that gives no rectangle is still added as null, which keeps each list index
        // paired with the same index in initPosTop or initPosBottom.
        for (auto& w : from)
        {
            auto go = w.lock();
            engine::LayoutRect* r = go && go->IsAlive() ? go->transform()->asLayoutRect() : nullptr;
            to.push_back(r ? std::static_pointer_cast<engine::LayoutRect>(r->shared_from_this()) : nullptr);
        }
        from.clear();
    };
    take(authoredTop, topObjectList);
    take(authoredBottom, bottomObjectList);

    if (auto* t = transform())
        m_target = std::static_pointer_cast<engine::Transform>(t->shared_from_this());
    // target() works only now that m_target is set. These offsets are the base for every later
    // application, so they must be read before the CheckAndChange at the end moves the edges.
    if (engine::LayoutRect* r = target())
    {
        m_oldMin = r->offsetMin();
        m_oldMax = r->offsetMax();
    }
    // Packs the height into x and the local y into y. Dead entries get a placeholder so that the
    // slots stay aligned.
    auto save = [](const std::vector<std::shared_ptr<engine::LayoutRect>>& list, std::vector<engine::Vector2>& out) {
        for (auto& r : list)
            out.push_back(Live(r) ? engine::Vector2{r->sizeDelta().y, r->localPosition().y} : engine::Vector2{});
    };
    if (isTop)
        save(topObjectList, initPosTop);
    if (isBottom)
        save(bottomObjectList, initPosBottom);
    CheckAndChange();
}

bool UISafeAreaNode::SetSceneScale(float scale)
{
    NativeConfigManager::Instance()->SetSceneScaleY(scale);
    return true;
}

void UISafeAreaNode::ApplySafeArea()
{
    engine::LayoutRect* r = target();
    if (!r)
        return;
    const float s = m_scaleY;
    // The edge is computed from its original offset, while d is measured from its current one, so
    // listed objects move only by the difference. With scale 2 and a top inset of 80, t is 40: an
    // edge at 0 goes to -40, d is 40, and an object saved as (100, 300) becomes (140, 340). If the
    // inset then drops to 60, t is 30, d is -10 and the object becomes (130, 330).
    if (isTop)
    {
        const float t = m_heightInfo.y / s;
        const engine::Vector2 max = r->offsetMax();
        r->set_offsetMax({max.x, m_oldMax.y - t});
        const float d = max.y - (m_oldMax.y - t);
        // The lists are public and can change length after creation, hence the smaller of the two
        // sizes. If isTop is switched on only after Awake, nothing was saved and the edge moves
        // alone.
        const size_t n = std::min(topObjectList.size(), initPosTop.size());
        for (size_t i = 0; i < n; ++i)
        {
            auto& obj = topObjectList[i];
            if (!Live(obj))
                continue;
            // The advanced values are written back because the next d is relative to this
            // application.
            initPosTop[i] = {initPosTop[i].x + d, initPosTop[i].y + d};
            UnityEngineObjectExtention::SetLocalPositionY(obj.get(), initPosTop[i].y);
            obj->set_sizeDelta({obj->sizeDelta().x, initPosTop[i].x});
        }
    }
    if (isBottom)
    {
        const float b = m_heightInfo.x / s;
        const engine::Vector2 min = r->offsetMin();
        r->set_offsetMin({min.x, m_oldMin.y + b});
        // Mirrors the top case with the position going the other way: scale 2 and a bottom inset
        // of 40 raise the edge from 0 to 20, so (100, -300) becomes (120, -320).
        const float d = (m_oldMin.y + b) - min.y;
        const size_t n = std::min(bottomObjectList.size(), initPosBottom.size());
        for (size_t i = 0; i < n; ++i)
        {
            auto& obj = bottomObjectList[i];
            if (!Live(obj))
                continue;
            initPosBottom[i] = {initPosBottom[i].x + d, initPosBottom[i].y - d};
            UnityEngineObjectExtention::SetLocalPositionY(obj.get(), initPosBottom[i].y);
            obj->set_sizeDelta({obj->sizeDelta().x, initPosBottom[i].x});
        }
    }
}

// ---- UIChangeToSafeAreaNode ----------------------------------------------------------------

engine::CanvasScaler* UIChangeToSafeAreaNode::canvasScaler() const
{
    auto s = m_canvasScaler.lock();
    return s && s->IsAlive() && s->gameObject() ? s.get() : nullptr;
}

void UIChangeToSafeAreaNode::Awake()
{
    if (auto* t = transform())
        m_target = std::static_pointer_cast<engine::Transform>(t->shared_from_this());
    m_canvasScaler = GetComponent<engine::CanvasScaler>();

    // Saving and scaling must skip the same entries, because the saved scales are matched by
    // counting set entries, not by list index.
    auto set = [](const Injection& i) { return i.obj && i.obj->IsAlive(); };
    m_oldItemScales.clear();
    for (auto* list : {&injections, &sceneModels})
        for (auto& i : *list)
            if (set(i))
                m_oldItemScales.push_back(i.obj->transform()->localScale());

    if (engine::CanvasScaler* scaler = canvasScaler())
    {
        const float a = ScreenAspect();
        const engine::Vector2 ref = scaler->referenceResolution();
        const float r = ref.x / ref.y;
        // The aspects decide between height and width. With a reference aspect of 0.5625 and a
        // screen aspect of 0.45, an injection at scale 1 grows to 1.25 and a scene model shrinks
        // to 0.8; z is kept.
        if (a >= r)
            scaler->set_matchWidthOrHeight(1);
        else
        {
            scaler->set_matchWidthOrHeight(0);
            size_t slot = 0;
            for (auto& i : injections)
                if (set(i))
                {
                    const engine::Vector3 s = m_oldItemScales[slot++];
                    i.obj->transform()->set_localScale({s.x * r / a, s.y * r / a, s.z});
                    if (auto anim = i.obj->GetComponent<UIAnim>())
                        anim->set_enabled(false);
                }
            // The slot count carries on from the injections, as their scales were saved first.
            for (auto& i : sceneModels)
                if (set(i) && slot < m_oldItemScales.size())
                {
                    const engine::Vector3 s = m_oldItemScales[slot++];
                    i.obj->transform()->set_localScale({s.x * a / r, s.y * a / r, s.z});
                }
        }
    }
    CheckAndChange();
}

bool UIChangeToSafeAreaNode::SetSceneScale(float scale)
{
    // Writes only while no scale is set, so an earlier node's value stays.
    auto config = NativeConfigManager::Instance();
    if (config->SceneScaleY() == 0)
        config->set_SceneScaleY(scale);
    return true;
}

void UIChangeToSafeAreaNode::ApplySafeArea()
{
    engine::LayoutRect* r = target();
    if (!r)
        return;
    const float up = m_heightInfo.x / m_scaleY, down = m_heightInfo.y / m_scaleY;
    // The loop walks a local copy of the child list. Counting down with k-- > 0 also ends at once
    // for an empty list, without the unsigned index wrapping.
    const std::vector<engine::Transform*> children = r->children();
    for (size_t k = children.size(); k-- > 0;)
    {
        engine::LayoutRect* child = children[k]->asLayoutRect();
        if (!child || !child->gameObject())
            continue;
        auto it = m_children.find(child);
        // The key is a bare address, which a new child may reuse after an old one is destroyed.
        // Comparing the weak reference detects that, and the new child gets its own record instead
        // of inheriting stale offsets.
        if (it == m_children.end() || it->second.child.lock().get() != child)
        {
            Recorded rec{std::static_pointer_cast<engine::Transform>(child->shared_from_this()), child->offsetMin(),
                child->offsetMax()};
            it = m_children.insert_or_assign(child, rec).first;
        }
        // Checked after recording, so a child that stops ignoring its parent later is still
        // adjusted from the offsets it had when first seen.
        if (auto node = child->gameObject()->GetComponent<UISafeAreaNode>(); node && node->ignoreParent)
            continue;
        const Recorded& rec = it->second;
        const engine::Vector2 aMin = child->anchorMin(), aMax = child->anchorMax();
        // Both offsets move by the same amount, so the height stays the same. Starting from the
        // record keeps repeated applications from adding up: insets of 40 and then 60 at scale 2
        // raise a child by 20 and then 30, not 50. A child stretched from 0 to 1 matches neither
        // case.
        if (aMin.y == 0 && aMax.y == 0)
        {
            child->set_offsetMin({rec.offsetMin.x, rec.offsetMin.y + up});
            child->set_offsetMax({rec.offsetMax.x, rec.offsetMax.y + up});
        }
        else if (aMin.y == 1 && aMax.y == 1)
        {
            child->set_offsetMin({rec.offsetMin.x, rec.offsetMin.y - down});
            child->set_offsetMax({rec.offsetMax.x, rec.offsetMax.y - down});
        }
    }
}

// ---- one-shot adaptations -------------------------------------------------------------------

void UIAdaptation::Awake()
{
    const float left = engine::Screen::safeArea().x;
    engine::LayoutRect* r = transform() ? transform()->asLayoutRect() : nullptr;
    if (r && left > 0)
    {
        // Only the minimum x changes, so the right edge stays and the rectangle gets narrower: an
        // offset of 0 with a safe area starting at 44 becomes 44.
        const engine::Vector2 min = r->offsetMin();
        r->set_offsetMin({min.x + left, min.y});
    }
}

void UIAutoChangeMatchModel::Awake()
{
    m_scaler = GetComponent<engine::CanvasScaler>();
}

void UIAutoChangeMatchModel::Start()
{
    // The scaler found in Awake is held weakly and may have been destroyed before the first frame.
    auto scaler = m_scaler.lock();
    if (!scaler || !scaler->IsAlive())
        return;
    const engine::Vector2 ref = scaler->referenceResolution();
    scaler->set_matchWidthOrHeight(ScreenAspect() >= ref.x / ref.y ? 1.0f : 0.0f);
}

void UIAutoChangeMatchModel::RequiredComponents(std::vector<engine::RequiredComponent>& out) const
{
    // The base class's requirements are kept and the scaler is added to them.
    Component::RequiredComponents(out);
    Require<engine::CanvasScaler>(out);
}

void UIBGAutoChangeScale::Awake()
{
    Execute();
}

void UIBGAutoChangeScale::Execute()
{
    engine::Transform* t = transform();
    if (!t)
        return;
    const float a = ScreenAspect();
    const float d = designSize.x / designSize.y;
    // For the default design size d is about 0.519; a 1080 x 2400 screen has a = 0.45, so x and y
    // grow by about 1.154. On a screen at least as wide in aspect as the design the scale is left
    // alone, z included.
    if (a < d)
    {
        const engine::Vector3 s = t->localScale();
        t->set_localScale({d * s.x / a, d * s.y / a, 1});
    }
}

} // namespace tessary
