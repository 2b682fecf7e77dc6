/*
 * Tests shader lookup and property ids, material values with their global fallback, the logging
 * and counting of materials, and rounding to a power of two. A material reads its own value first
 * and the global one when it has none. Sets are recorded in the world's current log, which
 * engine.Step() turns into the last frame's log.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "engine/Engine.h"
#include "render/Material.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"

using namespace engine;

TEST(Shader, PropertyIdsAreStableAndNeverZero)
{
    int a = Shader::PropertyToID("_MainTex");
    EXPECT_NE(a, 0);
    EXPECT_EQ(a, Shader::PropertyToID("_MainTex"));
    EXPECT_NE(a, Shader::PropertyToID("_MainTex2"));
    EXPECT_EQ(Shader::PropertyName(a), "_MainTex");
    // Even the empty name gets a non-zero id.
    EXPECT_NE(Shader::PropertyToID(""), 0);
}

TEST(Shader, FindReadsThePackageListOnce)
{
    test_support::TempDir dir;
    // The list mixes a comment, a CRLF ending, padding spaces and a blank line. A name without a
    // number gets one pass.
    test_support::WriteFile(dir.path() / "Shaders.txt",
        "# blur shaders\nTessary/UIBlur 3\r\n  UI/Default  \n\nHidden/Copy\n");
    EngineConfig config;
    // Has to be set before the Engine is built, as the config is handed to its constructor.
    config.resourcesPath = dir.path();
    Engine engine(config);
    auto blur = Shader::Find("Tessary/UIBlur");
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->passCount(), 3);
    ASSERT_TRUE(Shader::Find("UI/Default"));
    EXPECT_EQ(Shader::Find("UI/Default")->passCount(), 1);
    // A second lookup returns the same object, so shader pointers can be compared.
    EXPECT_EQ(Shader::Find("Tessary/UIBlur"), blur);
    EXPECT_FALSE(Shader::Find("Missing"));
    EXPECT_FALSE(Shader::Find("# blur shaders"));
}

TEST(Material, ValuesCopiesAndGlobals)
{
    Engine engine;
    auto shader = Shader::Register("Test/Props",
        {{"_Offset", ShaderPropertyType::Float}, {"_Tint", ShaderPropertyType::Color}}, {{}, {}});
    auto m = std::make_shared<Material>(shader);
    EXPECT_EQ(m->passCount(), 2);
    EXPECT_TRUE(m->HasProperty("_Offset"));
    EXPECT_TRUE(m->HasProperty(Shader::PropertyToID("_Tint")));
    EXPECT_FALSE(m->HasProperty("_Other")); // only the shader's list counts
    m->SetFloat("_Offset", 2.5f);
    // _Count is not in the shader's list, yet the value is stored and read back; the list affects
    // HasProperty, not the setters.
    m->SetInt("_Count", 7);
    m->SetColor("_Tint", {1, 0.5f, 0, 1});
    m->SetVector("_Vec", {1, 2, 3, 4});
    m->EnableKeyword("BLUR_ON");
    EXPECT_FLOAT_EQ(m->GetFloat("_Offset"), 2.5f);
    EXPECT_EQ(m->GetInt("_Count"), 7);
    EXPECT_EQ(m->GetColor("_Tint"), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(m->GetVector("_Vec"), (Vector4{1, 2, 3, 4}));

    auto copy = std::make_shared<Material>(m);
    copy->SetFloat("_Offset", 9);
    EXPECT_FLOAT_EQ(m->GetFloat("_Offset"), 2.5f); // the copy has its own values
    EXPECT_FLOAT_EQ(copy->GetFloat("_Offset"), 9.0f);
    EXPECT_TRUE(copy->IsKeywordEnabled("BLUR_ON"));
    EXPECT_EQ(copy->shader(), shader);

    // A value the material lacks reads the global value.
    Shader::SetGlobalFloat(Shader::PropertyToID("_Time"), 3);
    EXPECT_FLOAT_EQ(m->GetFloat("_Time"), 3.0f);
    // From here the material's own value hides the global 3.
    m->SetFloat("_Time", 1);
    EXPECT_FLOAT_EQ(m->GetFloat("_Time"), 1.0f);
}

TEST(Material, SetsAreLoggedAndDestroyStopsCounting)
{
    Engine engine;
    auto& world = RenderWorld::Current();
    auto m = std::make_shared<Material>(Shader::Register("Test/Plain", {}, {{}}));
    EXPECT_EQ(world.Ledger().materials, 1);
    m->SetFloat("_A", 1);
    m->SetColor("_B", {0, 0, 0, 1});
    ASSERT_EQ(world.current().size(), 2u);
    EXPECT_EQ(world.current()[0].kind, RenderCommandKind::MaterialSet);
    EXPECT_EQ(world.current()[0].material, m->GetInstanceID());
    EXPECT_EQ(world.current()[1].property, Shader::PropertyToID("_B"));
    engine.Step();
    EXPECT_EQ(world.lastFrame().size(), 2u);
    EXPECT_TRUE(world.current().empty());

    // The ledger drops at once, while m still holds the object. Letting go of it afterwards must
    // not count it again, or the ledger would reach -1.
    Object::DestroyImmediate(m);
    EXPECT_FALSE(m->IsAlive());
    EXPECT_EQ(world.Ledger().materials, 0);
    m.reset();
    EXPECT_EQ(world.Ledger().materials, 0);

    world.logEnabled = false;
    auto other = std::make_shared<Material>(Shader::Find("Test/Plain"));
    other->SetFloat("_A", 1);
    EXPECT_TRUE(world.current().empty());
}

TEST(EngineMath, ClosestPowerOfTwo)
{
    // Ties go up: 3 gives 4, 6 gives 8 and 768 gives 1024, while 767 falls to 512. Zero and
    // negative values give 1. The largest int is nearest to 2^31, which an int cannot hold, so the
    // result stops at 1 << 30.
    const std::pair<int, int> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 4}, {6, 8}, {768, 1024},
        {767, 512}, {1170, 1024}, {1536, 2048}, {1 << 30, 1 << 30}, {0x7fffffff, 1 << 30}};
    for (auto [v, want] : cases)
        EXPECT_EQ(ClosestPowerOfTwo(v), want) << v;
}
