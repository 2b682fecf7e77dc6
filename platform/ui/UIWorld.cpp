#include "ui/UIWorld.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "ui/Graphic.h"

namespace engine {

UIWorld& UIWorld::Current()
{
    auto& w = Engine::Current().LayerState<UIWorld>();
    w.hook();
    return w;
}

void UIWorld::hook()
{
    if (m_hooked)
        return;
    m_hooked = true;
    Engine::Current().frameHooks.Add([this] { Update(true); });
}

void UIWorld::MarkDirty(Graphic& g)
{
    if (g.m_queued)
        return;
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
    auto dirty = std::exchange(m_dirty, {});
    for (auto& w : dirty)
    {
        auto g = w.lock();
        if (!g)
            continue;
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

void Layout::ForceRebuildImmediate(LayoutRect* rect)
{
    (void)rect;
    ++UIWorld::Current().layoutRebuilds;
}

int Layout::rebuildCount() { return UIWorld::Current().layoutRebuilds; }

} // namespace engine
