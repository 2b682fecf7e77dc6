// Every renderer feature in one camera over many frames of switched volumes and settings.
#include <gtest/gtest.h>

#include "BlurRig.h"
#include "Rendering/RendererFeature/CustomTimer.h"
#include "Rendering/RendererFeature/Grab.h"
#include "Rendering/RendererFeature/Outline/OutlineRendererFeature.h"
#include "Rendering/RendererFeature/RadialBlur/RadialBlurRendererFeature.h"
#include "Rendering/RendererFeature/RenderObjectsByLayer.h"
#include "render/Material.h"
#include "render/Mesh.h"

using namespace blur_test;
using namespace tessary;

// Switches settings on different cycles so that many combinations meet, and checks after each
// frame that no temporary, pooled texture, buffer or material is left over.
TEST(EveryFeature, LedgerBalancesAfterTwoHundredFramesOfSwitchedSettings)
{
    Rig rig(320, 180, kInPlace | kDual);
    auto* asset = rig.camera->renderer.get();
    const int color = Shader::PropertyToID("_Color");
    const int edge = Shader::PropertyToID("_EdgeTex");
    // Captures the property id by value, so the kernel does not depend on this function's locals
    // when a pass runs it.
    auto fill = [color](const KernelContext& k) { return k.material->GetColor(color); };
    // The layer features look up these two blit shaders by name when they are created, so they are
    // registered before the features are added.
    Shader::Register("Tessary/TintBlit", {}, {ShaderPass{"", 2000, nullptr}});
    Shader::Register("Tessary/BlitTransparentBG", {}, {ShaderPass{"", 2000, nullptr}});
    auto objects = Shader::Register("Test/Objects", {{"_Color", ShaderPropertyType::Color}},
        {ShaderPass{"SRPDefaultUnlit", 2000, fill}, ShaderPass{"UniversalForward", 3000, fill},
            ShaderPass{"OutlineColor", 2000, fill}, ShaderPass{"OutlineBlurH", 2000, [edge](const KernelContext& k) {
                return k.SampleTexture(edge, k.u, k.v);
            }}});
    for (int i = 0; i < 4; ++i)
    {
        auto go = GameObject::Create("object");
        // Layers alternate 3, 4, 3, 4, so the opaque layer feature below selects two of the
        // objects and the transparent one the other two.
        go->layer = 3 + i % 2;
        go->transform()->set_position({float(20 * i), float(10 * i), float(i)});
        auto r = go->AddComponent<MeshRenderer>();
        r->mesh = std::make_shared<Mesh>();
        r->mesh->set_vertices({{0, 0, 0}, {0, 30, 0}, {40, 30, 0}, {40, 0, 0}});
        r->mesh->set_triangles({0, 1, 2, 0, 2, 3});
        r->set_sharedMaterial(std::make_shared<Material>(objects));
    }

    auto layers = std::make_shared<RenderObjectsByLayer>();
    layers->settings.filterSettings.LayerMask = 1 << 3;
    layers->settings.stencilSettings.overrideStencilState = true;
    asset->AddFeature(layers);
    auto transparent = std::make_shared<RenderObjectsByLayer>();
    // Restricted to the UniversalForward tag, whose pass has queue 3000 in the shader above and so
    // falls in the transparent range.
    transparent->settings.filterSettings = {RenderQueueType::Transparent, 1 << 4, 1, {"UniversalForward"}};
    transparent->settings.depthSetting.overrideDepthState = true;
    asset->AddFeature(transparent);
    auto outline = std::make_shared<OutlineRendererFeature>();
    // Accepts every layer; the rendering layer bit set next is needed as well, because the
    // outline's default mask of 0 draws nothing.
    outline->settings.filterSettings.LayerMask = -1;
    outline->settings.filterSettings.RenderingLayerMask = 1;
    asset->AddFeature(outline);
    auto radial = std::make_shared<RadialBlurRendererFeature>();
    radial->blurMaterial =
        std::make_shared<Material>(Shader::Register("Test/Radial", {{"_Param", ShaderPropertyType::Vector}}, {{}}));
    asset->AddFeature(radial);
    auto grab = std::make_shared<Grab>();
    asset->AddFeature(grab);
    asset->AddFeature(std::make_shared<CustomTimer>());
    asset->AddFeature(std::make_shared<DepthCopy>());
    asset->AddFeature(std::make_shared<DepthOnly>());
    auto outlineVolume = rig.volumeComponent->profile()->Add<OutlineVolume>();
    auto radialVolume = rig.volumeComponent->profile()->Add<RadialBlur>();

    // Taken once the features exist, so it includes the materials they own; each frame must come
    // back to exactly this number.
    const int materials = rig.world().Ledger().materials;
    int drawn = 0;
    for (int frame = 0; frame < 200; ++frame)
    {
        auto& v = *rig.volume;
        // Off on one frame in seven while the dirty flag follows a cycle of five, so their pairing
        // repeats only after 35 frames.
        v.set_Enable(frame % 7 != 3);
        v.set_IsDirty(frame % 5 < 3);
        v.set_BlurTimes(frame % 5);
        v.set_IteratorTimes((frame / 3) % 4);
        outlineVolume->on->set_value(frame % 3 != 1);
        // A new parameter may start outside its range: on every fourth frame the divisor is 0
        // although the minimum is 1.
        outlineVolume->downSample = std::make_shared<ClampedIntParameter>(frame % 4, 1, 16); // 0 to 3
        radialVolume->on->set_value(frame % 4 != 2);
        radialVolume->blurOffset->set_value(frame % 6 == 0 ? 0.0f : 0.05f);
        // Starts at 1, below the minimum of 2, on every third frame.
        radialVolume->iteration = std::make_shared<ClampedIntParameter>(1 + frame % 3, 2, 20);
        // Values below 2 draw straight onto the camera target and 2 or 3 use a layer texture, so
        // the feature keeps changing path.
        layers->settings.downSample = frame % 5 - 1; // -1 to 3
        transparent->settings.downSample = 2 - frame % 3;
        grab->downSample = frame % 4;
        if (frame % 10 == 0)
            grab->Create();
        if (frame % 25 == 0)
            layers->Create(); // the earlier pass and its blit materials go
        rig.camera->postProcessing = frame % 9 != 4;
        rig.camera->cullingMask = frame % 8 == 5 ? 1 << 4 : -1;
        CustomTimer::useCustomTime = frame % 2 == 0;
        // Pixels are computed on 10 of the 200 frames; the others only record their commands,
        // which is enough for the ledger.
        rig.world().executePixels = frame % 20 == 0;
        rig.engine.Step();
        for (const auto& r : rig.world().lastFrame())
            drawn += r.kind == RenderCommandKind::DrawRenderer ? 1 : 0;
        // Read inside the loop, so a failure names the first frame that left something behind.
        const auto ledger = rig.world().Ledger();
        ASSERT_EQ(ledger.temporaries, 0) << frame;
        ASSERT_EQ(ledger.poolInUse, 0) << frame;
        ASSERT_EQ(ledger.buffersHeld, 0) << frame;
        ASSERT_EQ(ledger.materials, materials) << frame;
        // The streamed text is evaluated only when the assertion fails, so front() is not called
        // on an empty list.
        ASSERT_TRUE(ledger.diagnostics.empty()) << frame << ": " << ledger.diagnostics.front().text;
    }
    // An average of more than two draws a frame; without this the ledger could balance simply
    // because nothing was drawn.
    EXPECT_GT(drawn, 400);
    // The flag is static and outlives the rig, so it is put back for the tests that follow in the
    // same process.
    CustomTimer::useCustomTime = false;
}
