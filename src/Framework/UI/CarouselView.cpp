#include "Framework/UI/CarouselView.h"

#include <charconv>
#include <cmath>
#include <string>

#include "Framework/Utils/ApplicationUtil.h"
#include "engine/ClassRegistry.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "ui/LayoutRect.h"
#include "ui/Selectable.h"
#include "ui/UITypes.h"

namespace tessary {

using engine::GameObject;
using engine::LayoutRect;
using engine::Transform;
using engine::Vector2;

namespace {

bool Doomed(const Transform* t)
{
    const GameObject* go = t ? t->gameObject() : nullptr;
    return !go || !go->IsAlive() || go->destroyPending();
}

// Cell names are plain decimal integers, written and read without the locale.
bool ParseRow(const std::string& s, int& out)
{
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && !s.empty();
}

} // namespace

CarouselView::CarouselView(const CarouselView& o)
    : UIBehaviour(o), itemCount(o.itemCount), ItemSpacing(o.ItemSpacing),
      autoScrollInteral(o.autoScrollInteral), dragDirection(o.dragDirection),
      onUpdateItem(o.onUpdateItem), onPageChanged(o.onPageChanged), onCreatItem(o.onCreatItem),
      toggleList(o.toggleList), togleItem(o.togleItem), cellPrefab(o.cellPrefab)
{
}

CarouselView::~CarouselView() = default;

void CarouselView::RequiredComponents(std::vector<engine::RequiredComponent>& out) const
{
    Require<engine::ScrollView>(out);
}

void CarouselView::RemapReferences(const engine::CopyMap& map)
{
    toggleList = map(toggleList);
    togleItem = map(togleItem);
    cellPrefab = map(cellPrefab);
}

LayoutRect* CarouselView::content() const
{
    return scrollRect && engine::Alive(scrollRect->content) ? scrollRect->content.get() : nullptr;
}

bool CarouselView::widthUsable() const
{
    return std::isfinite(itemWidth) && itemWidth > 0;
}

int CarouselView::liveChildCount(Transform* parent) const
{
    int n = 0;
    for (size_t i = 0, c = parent->childCount(); i < c; ++i)
        n += Doomed(parent->GetChild(i)) ? 0 : 1;
    return n;
}

Transform* CarouselView::liveChild(Transform* parent, int position) const
{
    if (!parent || position < 0)
        return nullptr;
    // The content usually holds exactly the cells, none of them doomed: then the sibling
    // position is the child index, and a long row costs nothing per page change.
    if (parent == content() && parent->childCount() == caroselCells.size())
    {
        Transform* direct = parent->GetChild(size_t(position));
        if (direct && !Doomed(direct))
            return direct;
    }
    int seen = 0;
    for (size_t i = 0, c = parent->childCount(); i < c; ++i)
    {
        Transform* t = parent->GetChild(i);
        if (Doomed(t))
            continue;
        if (seen++ == position)
            return t;
    }
    return nullptr;
}

Transform* CarouselView::edgeChild(Transform* parent, bool last) const
{
    const size_t c = parent->childCount();
    for (size_t k = 0; k < c; ++k)
    {
        Transform* t = parent->GetChild(last ? c - 1 - k : k);
        if (!Doomed(t))
            return t;
    }
    return nullptr;
}

void CarouselView::Start()
{
    scrollRect = gameObject()->GetComponent<engine::ScrollView>();
    if (!scrollRect)
    {
        engine::Debug::LogWarning("CarouselView: no scroll view on '" + gameObject()->name() + "'");
        return;
    }
    scrollRect->vertical = false;
    scrollRect->movementType = engine::MovementType::Unrestricted;
    scrollRect->horizontal = itemCount > 1;
    dataSource = this;
    std::weak_ptr<CarouselView> self =
        std::static_pointer_cast<CarouselView>(shared_from_this());
    scrollRect->onValueChanged->AddListener([self](Vector2) {
        if (auto c = self.lock(); c && c->IsAlive() && c->itemCount > 1)
            c->OnViewScroll();
    });
    m_created = true;
    CellContentInitialSetup();
}

void CarouselView::ReloadData()
{
    if (LayoutRect* c = content())
        c->set_anchoredPosition({0, 0});
    CellContentInitialSetup();
}

void CarouselView::CellContentInitialSetup()
{
    CellsInitialSetup();
    UpdateToggleList();
    if (caroselCells.empty())
        return;
    LayoutRect* first = caroselCells[0].get();
    itemWidth = engine::Alive(first) ? first->rect().width : 0;
    if (!widthUsable())
        engine::Debug::LogWarning("CarouselView: the cell width of '" + gameObject()->name() +
                                  "' is " + std::to_string(itemWidth) +
                                  "; the carousel will not recycle, snap or step");
    for (size_t i = 0; i < caroselCells.size(); ++i)
    {
        LayoutRect* cell = caroselCells[i].get();
        if (!engine::Alive(cell))
            continue;
        // Fresh cells already carry their name; only renamed ones are written again.
        if (std::string name = std::to_string(i); cell->gameObject()->name() != name)
            cell->gameObject()->set_name(std::move(name));
        cell->set_anchoredPosition({float(i) * (itemWidth + ItemSpacing), cell->localPosition().y});
    }
    ICarouselViewDataSource* source = dataSource ? dataSource : this;
    for (size_t i = 0; i < caroselCells.size(); ++i)
        if (engine::Alive(caroselCells[i]))
            source->UpdateCellInCaroselView(caroselCells[i].get(), int(i));
}

void CarouselView::CellsInitialSetup()
{
    if (itemCount <= 0)
        return;
    LayoutRect* parent = content();
    if (!parent)
    {
        engine::Debug::LogWarning("CarouselView: the scroll view of '" + gameObject()->name() +
                                  "' has no content");
        return;
    }
    if (!engine::Alive(cellPrefab))
    {
        engine::Debug::LogWarning("CarouselView: '" + gameObject()->name() + "' has no cell template");
        return;
    }
    std::vector<std::shared_ptr<LayoutRect>> cells;
    cells.reserve(size_t(itemCount));
    for (size_t i = parent->childCount(); i-- > 0;)
        if (GameObject* go = parent->GetChild(i)->gameObject(); go && !go->destroyPending())
            engine::Object::Destroy(go->shared_from_this());
    for (int i = 0; i < itemCount; ++i)
    {
        auto copy = engine::Instantiate(cellPrefab, parent, false);
        copy->set_name(std::to_string(i));
        Transform* t = copy->transform();
        LayoutRect* r = t->asLayoutRect();
        cells.push_back(r ? std::static_pointer_cast<LayoutRect>(r->shared_from_this()) : nullptr);
        if (onCreatItem)
            onCreatItem(i, t);
    }
    caroselCells = std::move(cells);
}

void CarouselView::UpdateToggleList()
{
    if (!engine::Alive(toggleList) || !engine::Alive(togleItem))
        return;
    GameObject* listObject = toggleList->gameObject();
    listObject->SetActive(itemCount > 1);
    if (!listObject->activeSelf())
        return;
    int have = liveChildCount(toggleList.get());
    for (; have < itemCount; ++have)
    {
        auto copy = engine::Instantiate(togleItem, toggleList.get(), false);
        if (!curToggle)
            if (auto toggle = copy->GetComponent<engine::Toggle>())
            {
                curToggle = toggle;
                curToggle->set_isOn(true);
            }
    }
    // The surplus goes from the first child on.
    for (size_t i = 0; have > itemCount && i < toggleList->childCount(); ++i)
    {
        Transform* t = toggleList->GetChild(i);
        if (Doomed(t))
            continue;
        engine::Object::Destroy(t->gameObject()->shared_from_this());
        --have;
    }
}

void CarouselView::RefreshItemsUI(const CellCall& action)
{
    if (scrollRect)
        scrollRect->horizontal = itemCount > 1;
    UpdateToggleList();
    if (itemCount <= 0 || !action)
        return;
    for (size_t i = 0; i < caroselCells.size(); ++i)
        if (engine::Alive(caroselCells[i]))
            action(int(i % size_t(itemCount)), caroselCells[i].get());
}

void CarouselView::UpdateCellInCaroselView(LayoutRect* cell, int row)
{
    if (onUpdateItem)
        onUpdateItem(row, cell);
}

void CarouselView::OnViewScroll()
{
    if (itemCount <= 1 || !widthUsable())
        return;
    LayoutRect* parent = content();
    if (!parent || !scrollRect)
        return;
    LayoutRect* view = scrollRect->viewport ? scrollRect->viewport.get() : scrollRect->rectTransform();
    if (!engine::Alive(view))
        return;
    const bool right = dragDirection == DragDirection::Right;
    Transform* candidate = edgeChild(parent, right);
    Transform* neighbour = edgeChild(parent, !right);
    if (!candidate || !neighbour || candidate == neighbour)
        return;
    const float p = view->InverseTransformPoint(candidate->position()).x;
    if (right ? p < itemWidth * (float(itemCount) - 0.5f) : p > -itemWidth * (float(itemCount) - 1.5f))
        return;
    int k = 0;
    if (!ParseRow(neighbour->gameObject()->name(), k))
    {
        engine::Debug::LogWarning("CarouselView: the cell '" + neighbour->gameObject()->name() +
                                  "' of '" + gameObject()->name() + "' is not named by its row");
        return;
    }
    LayoutRect* cell = candidate->asLayoutRect();
    LayoutRect* next = neighbour->asLayoutRect();
    if (!cell || !next)
        return;
    const float step = itemWidth + ItemSpacing;
    const Vector2 at = next->anchoredPosition();
    cell->set_anchoredPosition({right ? at.x - step : at.x + step, at.y});
    // In 64 bits: a script may name a cell near the int limits.
    const long long n = itemCount;
    const int r = int((((long long)k + n + (right ? -1 : 1)) % n + n) % n);
    cell->gameObject()->set_name(std::to_string(r));
    if (right)
        cell->SetAsFirstSibling();
    else
        cell->SetAsLastSibling();
    (dataSource ? dataSource : this)->UpdateCellInCaroselView(cell, r);
}

void CarouselView::OnBeginDrag(engine::PointerEvent& e)
{
    if (itemCount < 2)
        return;
    isDragging = true;
    lastDragPosition = e.position;
    killSnaps();
}

void CarouselView::OnDrag(engine::PointerEvent& e)
{
    if (itemCount < 2)
        return;
    if (e.position.x != lastDragPosition.x)
    {
        dragDirection = e.position.x > lastDragPosition.x ? DragDirection::Right : DragDirection::Left;
        lastDragPosition = e.position;
    }
}

void CarouselView::OnEndDrag(engine::PointerEvent&)
{
    isDragging = false;
}

void CarouselView::killSnaps()
{
    startScrollTween.Kill();
    scorllTween.Kill();
    startScrollTween = {};
    scorllTween = {};
}

engine::Toggle* CarouselView::toggleAt(int index) const
{
    Transform* t = liveChild(toggleList.get(), index == 0 ? 0 : itemCount - index);
    return t ? t->gameObject()->GetComponent<engine::Toggle>().get() : nullptr;
}

void CarouselView::Update()
{
    if (isPause || itemCount < 2 || !m_created)
        return;
    LayoutRect* parent = content();
    const float x = parent ? parent->anchoredPosition().x : 0;
    bool draggingNow = false;
    if (isDragging)
    {
        startInertia = false;
        timer = 0;
        killSnaps();
        draggingNow = true;
    }
    else if (!startInertia)
    {
        timer += engine::Time::deltaTime();
        if (isDraggingLastFrame)
            startInertia = true;
        else if (timer >= autoScrollInteral)
        {
            StartScroll(true, 0);
            timer = 0;
        }
    }
    else if (std::fabs(x - lastX) < 5)
    {
        startInertia = false;
        StartScroll(dragDirection == DragDirection::Right, 0);
        timer = 0;
    }
    isDraggingLastFrame = draggingNow;

    int index = 0;
    if (widthUsable() && std::isfinite(x))
    {
        const double q = std::nearbyint(double(x) / double(itemWidth));
        const long long n = itemCount;
        long long m = std::fabs(q) < 9e15 ? (long long)q % n : 0;
        index = int(m < 0 ? m + n : m);
    }
    const bool changed = index != currentItemIndex;
    currentItemIndex = index;

    if (engine::Alive(toggleList) && (changed || !curToggle))
    {
        // A position without a toggle switches nothing and keeps the current one.
        engine::Toggle* want = toggleAt(index);
        if (want)
        {
            if (curToggle)
                curToggle->set_isOn(false);
            curToggle = std::static_pointer_cast<engine::Toggle>(want->shared_from_this());
            curToggle->set_isOn(true);
        }
    }

    if (changed && onPageChanged)
    {
        Transform* child = parent ? liveChild(parent, index) : nullptr;
        onPageChanged(index, child ? child->asLayoutRect() : nullptr);
    }
    lastX = x;
}

void CarouselView::StartScroll(bool isRight, float delay)
{
    if (!widthUsable())
        return;
    startScrollTween.Kill();
    std::weak_ptr<CarouselView> self =
        std::static_pointer_cast<CarouselView>(shared_from_this());
    startScrollTween = engine::Tweens::Sequence();
    startScrollTween.SetTarget(shared_from_this());
    startScrollTween.AppendInterval(delay);
    startScrollTween.AppendCallback([self, isRight] {
        if (auto c = self.lock(); c && c->IsAlive())
            c->snapNow(isRight);
    });
}

void CarouselView::snapNow(bool isRight)
{
    LayoutRect* parent = content();
    if (!parent || !widthUsable())
        return;
    const float x = parent->anchoredPosition().x;
    const float w = itemWidth;
    float b = std::fmod(x, w);
    if (std::fabs(std::fabs(b) - w) <= 1)
        b = isRight ? 0 : w;
    const float a = isRight ? (b < 0 ? 0 : w) : (b < 0 ? -w : 0);
    const float target = x - b + a;
    scorllTween.Kill();
    std::weak_ptr<LayoutRect> rect = std::static_pointer_cast<LayoutRect>(parent->shared_from_this());
    std::weak_ptr<CarouselView> self =
        std::static_pointer_cast<CarouselView>(shared_from_this());
    scorllTween = engine::Tweens::To(
        [rect] {
            auto r = rect.lock();
            return r ? r->anchoredPosition().x : 0.0f;
        },
        [rect](float v) {
            if (auto r = rect.lock(); r && r->IsAlive())
                r->set_anchoredPosition({v, r->anchoredPosition().y});
        },
        target, 0.5f);
    scorllTween.SetEase(engine::Ease::OutQuad).SetTarget(parent->shared_from_this());
    scorllTween.OnStart([self] {
        if (auto c = self.lock())
        {
            c->dragDirection = DragDirection::Right;
            // The scroll view's own coasting would carry the content past the boundary
            // once the snap ends.
            if (c->scrollRect)
                c->scrollRect->StopMovement();
        }
    });
}

void CarouselView::OnDestroy()
{
    if (ApplicationUtil::ApplicationDestroy)
        return;
    killSnaps();
}

void CarouselView::RegisterType()
{
    engine::ComponentType type;
    type.name = "CarouselView";
    type.create = [] { return std::make_shared<CarouselView>(); };
    type.settingKeys = {"itemCount", "ItemSpacing", "autoScrollInteral", "cellPrefab", "toggleList", "togleItem"};
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver& resolve) {
        auto& v = static_cast<CarouselView&>(c);
        if (!s.is_object())
            return;
        engine::uisettings::Integer(s, "itemCount", v.itemCount);
        engine::uisettings::Number(s, "ItemSpacing", v.ItemSpacing);
        engine::uisettings::Number(s, "autoScrollInteral", v.autoScrollInteral);
        auto ref = [&](const char* key) -> std::shared_ptr<GameObject> {
            auto it = s.find(key);
            if (it == s.end() || it->is_null())
                return nullptr;
            auto go = resolve ? resolve(*it) : nullptr;
            if (!go)
                throw std::invalid_argument(std::string("setting \"") + key + "\": no object of that id");
            return go;
        };
        v.cellPrefab = ref("cellPrefab");
        v.togleItem = ref("togleItem");
        if (auto list = ref("toggleList"))
            v.toggleList = std::static_pointer_cast<Transform>(list->transform()->shared_from_this());
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
