/*
 * Turns injected pointer reports into calls on UI handlers. Each down, move or up goes to Input
 * first, then updates the record of its pointer id, then raycasts at the new position. The hit
 * drives enter and exit on every report, while a down also stores press and drag targets in the
 * record for later moves and the release to act on. Handlers may disable or destroy objects, so
 * stored targets are paired with weak references and checked again before events go to them.
 */
#include "ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "ui/Canvas.h"
#include "ui/CanvasRenderer.h"
#include "ui/Graphic.h"
#include "ui/RectUtility.h"
#include "ui/UIWorld.h"

namespace engine {

namespace {

// Root-to-object sibling indices: later in hierarchy order compares greater.
std::vector<int> HierarchyPath(const GameObject* go)
{
    std::vector<int> path;
    for (const Transform* t = go->transform(); t; t = t->parent())
        path.push_back(t->GetSiblingIndex());
    // The walk climbs from the object to the root, so it is reversed to make vector comparison
    // start at the root. A child {0,1,5} compares greater than its parent {0,1}, and {0,2} is
    // greater than both.
    std::reverse(path.begin(), path.end());
    return path;
}

// A null on either side counts as not inside, so moving off to empty space still produces an exit.
bool Inside(const GameObject* ancestor, const GameObject* go)
{
    return ancestor && go && go->transform()->IsChildOf(ancestor->transform());
}

} // namespace

// Execute calls this from its catch block, while the exception is still the current one. Logging
// there lets the loop go on to the next handler.
void EventSystem::Report(const char* what, const Component* c)
{
    const std::string message = CurrentExceptionMessage();
    Debug::LogException(message, std::string("in ") + what + (c ? " of '" + c->name() + "'" : ""));
}

EventSystem* EventSystem::current()
{
    // OnEnable appends, so the front is the one enabled earliest; disabling it hands the role to
    // the next in the list.
    auto& list = UIWorld::Current().eventSystems;
    return list.empty() ? nullptr : list.front();
}

void EventSystem::OnEnable() { UIWorld::Current().eventSystems.push_back(this); }
void EventSystem::OnDisable() { std::erase(UIWorld::Current().eventSystems, this); }

PointerEvent* EventSystem::GetPointerEvent(int id) const
{
    // Uses find rather than operator[], which would insert an empty slot for an unknown id.
    auto it = m_pointers.find(id);
    return it == m_pointers.end() ? nullptr : it->second.get();
}

// Works in three passes: a cheap box test per canvas picks candidates, the costlier checks filter
// them, and the survivors are sorted topmost first.
RaycastHit EventSystem::Raycast(Vector2 sp, std::vector<RaycastHit>* all) const
{
    auto& world = UIWorld::Current();
    const uint64_t epoch = world.canvasEpoch;
    struct Hit
    {
        Graphic* g;
        Canvas* canvas;
        Camera* camera;
    };
    std::vector<Hit> hits;
    // The table's arrays share one index, and a run is a half-open range [begin, end) of graphics
    // under one canvas, so one ray serves the whole run.
    const auto& table = world.HitTable();
    std::vector<size_t> candidates;
    for (const auto& run : table.runs)
    {
        Camera* camera = run.canvas->eventCamera();
        Ray ray = RectUtility::ScreenPointToRay(camera, sp);
        candidates.clear();
        if (ray.direction.x == 0 && ray.direction.y == 0)
        {
            // Straight into the screen: every flat graphic is hit where the ray starts.
            const float px = ray.origin.x, py = ray.origin.y;
            for (size_t i = run.begin; i < run.end; ++i)
            {
                const auto& b = table.boxes[i];
                if (px >= b.x0 && px <= b.x1 && py >= b.y0 && py <= b.y1)
                    candidates.push_back(i);
            }
        }
        else if (ray.direction.z != 0)
        {
            for (size_t i = run.begin; i < run.end; ++i)
            {
                // Finds where the ray crosses the graphic's z plane. With origin z -10, direction
                // z 1 and a graphic at z 0, t is 10, so a direction x of 0.1 shifts the tested
                // point by 1.
                float t = (table.z[i] - ray.origin.z) / ray.direction.z;
                float px = ray.origin.x + ray.direction.x * t, py = ray.origin.y + ray.direction.y * t;
                const auto& b = table.boxes[i];
                // A graphic that is not flat has no usable box, so it passes here and is decided
                // by RectHolds below.
                if (!table.flat[i] || (px >= b.x0 && px <= b.x1 && py >= b.y0 && py <= b.y1))
                    candidates.push_back(i);
            }
        }
        else
        {
            // The ray runs parallel to the planes of the flat graphics and cannot cross them; only
            // the others can still be hit.
            for (size_t i = run.begin; i < run.end; ++i)
                if (!table.flat[i])
                    candidates.push_back(i);
        }
        for (size_t i : candidates)
        {
            Graphic* g = table.graphics[i];
            if (!table.flat[i] && !g->RectHolds(ray, epoch))
                continue;
            if (!g->raycastTarget)
                continue;
            if (auto* cr = g->canvasRenderer(); cr && cr->cull)
                continue;
            // Comes last because it walks all ancestors and calls their filters, which costs more
            // than the flag tests above.
            if (!g->Raycast(sp, camera))
                continue;
            hits.push_back({g, run.canvas, camera});
        }
    }
    if (hits.empty())
        return {};
    struct Keyed
    {
        Hit hit;
        int sorting;
        std::vector<int> path;
    };
    // Sorting keys are computed once per hit, so the comparator does not climb the hierarchy at
    // each comparison.
    std::vector<Keyed> keyed;
    keyed.reserve(hits.size());
    for (auto& h : hits)
        keyed.push_back({h, h.canvas->effectiveSortingOrder(), HierarchyPath(h.g->gameObject())});
    // Both keys sort descending: order 5 comes before order 0, and within one order path {0,2}
    // comes before {0,1,3}.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.sorting != b.sorting)
            return a.sorting > b.sorting;
        return a.path > b.path;
    });
    if (all)
    {
        all->clear();
        for (auto& k : keyed)
            all->push_back({k.hit.g, k.hit.g->gameObject(), k.hit.camera});
    }
    auto& top = keyed.front().hit;
    return {top.g, top.g->gameObject(), top.camera};
}

