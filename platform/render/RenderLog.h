#pragma once
// What the render layer records: the log of the last frame's commands and immediate
// material sets, and the ledger of what is held (temporaries, pool textures, own textures,
// materials, command buffers) with its diagnostics.
//
// Records are plain values (no strings, no owning pointers), so logging a frame allocates
// nothing once the log has grown to the frame's size. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// A render target as commands name it.
struct TargetRef
{
    enum class Kind : uint8_t
    {
        None,
        CameraTarget,        // the camera colour target of the camera being rendered
        BuiltinCameraTarget, // the engine's built-in camera target
        Temporary,           // a temporary by property id (`id`)
        Texture,             // a render texture (`id` is its instance id)
        ScreenImage,         // the current screen image
    };
    Kind kind = Kind::None;
    int64_t id = 0;
    friend bool operator==(const TargetRef&, const TargetRef&) = default;
};

enum class RenderCommandKind : uint8_t
{
    GetTemporary,
    ReleaseTemporary,
    Blit,
    CopyScreen,
    SetRenderTarget,
    Clear,
    SetGlobalFloat,
    SetGlobalVector,
    SetGlobalTexture,
    BeginSample,
    EndSample,
    MaterialSet, // an immediate material property set (outside any buffer)
    SkippedWrite, // a write through a stale texture reference, skipped
    // Drawing culled objects (RenderContext::DrawRenderers), in this order per draw:
    DrawRenderers, // dest: target; material, pass: the override (0, -1 without);
                   // property: sorting criteria; value: queue range low, high, tag count;
                   // mask, mask2: layer and rendering-layer masks
    DrawShaderTag, // property: a pass tag of the drawing settings, one record each in order
    RenderState,   // value: state mask, depth write (0/1), depth compare, stencil reference;
                   // pass: stencil enabled (0/1); mask, mask2: front and back stencil faces
                   // (PackStencilFace)
    DrawRenderer,  // renderer: its instance id; material, pass: what was drawn; property: the
                   // pass's tag; dest: target; value: pixel rectangle x, y, width, height
};

const char* RenderCommandKindName(RenderCommandKind kind); // "Blit", "MaterialSet"...

struct RenderCommandRecord
{
    RenderCommandKind kind = RenderCommandKind::Blit;
    int buffer = 0;          // the buffer's name as a property id (0: immediate)
    int64_t camera = 0;      // instance id of the camera being rendered (0: none)
    TargetRef source;        // blits and copies
    TargetRef dest;          // blits, copies, clears, set-render-target
    int64_t material = 0;    // instance id of the blit's or set's material (0: none)
    int pass = -1;           // the material pass (-1: every pass)
    int property = 0;        // property id: temporaries, globals, material sets, markers
    Vector4 value;           // the value set; temporaries: width, height, depth, format
    int64_t renderer = 0;    // DrawRenderer: the renderer's instance id
    uint32_t mask = 0, mask2 = 0; // draws and render states (see their kinds)
};

enum class RenderDiagnosticKind : uint8_t
{
    DoubleGet,          // a temporary got again while held
    ReleaseUnheld,      // release of a temporary id that is not held
    StaleWrite,         // a write through a texture reference of an earlier hand-out
    PassTemporaryLeft,  // a pass's temporaries still held after its clean-up
};

struct RenderDiagnostic
{
    RenderDiagnosticKind kind;
    std::string text;
};

// Counts of what is held right now.
struct RenderLedger
{
    int temporaries = 0;   // temporaries held by id (camera frames and immediate executions)
    int poolInUse = 0;     // pool textures handed out
    int poolFree = 0;      // pool textures kept for re-use
    int ownTextures = 0;   // render textures made directly, alive
    int materials = 0;     // materials alive
    int buffersHeld = 0;   // pooled command buffers taken and not returned
    std::vector<RenderDiagnostic> diagnostics;
};

} // namespace engine
