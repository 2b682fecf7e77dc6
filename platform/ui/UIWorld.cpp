/*
 * Runs the UI's work for a frame: it steps cross-fades, raises the canvas event, clips by the
 * rectangular masks and then rebuilds the dirty graphics. MarkDirty and AddFade fill two lists of
 * weak pointers that Update swaps out before walking them, so work queued during a walk waits for
 * the next pass. HitTable stands apart from that path and caches its arrays behind three change
 * counters. Current is the way in, because it also installs the frame hook.
 */
#include "ui/UIWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/GameObject.h"
#include "ui/Graphic.h"
#include "ui/RectMask2D.h"

namespace engine {

UIWorld& UIWorld::Current()
{
    auto& w = Engine::Current().LayerState<UIWorld>();
    w.hook();
    return w;
}

void UIWorld::hook()
{
    // Current comes through here on every call; a second hook would step the fades twice per
    // frame.
    if (m_hooked)
        return;
    m_hooked = true;
    Engine::Current().frameHooks.Add([this] { Update(true); });
}

void UIWorld::MarkDirty(Graphic& g)
{
    if (g.m_queued)
        return;
    // The flag spares a search of the list: a graphic marked ten times before an update is stored
    // and rebuilt once.
    g.m_queued = true;
    m_dirty.push_back(std::static_pointer_cast<Graphic>(g.shared_from_this()));
}

void UIWorld::AddFade(Graphic& g)
{
    auto sp = std::static_pointer_cast<Graphic>(g.shared_from_this());
    for (auto& w : m_fades)
        if (w.lock() == sp)
            return;
    m_fades.push_back(sp);
}

void UIWorld::Update(bool stepFades)
{
    if (stepFades && !m_fades.empty())
    {
        // The swap leaves m_fades empty to collect the graphics whose StepFade returns true;
        // finished, expired and dead ones drop out.
        auto fades = std::exchange(m_fades, {});
        for (auto& w : fades)
            if (auto g = w.lock(); g && g->IsAlive())
                if (g->StepFade(Time::deltaTime(), Time::unscaledDeltaTime()))
                    m_fades.push_back(g);
    }
    willRenderCanvases.RaiseGuarded([](std::exception_ptr e) {
        try
        {
            std::rethrow_exception(e);
        }
        catch (const std::exception& ex)
        {
            Debug::LogException(ex.what(), "in a willRenderCanvases handler");
        }
        catch (...)
        {
            Debug::LogException("unknown exception", "in a willRenderCanvases handler");
        }
    });
    // Rectangular clipping, between the event and the rebuilds (a mask may go meanwhile).
    for (size_t i = 0; i < rectMasks.size(); ++i)
    {
        RectMask2D* m = rectMasks[i];
        try
        {
            m->PerformClipping();
        }
        catch (const std::exception& ex)
        {
            Debug::LogException(ex.what(), "in the clipping of '" + m->name() + "'");
        }
    }
    // Taken only now, so that graphics dirtied by the event handlers or by the clipping are
    // rebuilt in this same pass.
    auto dirty = std::exchange(m_dirty, {});
    for (auto& w : dirty)
    {
        auto g = w.lock();
        if (!g)
            continue;
        // Cleared before the checks and the rebuild, so a graphic that is skipped here or dirtied
        // while rebuilding can be queued again.
        g->m_queued = false;
        if (!g->IsAlive())
            continue;
        if (!g->isActiveAndEnabled())
            continue; // it queues itself again when enabled
        try
        {
            g->Rebuild();
        }
        catch (const std::exception& ex)
        {
            Debug::LogException(ex.what(), "in the rebuild of '" + g->name() + "'");
        }
    }
}

const UIWorld::HitTableData& UIWorld::HitTable()
{
    const uint64_t epoch = Transform::changeEpoch();
    // The stored canvas epoch starts at 0 and canvasEpoch at 1, so the first call builds the
    // table.
    if (m_hitsEpoch == epoch && m_hitsCanvasEpoch == canvasEpoch && m_hitsVersion == graphicsVersion)
        return m_hits;
    struct Item
    {
        Canvas* canvas;
        Graphic* g;
    };
    std::vector<Item> items;
    items.reserve(graphics.size());
    for (Graphic* g : graphics)
        if (Canvas* c = g->hitCanvas(canvasEpoch))
            items.push_back({c, g});
    // Ordering by address only groups the graphics and says nothing of drawing order; the stable
    // sort keeps enable order within a canvas. Graphics of A, B, A, with A at the lower address,
    // give the runs A [0, 2) and B [2, 3).
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.canvas < b.canvas; });
    auto& t = m_hits;
    t = {};
    t.boxes.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (t.runs.empty() || t.runs.back().canvas != items[i].canvas)
            t.runs.push_back({items[i].canvas, i, i});
        t.runs.back().end = i + 1;
        HitBox b{};
        float z = 0;
        bool flat = items[i].g->worldRect(b.x0, b.y0, b.x1, b.y1, z);
        // An infinite box rejects no finite point, so a rotated graphic still gets its own test.
        if (!flat)
            b = {-HUGE_VALF, -HUGE_VALF, HUGE_VALF, HUGE_VALF};
        t.boxes.push_back(b);
        t.z.push_back(z);
        t.flat.push_back(flat);
        t.graphics.push_back(items[i].g);
    }
    m_hitsEpoch = epoch;
    m_hitsCanvasEpoch = canvasEpoch;
    m_hitsVersion = graphicsVersion;
    return m_hits;
}

void UIWorld::AddMarker(const std::string& name, const Object*)
{
    auto it = m_markers.find(name);
    if (it == m_markers.end())
        it = m_markers.emplace(name, 0).first;
    ++it->second;
}

int UIWorld::markerCount(const std::string& name) const
{
    auto it = m_markers.find(name);
    // A lookup with find leaves the map unchanged for an unknown name.
    return it == m_markers.end() ? 0 : it->second;
}

void Layout::ForceRebuildImmediate(LayoutRect* rect)
{
    (void)rect;
    ++UIWorld::Current().layoutRebuilds;
}

int Layout::rebuildCount() { return UIWorld::Current().layoutRebuilds; }

} // namespace engine
