// Mesh text with link tags on arbitrary bytes: the first bytes choose the font size, line
// spacing, rectangle size, alignment and wrapping, the rest is the text; the layout and link
// queries at points taken from the input never crash and keep their invariants (every link
// inside the drawn text, every hit an index of a link).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"
#include "ui/MeshText.h"

namespace {

// Kept for the whole run and never torn down: the engine's statics may be gone at exit.
engine::Engine* g_world = nullptr;
engine::MeshText* g_text = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::Debug::SetStderrEnabled(false);
    engine::EngineConfig config;
    config.screenWidth = 800;
    config.screenHeight = 600;
    g_world = new engine::Engine(config);
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto go = engine::GameObject::Create("text");
    go->AddComponent<engine::LayoutRect>();
    go->transform()->SetParent(canvas->transform(), false);
    g_text = go->AddComponent<engine::MeshText>().get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    engine::MeshText& m = *g_text;
    auto* rect = m.gameObject()->transform()->asLayoutRect();
    rect->set_sizeDelta({float(data[0]) * 4, float(data[1]) * 4});
    m.set_fontSize(1 + data[2] % 64);
    m.set_lineSpacing(0.5f + float(data[3] % 8) * 0.25f);
    m.set_alignment(static_cast<engine::TextAnchor>(data[4] % 9));
    m.set_wordWrapping(data[5] & 1);
    m.set_text(std::string(reinterpret_cast<const char*>(data + 6), size - 6));

    const auto& drawn = m.drawnText();
    const auto& links = m.links();
    for (auto& l : links)
        if (l.firstCharacter < 0 || l.length < 0 || size_t(l.firstCharacter) + size_t(l.length) > drawn.size())
            std::abort();
    // Probe the centre of every laid-out link character, and points from the input.
    for (size_t i = 0; i < links.size() && i < 64; ++i)
        for (auto& r : links[i].characterRects)
        {
            const engine::Vector3 world = rect->TransformPoint({r.x + r.width / 2, r.y + r.height / 2, 0});
            const int hit = m.FindIntersectingLink({world.x, world.y, 0}, nullptr);
            if (hit < 0 || size_t(hit) >= links.size())
                std::abort(); // a link character is under some link
        }
    for (size_t i = 6; i + 1 < size && i < 64; i += 2)
    {
        const int hit = m.FindIntersectingLink({float(data[i]) * 4, float(data[i + 1]) * 3, 0}, nullptr);
        if (hit < -1 || hit >= int(links.size()))
            std::abort();
    }
    g_world->Step(0.02f); // rebuilds the mesh
    return 0;
}
