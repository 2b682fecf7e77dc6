/*
 * Keeps the frame's render log, finds the world of the current engine, and stores global shader
 * values and diagnostics. Records go into one of two logs through a next-slot pointer; when it
 * meets the end pointer, the log grows or the record is counted as dropped. Closing a frame swaps
 * the logs, so the finished one stays readable while the other is overwritten from its start. A
 * change of current log, storage or capacity must recompute the end pointer.
 */
#include "render/RenderWorld.h"

#include <algorithm>

#include "engine/Engine.h"
#include "render/CommandBuffer.h"
#include "render/RenderTexture.h"

namespace engine {


const char* RenderCommandKindName(RenderCommandKind kind)
{
    switch (kind)
    {
    case RenderCommandKind::GetTemporary: return "GetTemporary";
    case RenderCommandKind::ReleaseTemporary: return "ReleaseTemporary";
    case RenderCommandKind::Blit: return "Blit";
    case RenderCommandKind::CopyScreen: return "CopyScreen";
    case RenderCommandKind::SetRenderTarget: return "SetRenderTarget";
    case RenderCommandKind::Clear: return "Clear";
    case RenderCommandKind::SetGlobalFloat: return "SetGlobalFloat";
    case RenderCommandKind::SetGlobalVector: return "SetGlobalVector";
    case RenderCommandKind::SetGlobalTexture: return "SetGlobalTexture";
    case RenderCommandKind::DrawRenderers: return "DrawRenderers";
    case RenderCommandKind::DrawShaderTag: return "DrawShaderTag";
    case RenderCommandKind::RenderState: return "RenderState";
    case RenderCommandKind::DrawRenderer: return "DrawRenderer";
    case RenderCommandKind::BeginSample: return "BeginSample";
    case RenderCommandKind::EndSample: return "EndSample";
    case RenderCommandKind::MaterialSet: return "MaterialSet";
    case RenderCommandKind::SkippedWrite: return "SkippedWrite";
    }
    return "?";
}

// Both logs get storage up front. Log 0 is the current one and goes through reserveCurrent, which
// also sets the next-slot and end pointers.
RenderWorld::RenderWorld()
{
    m_logs[1].records = std::make_unique<RenderCommandRecord[]>(256);
    m_logs[1].capacity = 256;
    reserveCurrent(256);
}

namespace {

// The last engine asked for and its world: most calls come from the same engine, and the
// layer lookup hashes a type name. A world clears it when it goes.
Engine* g_cachedEngine = nullptr;
RenderWorld* g_cachedWorld = nullptr;

} // namespace

RenderWorld::~RenderWorld()
{
    // Without this, a later engine at the same address would match the cache and be given a
    // destroyed world.
    if (g_cachedWorld == this)
    {
        g_cachedEngine = nullptr;
        g_cachedWorld = nullptr;
    }
}

RenderWorld& RenderWorld::Current()
{
    Engine& engine = Engine::Current();
    if (&engine == g_cachedEngine)
        return *g_cachedWorld;
    auto& world = engine.LayerState<RenderWorld>();
    // One hook per world: a second would run the render phase twice a frame.
    if (!world.m_hooked)
    {
        // The engine's render phase runs the world of that engine.
        world.m_hooked = true;
        engine.renderPhase.Add([&world] { world.RunRenderPhase(); });
    }
    g_cachedEngine = &engine;
    g_cachedWorld = &world;
    return world;
}

RenderWorld* RenderWorld::TryCurrent()
{
    return Engine::HasCurrent() ? &Current() : nullptr;
}

void RenderWorld::SetLogCapacity(size_t records)
{
    m_logCapacity = records;
    // Up to 1048576 records are reserved at once; a larger capacity is reached by doubling in
    // growLog.
    if (m_logs[m_cur].capacity < records && records <= (1u << 20))
        reserveCurrent(records);
    setLogEnd();
}

void RenderWorld::EndFrameLog()
{
    Log& done = m_logs[m_cur];
    // Taken before m_next moves to the other log, since the size is measured from that pointer.
    done.size = size_t(m_next - done.records.get());
    m_cur ^= 1;
    m_next = m_logs[m_cur].records.get();
    setLogEnd();
    m_droppedLast = std::exchange(m_dropped, 0);
}

void RenderWorld::setLogEnd()
{
    Log& log = m_logs[m_cur];
    m_end = log.records.get() + std::min(log.capacity, m_logCapacity);
}

void RenderWorld::reserveCurrent(size_t records)
{
    Log& log = m_logs[m_cur];
    const size_t size = log.records ? size_t(m_next - log.records.get()) : 0;
    if (records > log.capacity)
    {
        auto grown = std::make_unique<RenderCommandRecord[]>(records);
        std::copy(log.records.get(), log.records.get() + size, grown.get());
        log.records = std::move(grown);
        log.capacity = records;
    }
    m_next = log.records.get() + size;
    setLogEnd();
}

// Called when m_next has reached m_end. With storage for 256 and a capacity of 300, record 257
// doubles the storage to 512, setLogEnd stops the log at 300, and record 301 is dropped.
RenderCommandRecord* RenderWorld::growLog()
{
    Log& log = m_logs[m_cur];
    if (size_t(m_next - log.records.get()) >= m_logCapacity)
    {
        ++m_dropped;
        return nullptr;
    }
    try
    {
        reserveCurrent(std::max<size_t>(256, log.capacity * 2));
    }
    catch (const std::bad_alloc&)
    {
        ++m_dropped; // out of memory: the record is dropped, as beyond the capacity
        return nullptr;
    }
    return m_next++;
}

RenderLedger RenderWorld::Ledger() const
{
    RenderLedger l;
    l.materials = counts->materials;
    l.ownTextures = counts->ownTextures;
    l.buffersHeld = counts->buffersHeld;
    l.temporaries = heldTemporaries;
    for (auto& e : pool)
        (e.inUse ? l.poolInUse : l.poolFree) += 1;
    l.diagnostics = m_diagnostics;
    return l;
}

void RenderWorld::Diagnose(RenderDiagnosticKind kind, std::string text)
{
    m_diagnostics.push_back({kind, std::move(text)});
}

// Searches linearly and appends an empty entry for a new id. The reference holds only until
// another id is added, because push_back may move the entries.
RenderWorld::GlobalValue& RenderWorld::Global(int id)
{
    for (auto& g : globals)
        if (g.id == id)
            return g;
    globals.push_back({id, {}, nullptr});
    return globals.back();
}

// Unlike Global, this adds nothing for an unknown id, so reading leaves the list as it is.
const RenderWorld::GlobalValue* RenderWorld::FindGlobal(int id) const
{
    for (auto& g : globals)
        if (g.id == id)
            return &g;
    return nullptr;
}

} // namespace engine
