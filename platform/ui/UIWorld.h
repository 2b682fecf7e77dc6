#pragma once
// The UI layer's state in the current engine (Engine::LayerState): the enabled canvases and
// graphics, the graphics waiting for a rebuild, cross-fades in flight and the layout rebuild
// count. Its frame hook runs after LateUpdate: cross-fades step, `willRenderCanvases` is
// raised, then dirty graphics rebuild. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "ui/VertexBuilder.h"

namespace engine {

class Canvas;
class Graphic;
class LayoutRect;
class Material;
class Object;
class RectMask2D;

class UIWorld
{
public:
    UIWorld() = default;
    UIWorld(const UIWorld&) = delete;
    UIWorld& operator=(const UIWorld&) = delete;

    static UIWorld& Current(); // throws std::logic_error without an engine

    std::vector<Canvas*> canvases;  // enabled, in enable order
    std::vector<Graphic*> graphics; // enabled, in enable order
    std::vector<class EventSystem*> eventSystems; // enabled, in enable order
    // Bumped by changes that move graphics between canvases (canvas enable, disable, mode).
    uint64_t canvasEpoch = 1;

    // Raised once per frame just before the canvases render (after LateUpdate).
    Event<> willRenderCanvases;
    // Enabled rectangular clipping masks, in enable order; they clip after willRenderCanvases.
    std::vector<RectMask2D*> rectMasks;

    // The UI profiler's markers: a count per marker name.
    void AddMarker(const std::string& name, const Object* obj);
    int markerCount(const std::string& name) const;

    void MarkDirty(Graphic& g);
    void AddFade(Graphic& g);
    // Steps cross-fades by the frame's time, raises willRenderCanvases, rebuilds dirty
    // graphics. The frame hook calls it; Canvas::ForceUpdateCanvases too (without fades).
    void Update(bool stepFades);

    // The hit-test table: the enabled graphics under canvases, grouped by canvas, with the
    // world rectangle of each graphic without rotation (a rotated one gets an unbounded box
    // and its own test), so a raycast walks one array of boxes. Rebuilt when a transform, a
    // canvas or the graphics list changed since it was made.
    struct HitBox
    {
        float x0, y0, x1, y1;
    };
    struct HitRun
    {
        Canvas* canvas;
        size_t begin, end;
    };
    struct HitTableData
    {
        std::vector<HitRun> runs;
        std::vector<HitBox> boxes;
        std::vector<float> z;           // plane z of flat graphics
        std::vector<uint8_t> flat;      // 0: rotated, test through the graphic
        std::vector<Graphic*> graphics;
    };
    const HitTableData& HitTable();
    uint64_t graphicsVersion = 1; // bumped when `graphics` changes

    int layoutRebuilds = 0; // Layout::ForceRebuildImmediate calls
    std::shared_ptr<Material> defaultMaterial; // made on first use from "UI/Default"
    // The builder graphics fill their meshes in, kept so that rebuilds re-use its storage.
    VertexBuilder meshBuilder;
    bool meshBuilderInUse = false;

private:
    void hook();
    bool m_hooked = false;
    std::map<std::string, int, std::less<>> m_markers;
    HitTableData m_hits;
    uint64_t m_hitsEpoch = 0, m_hitsCanvasEpoch = 0, m_hitsVersion = 0;
    std::vector<std::weak_ptr<Graphic>> m_dirty;
    std::vector<std::weak_ptr<Graphic>> m_fades;
};

// The immediate layout rebuild. There are no layout groups: it only counts the requests.
class Layout
{
public:
    static void ForceRebuildImmediate(LayoutRect* rect);
    static int rebuildCount();
};

} // namespace engine
