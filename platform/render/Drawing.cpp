// Drawing culled objects (RenderContext::DrawRenderers) and the drawing value types.
#include "render/Drawing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "render/Camera.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Pixels.h"
#include "render/RenderPass.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"

namespace engine {

// Tags share the id table of shader properties, so matching a tag against a pass later is a
// comparison of two ints.
ShaderTagId::ShaderTagId(std::string_view name) : id(Shader::PropertyToID(name)) {}

const std::string& ShaderTagId::name() const { return Shader::PropertyName(id); }

DrawingSettings::DrawingSettings(ShaderTagId first, SortingSettings sorting) : sortingSettings(sorting)
{
    SetShaderPassName(0, first);
}

void DrawingSettings::SetShaderPassName(int index, ShaderTagId tag)
{
    if (index < 0 || index >= kMaxShaderPasses)
        throw std::out_of_range("shader pass index " + std::to_string(index) + " is outside 0.." +
            std::to_string(kMaxShaderPasses - 1));
    m_tags[size_t(index)] = tag;
    // The count reaches up to the highest index set and never shrinks. Setting index 2 on fresh
    // settings gives a count of 3, with slot 1 left at its default tag.
    m_count = std::max(m_count, index + 1);
}

ShaderTagId DrawingSettings::GetShaderPassName(int index) const
{
    if (index < 0 || index >= kMaxShaderPasses)
        throw std::out_of_range("shader pass index " + std::to_string(index) + " is outside 0.." +
            std::to_string(kMaxShaderPasses - 1));
    // The check is against the capacity, not the count, so a slot that was never set returns its
    // default tag instead of throwing.
    return m_tags[size_t(index)];
}

bool FilteringSettings::Accepts(const MeshRenderer& r) const
{
    const int layer = r.layer();
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined. With
    // mask 5, layer 2 passes (5 >> 2 = 1) and layer 1 does not (5 >> 1 = 2, whose low bit is 0).
    if (layer < 0 || layer >= 32 || !(uint32_t(layerMask) >> layer & 1u))
        return false;
    // One common bit is enough; a renderer whose mask is 0 is never accepted.
    return (r.renderingLayerMask & renderingLayerMask) != 0;
}

Color KernelContext::SampleTexture(int propertyId, float u, float v) const
{
    if (!material)
        return {0, 0, 0, 0};
    auto t = material->GetTexture(propertyId);
    // Only render textures can be sampled here. Any other kind of texture, a missing one or a
    // destroyed one reads as transparent black.
    const auto* rt = dynamic_cast<const RenderTexture*>(t.get());
    if (!rt || !rt->IsAlive())
        return {0, 0, 0, 0};
    return Sampler(*rt).Sample(u, v);
}

namespace {

int QueueOf(const MeshRenderer& r)
{
    // Only the first material decides the queue used for sorting, even when the renderer has
    // several. The filter on queues is separate and looks at each shader pass.
    const auto& mats = r.sharedMaterials();
    if (mats.empty() || !Alive(mats.front()) || !mats.front()->shader())
        return 2000;
    return mats.front()->shader()->renderQueue();
}

// Pixels whose centres lie in [lo, hi) (so that abutting boxes share no pixel), clipped to
// [0, size).
// ceil(v - 0.5) clamped to [0, size], without a library call (not a number gives 0), and
// clamped before rounding without branches: where boxes fall against the target follows no
// pattern a branch could learn.
int CeilClamped(float v, int size)
{
    const float top = float(size);
    // A comparison with NaN is false, so NaN ends up as 0 here and the cast to int below stays
    // defined.
    float c = v > 0.0f ? v : 0.0f;
    c = c < top ? c : top;
    const int i = int(c);
    // The cast truncates, and the comparison adds one if a fraction was lost: 1.8 gives 1 + 1 = 2,
    // while 2.0 gives 2 + 0.
    return i + int(float(i) < c);
}

// Sorts the order by the items it names (`less` is a total order): insertion sort for the few
// renderers a pass usually draws, which often come in order already.
template <class Less>
void SortOrder(std::vector<uint32_t>& order, const std::vector<RenderWorld::DrawItem>& items, Less less)
{
    // std::sort does not keep equal elements in order, so `less` has to settle every tie itself
    // for both branches to give the same result.
    if (order.size() > 32)
    {
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return less(items[a], items[b]); });
        return;
    }
    for (size_t i = 1; i < order.size(); ++i)
    {
        const uint32_t v = order[i];
        size_t j = i;
        // Entries that sort after `v` move up one place until its position is found. On a list
        // already in order the loop stops at once, so the whole sort is one comparison per
        // element.
        for (; j > 0 && less(items[v], items[order[j - 1]]); --j)
            order[j] = order[j - 1];
        order[j] = v;
    }
}

