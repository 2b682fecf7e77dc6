#pragma once
// Drawing the objects a camera sees: culling results, drawing settings (pass tags, sorting,
// override material), filtering settings (render-queue range, layer masks) and the render
// state block (depth and stencil overrides), used by RenderContext::DrawRenderers.
//
// Culling: the camera's enabled, active mesh renderers whose object's layer is in its
// culling mask, in the order they were enabled (no frustum test).
//
// Drawing: the culled renderers that pass the filter's layer and rendering-layer masks are
// sorted (below); per renderer, per submesh with a material (slot i draws submesh i), per tag
// of the settings in order, every pass of the material's shader with that tag whose render
// queue is in the filter's range is drawn; with an override material its
// `overrideMaterialPassIndex` pass is drawn instead. Sorting: CommonOpaque front to back;
// CommonTransparent by sorting layer, sorting order, render queue (of the first material's
// shader), then back to front; distance is the bounds centre's depth along the camera's
// view; ties keep the culling order.
//
// Pixels: each drawn pass runs its kernel (no source) over the pixels whose centres lie in
// the renderer's world bounds (min inclusive, max exclusive), x and y taken as pixels from
// the target's lower-left corner;
// a pass without a kernel writes nothing. Depth and stencil are recorded, not simulated.
// Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Camera;
class Material;
class MeshRenderer;

enum class CompareFunction
{
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

enum class StencilOp
{
    Keep = 0,
    Zero = 1,
    Replace = 2,
    IncrementSaturate = 3,
    DecrementSaturate = 4,
    Invert = 5,
    IncrementWrap = 6,
    DecrementWrap = 7,
};

// A shader pass tag by identifier (the same numbering as Shader::PropertyToID).
struct ShaderTagId
{
    int id = 0;
    ShaderTagId() = default;
    explicit ShaderTagId(std::string_view name);
    const std::string& name() const;
    friend bool operator==(const ShaderTagId&, const ShaderTagId&) = default;
};

struct CullingResults
{
    std::vector<MeshRenderer*> visibleRenderers;
};

enum class SortingCriteria
{
    None = 0,
    CommonOpaque = 1,
    CommonTransparent = 2,
};

struct SortingSettings
{
    const Camera* camera = nullptr;
    SortingCriteria criteria = SortingCriteria::CommonOpaque;
};

class DrawingSettings
{
public:
    static constexpr int kMaxShaderPasses = 16;
    DrawingSettings() = default;
    DrawingSettings(ShaderTagId first, SortingSettings sorting);

    // Sets the tag at `index` (0..15; others raise std::out_of_range); the tags in use are
    // those up to the last one set.
    void SetShaderPassName(int index, ShaderTagId tag);
    ShaderTagId GetShaderPassName(int index) const;
    int shaderPassCount() const { return m_count; }

    SortingSettings sortingSettings;
    std::shared_ptr<Material> overrideMaterial;
    int overrideMaterialPassIndex = 0;

private:
    std::array<ShaderTagId, kMaxShaderPasses> m_tags{};
    int m_count = 0;
};

struct RenderQueueRange
{
    int lowerBound = 0;
    int upperBound = 5000;
    static RenderQueueRange all() { return {0, 5000}; }
    static RenderQueueRange opaque() { return {0, 2500}; }
    static RenderQueueRange transparent() { return {2501, 5000}; }
    bool Contains(int queue) const { return queue >= lowerBound && queue <= upperBound; }
    friend bool operator==(const RenderQueueRange&, const RenderQueueRange&) = default;
};

struct FilteringSettings
{
    RenderQueueRange renderQueueRange = RenderQueueRange::all();
    int layerMask = -1;
    uint32_t renderingLayerMask = 0xFFFFFFFFu;
    FilteringSettings() = default;
    FilteringSettings(RenderQueueRange range, int layers = -1, uint32_t renderingLayers = 0xFFFFFFFFu)
        : renderQueueRange(range), layerMask(layers), renderingLayerMask(renderingLayers)
    {
    }
    // The renderer's layer and rendering layers pass the masks.
    bool Accepts(const MeshRenderer& r) const;
};

// What a render state block overrides (flags).
namespace RenderStateMask {
constexpr int Nothing = 0;
constexpr int Blend = 1;
constexpr int Raster = 2;
constexpr int Depth = 4;
constexpr int Stencil = 8;
constexpr int Everything = 15;
} // namespace RenderStateMask

struct DepthState
{
    bool writeEnabled = true;
    CompareFunction compareFunction = CompareFunction::LessEqual;
    friend bool operator==(const DepthState&, const DepthState&) = default;
};

struct StencilState
{
    bool enabled = false;
    uint8_t readMask = 255, writeMask = 255;
    CompareFunction compareFunctionFront = CompareFunction::Always;
    StencilOp passOperationFront = StencilOp::Keep;
    StencilOp failOperationFront = StencilOp::Keep;
    StencilOp zFailOperationFront = StencilOp::Keep;
    CompareFunction compareFunctionBack = CompareFunction::Always;
    StencilOp passOperationBack = StencilOp::Keep;
    StencilOp failOperationBack = StencilOp::Keep;
    StencilOp zFailOperationBack = StencilOp::Keep;
    friend bool operator==(const StencilState&, const StencilState&) = default;

    // The engine's default: enabled, full masks, always passing, keeping the value.
    static StencilState defaultValue()
    {
        StencilState s;
        s.enabled = true;
        return s;
    }
    // Both faces.
    void SetCompareFunction(CompareFunction f) { compareFunctionFront = compareFunctionBack = f; }
    void SetPassOperation(StencilOp op) { passOperationFront = passOperationBack = op; }
    void SetFailOperation(StencilOp op) { failOperationFront = failOperationBack = op; }
    void SetZFailOperation(StencilOp op) { zFailOperationFront = zFailOperationBack = op; }
};

struct RenderStateBlock
{
    int mask = RenderStateMask::Nothing;
    DepthState depthState;
    StencilState stencilState;
    int stencilReference = 0;
    explicit RenderStateBlock(int m = RenderStateMask::Nothing) : mask(m) {}
};

// A stencil face as the log packs it: compare | pass << 8 | fail << 16 | zFail << 24.
inline uint32_t PackStencilFace(CompareFunction c, StencilOp pass, StencilOp fail, StencilOp zFail)
{
    return uint32_t(c) | uint32_t(pass) << 8 | uint32_t(fail) << 16 | uint32_t(zFail) << 24;
}

} // namespace engine