bool EventSystem::Usable(GameObject* go, const std::weak_ptr<Object>& keep)
{
    // The lock proves that the object still exists before `go` is dereferenced, and holds it
    // during the remaining checks. A raw pointer alone could not show that.
    auto sp = keep.lock();
    return go && sp && sp.get() == go && go->IsAlive() && go->activeInHierarchy() && !go->destroyPending();
}

namespace {

std::weak_ptr<Object> Weak(GameObject* go)
{
    return go ? std::weak_ptr<Object>(go->shared_from_this()) : std::weak_ptr<Object>();
}

} // namespace

PointerEvent& EventSystem::record(int id, float x, float y)
{
    auto& slot = m_pointers[id];
    Vector2 pos{x, y};
    // A new record starts at the reported position, which makes its first delta zero.
    if (!slot)
    {
        slot = std::make_shared<PointerEvent>();
        slot->pointerId = id;
        slot->position = pos;
    }
    // Must come before the position is overwritten: going from x 100 to 104 gives a delta of 4.
    slot->delta = pos - slot->position;
    slot->position = pos;
    return *slot;
}

void EventSystem::updateEnter(PointerEvent& e, const RaycastHit& hit)
{
    GameObject* now = hit.gameObject;
    e.pointerCurrentRaycast = now;
    // An object that has since been disabled or destroyed counts as none, so it is sent no exit.
    GameObject* old = Usable(e.pointerEnter, e.m_enter) ? e.pointerEnter : nullptr;
    if (now == old)
        return;
    GameObject* exitTarget = GetHandler<IPointerExitHandler>(old);
    GameObject* enterTarget = GetHandler<IPointerEnterHandler>(now);
    // The record changes before any handler runs, so OnPointerExit already sees the new object in
    // pointerEnter.
    e.pointerEnter = now;
    e.m_enter = Weak(now);
    e.enterEventCamera = hit.camera;
    // A handler that still holds the pointer (or already did) hears nothing.
    if (exitTarget && !Inside(exitTarget, now))
        Execute<IPointerExitHandler>(exitTarget, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    if (enterTarget && !Inside(enterTarget, old))
        Execute<IPointerEnterHandler>(enterTarget, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::PointerDown(float x, float y, int id)
{
    // A handler may release the last other reference to this event system; this one keeps it and
    // its pointer records alive until the call returns.
    auto keepSelf = shared_from_this();
    Input::InjectPointer(id, {x, y}, TouchPhase::Began);
    PointerEvent& e = record(id, x, y);
    RaycastHit hit = Raycast(e.position);
    updateEnter(e, hit);
    // Cleared after updateEnter, so the jump to the press position does not reach the down
    // handlers as movement.
    e.delta = {};
    e.pressed = true;
    e.eligibleForClick = true;
    e.dragging = false;
    e.pressPosition = e.position;
    e.pressEventCamera = hit.camera;
    e.rawPointerPress = hit.gameObject;
    e.m_rawPress = Weak(hit.gameObject);
    GameObject* press = GetHandler<IPointerDownHandler>(hit.gameObject);
    GameObject* drag = GetHandler<IDragHandler>(hit.gameObject);
    // Weak references are taken before the down handlers run. If one destroys the target, the
    // stored reference expires and Usable rejects it later.
    auto keepPress = Weak(press);
    auto keepDrag = Weak(drag);
    if (press)
        Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    else
    {
        // Without a down handler, an object that only handles clicks still becomes the pressed
        // object, which the release needs for its click test.
        press = GetHandler<IPointerClickHandler>(hit.gameObject);
        keepPress = Weak(press);
    }
    e.pointerPress = press;
    e.m_press = keepPress;
    e.pointerDrag = drag;
    e.m_drag = keepDrag;
}

void EventSystem::PointerMove(float x, float y, int id)
{
    auto keepSelf = shared_from_this();
    Input::InjectPointer(id, {x, y}, TouchPhase::Moved);
    PointerEvent& e = record(id, x, y);
    RaycastHit hit = Raycast(e.position);
    updateEnter(e, hit);
    if (!e.pressed || !e.pointerDrag)
        return;
    // A lost drag target is dropped for the rest of this press; later moves then stop at the test
    // above.
    if (!Usable(e.pointerDrag, e.m_drag))
    {
        e.pointerDrag = nullptr;
        e.dragging = false;
        return;
    }
    if (!e.dragging)
    {
        Vector2 d = e.position - e.pressPosition;
        // With a threshold of 10, a move by (6,8) has length 10 and starts the drag, while (6,7),
        // about 9.2, does not.
        if (std::sqrt(d.x * d.x + d.y * d.y) < float(pixelDragThreshold))
            return;
        e.dragging = true;
        Execute<IBeginDragHandler>(e.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        // OnBeginDrag may have disabled or destroyed the target, so it is checked again before the
        // first OnDrag.
        if (!Usable(e.pointerDrag, e.m_drag))
            return;
    }
    Execute<IDragHandler>(e.pointerDrag, [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::PointerUp(float x, float y, int id)
{
    auto keepSelf = shared_from_this();
    Input::InjectPointer(id, {x, y}, TouchPhase::Ended);
    PointerEvent& e = record(id, x, y);
    RaycastHit hit = Raycast(e.position);
    // A release without a preceding down skips all this and only updates enter and exit.
    if (e.pressed)
    {
        e.pressed = false;
        GameObject* press = Usable(e.pointerPress, e.m_press) ? e.pointerPress : nullptr;
        if (press)
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        // Usable is asked again because OnPointerUp may have removed the object. The click also
        // needs the nearest click handler above the release hit to be the pressed object itself.
        if (press && Usable(press, e.m_press) && e.eligibleForClick && !e.dragging &&
            GetHandler<IPointerClickHandler>(hit.gameObject) == press)
        {
            ++e.clickCount;
            Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
        }
        GameObject* drag = Usable(e.pointerDrag, e.m_drag) ? e.pointerDrag : nullptr;
        if (drag && e.dragging)
            Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
        // Reset only after OnEndDrag, whose handlers therefore still see dragging as true.
        e.dragging = false;
        e.eligibleForClick = false;
        e.pointerPress = e.rawPointerPress = e.pointerDrag = nullptr;
        e.m_press.reset();
        e.m_rawPress.reset();
        e.m_drag.reset();
    }
    updateEnter(e, hit);
}

} // namespace engine