inline void Span(float lo, float hi, int size, int& first, int& count)
{
    // For lo 2.3 and hi 5.5 the bounds become ceil(1.8) = 2 and ceil(5.0) = 5, so pixels 2, 3 and
    // 4 are covered. A box that starts at 5.5 begins with pixel 5, so the two neither overlap nor
    // leave a gap.
    first = CeilClamped(lo - 0.5f, size);
    const int end = CeilClamped(hi - 0.5f, size);
    count = end > first ? end - first : 0;
}

} // namespace

// Works in three stages: log the call and its settings, gather and sort the renderers that pass
// the filter, then walk them by material slot, shader tag and pass. Each match is logged, and its
// pixels are run when the world executes pixels.
void RenderContext::DrawRenderers(const CullingResults& cull, const DrawingSettings& drawing,
    const FilteringSettings& filtering, const RenderStateBlock& state)
{
    const int64_t cameraId = m_cameraId;
    const TargetRef dest = m_activeTarget.ref();
    // A destroyed override counts as none, so the renderers fall back to their own materials.
    const Material* over = Alive(drawing.overrideMaterial) ? drawing.overrideMaterial.get() : nullptr;
    RenderTexture* dst = Resolve(m_activeTarget);
    // The record is written before the early return, so a draw onto a missing target still shows
    // up in the log, as a skipped write.
    m_world.Record(dst ? RenderCommandKind::DrawRenderers : RenderCommandKind::SkippedWrite, 0, cameraId, {},
        dest, over ? over->GetInstanceID() : 0, over ? drawing.overrideMaterialPassIndex : -1,
        int(drawing.sortingSettings.criteria),
        {float(filtering.renderQueueRange.lowerBound), float(filtering.renderQueueRange.upperBound),
            float(drawing.shaderPassCount()), 0},
        0, uint32_t(filtering.layerMask), filtering.renderingLayerMask);
    if (!dst)
    {
        m_world.Diagnose(RenderDiagnosticKind::StaleWrite,
            "DrawRenderers onto a target that is not there (not held or a stale reference), skipped");
        return;
    }
    for (int i = 0; i < drawing.shaderPassCount(); ++i)
        m_world.Record(RenderCommandKind::DrawShaderTag, 0, cameraId, {}, dest, 0, -1,
            drawing.GetShaderPassName(i).id, {});
    {
        // The state block goes into the log only; the loops below do not consult it.
        const StencilState& st = state.stencilState;
        m_world.Record(RenderCommandKind::RenderState, 0, cameraId, {}, dest, 0, st.enabled ? 1 : 0, 0,
            {float(state.mask), state.depthState.writeEnabled ? 1.0f : 0.0f,
                float(int(state.depthState.compareFunction)), float(state.stencilReference)},
            0,
            PackStencilFace(st.compareFunctionFront, st.passOperationFront, st.failOperationFront,
                st.zFailOperationFront),
            PackStencilFace(st.compareFunctionBack, st.passOperationBack, st.failOperationBack,
                st.zFailOperationBack));
    }

    // Sorting keys, then the order (ties: culling order).
    auto& items = m_world.drawItems;
    // The item and order lists belong to the world and are re-used by each call to save
    // allocations, so their contents last only until the next DrawRenderers.
    items.clear();
    // A camera in the sorting settings takes precedence over the context's own. With neither,
    // depth is measured from the origin along +z.
    const Camera* cam = drawing.sortingSettings.camera ? drawing.sortingSettings.camera : m_camera;
    const Transform* camT = cam ? cam->transform() : nullptr;
    const Vector3 camPos = camT ? camT->position() : Vector3{};
    const Vector3 forward = camT ? camT->rotation() * Vector3{0, 0, 1} : Vector3{0, 0, 1};
    int index = 0;
    for (MeshRenderer* mr : cull.visibleRenderers)
    {
        // Culling results hold raw pointers, and a renderer or its mesh may have been destroyed
        // since culling, so both are checked again here.
        if (!mr || !mr->IsAlive() || !Alive(mr->mesh) || !filtering.Accepts(*mr))
            continue;
        const Bounds b = mr->bounds();
        const Vector3 lo = b.min(), hi = b.max();
        // The signed distance of the bounds' centre along the view direction: a camera at z -10
        // looking along +z sees a centre at z 5 at depth 15. Centres behind the camera give
        // negative depths.
        const float depth = Vector3::Dot(b.center - camPos, forward);
        items.push_back(
            {mr, mr->sortingLayerID, mr->sortingOrder, QueueOf(*mr), index++, depth, lo.x, hi.x, lo.y, hi.y});
    }
    // Culling order breaks every tie, so the order is the one any sort would give.
    auto& order = m_world.drawOrder;
    order.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = uint32_t(i);
    using Item = RenderWorld::DrawItem;
    // Criteria other than the two handled below leave the culling order as it is.
    const auto criteria = drawing.sortingSettings.criteria;
    // Depth is compared only when sorting layer, sorting order and queue are all equal, so a near
    // object in a lower layer is still drawn before a far one in a higher layer.
    if (criteria == SortingCriteria::CommonTransparent)
        SortOrder(order, items, [](const Item& a, const Item& b) {
            if (a.sortingLayer != b.sortingLayer)
                return a.sortingLayer < b.sortingLayer;
            if (a.sortingOrder != b.sortingOrder)
                return a.sortingOrder < b.sortingOrder;
            if (a.queue != b.queue)
                return a.queue < b.queue;
            if (a.depth != b.depth)
                return a.depth > b.depth; // back to front
            return a.index < b.index;
        });
    else if (criteria == SortingCriteria::CommonOpaque)
        SortOrder(order, items, [](const Item& a, const Item& b) {
            if (a.depth != b.depth)
                return a.depth < b.depth; // front to back
            return a.index < b.index;
        });
    int tags[DrawingSettings::kMaxShaderPasses];
    const int tagCount = drawing.shaderPassCount();
    for (int t = 0; t < tagCount; ++t)
        tags[t] = drawing.GetShaderPassName(t).id;

    const bool pixels = m_world.executePixels;
    const int w = dst->width(), h = dst->height();
    for (uint32_t at : order)
    {
        const Item& item = items[at];
        MeshRenderer& mr = *item.renderer;
        int x0, nx, y0, ny;
        // The bounds' x and y are used directly as pixel coordinates of the target. A box wholly
        // outside gets a count of 0: its draws are still logged, but no pixel is touched.
        Span(item.minX, item.maxX, w, x0, nx);
        Span(item.minY, item.maxY, h, y0, ny);
        const auto& mats = mr.sharedMaterials();
        // Materials and submeshes pair up by index and the surplus on either side is ignored:
        // three submeshes with two materials draw two slots.
        const int slots = std::min(int(mats.size()), mr.mesh->subMeshCount());
        for (int slot = 0; slot < slots; ++slot)
        {
            const Material* own = mats[size_t(slot)].get();
            // This applies even with an override, because the renderer's own shader decides which
            // passes match.
            if (!Alive(own) || !own->shader())
                continue;
            const Shader& shader = *own->shader();
            const auto& passes = shader.passes();
            const int passCount = int(passes.size());
            for (int t = 0; t < tagCount; ++t)
            {
                const int tag = tags[t];
                for (int p = 0; p < passCount; ++p)
                {
                    const ShaderPass& sp = passes[size_t(p)];
                    if (shader.passTagId(p) != tag || !filtering.renderQueueRange.Contains(sp.renderQueue))
                        continue;
                    // The override replaces what is drawn, not how often: if two passes of the
                    // renderer's own shader match, the override's pass is drawn twice.
                    const Material* drawn = over ? over : own;
                    const int drawnPass = over ? drawing.overrideMaterialPassIndex : p;
                    m_world.Record(RenderCommandKind::DrawRenderer, 0, cameraId, {}, dest,
                        drawn->GetInstanceID(), drawnPass, tag,
                        {float(x0), float(y0), float(nx), float(ny)}, mr.GetInstanceID(), 0, 0);
                    // The override's pass index comes from the settings and may not exist in its
                    // shader; such a draw stays in the log but changes no pixels.
                    if (!pixels || !drawn->shader() || drawnPass < 0 || drawnPass >= drawn->shader()->passCount())
                        continue;
                    const ShaderKernel& kernel = drawn->shader()->passes()[size_t(drawnPass)].kernel;
                    if (!kernel)
                        continue;
                    // Writable pixels are requested only once a kernel is known to run, so draws
                    // without one leave the target alone.
                    auto& out = dst->WritablePixels();
                    KernelContext k;
                    k.material = drawn;
                    for (int y = y0; y < y0 + ny; ++y)
                        for (int x = x0; x < x0 + nx; ++x)
                        {
                            // Pixels are stored row by row: in a target 4 wide, x 1 and y 2 is
                            // element 9.
                            Color& px = out[size_t(y) * size_t(w) + size_t(x)];
                            k.x = x;
                            k.y = y;
                            // Coordinates are taken at the pixel's centre, so x 1 in a width of 4
                            // gives 0.375.
                            k.u = (float(x) + 0.5f) / float(w);
                            k.v = (float(y) + 0.5f) / float(h);
                            // The kernel sees the colour left by earlier draws, so it can blend
                            // with it; this is where the sorting order affects the result.
                            k.dest = px;
                            px = dst->Store(kernel(k));
                        }
                }
            }
        }
    }
}

} // namespace engine
