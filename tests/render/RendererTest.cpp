// Per-renderer property overrides and the trail renderer.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Instantiate.h"
#include "render/MaterialPropertyBlock.h"
#include "render/Shader.h"
#include "render/TrailRenderer.h"

using namespace engine;

TEST(MaterialPropertyBlock, ValuesByNameOrIdOneKindPerId)
{
    MaterialPropertyBlock b;
    EXPECT_TRUE(b.isEmpty());
    // The id and the name address the same entry, so values written by name below are read back by
    // id and the other way round.
    int tint = Shader::PropertyToID("_Tint");
    b.SetColor("_Tint", {1, 0.5f, 0, 1});
    b.SetFloat(Shader::PropertyToID("_Scale"), 2);
    b.SetVector("_Pos", {1, 2, 3, 0});
    EXPECT_EQ(b.GetColor(tint), (Color{1, 0.5f, 0, 1}));
    EXPECT_TRUE(b.HasColor(tint));
    EXPECT_FALSE(b.HasFloat(tint));
    EXPECT_FLOAT_EQ(b.GetFloat("_Scale"), 2);
    EXPECT_EQ(b.GetVector(Shader::PropertyToID("_Pos")), (Vector4{1, 2, 3, 0}));
    // Another kind under the same id replaces the value; the old kind reads as zero.
    b.SetFloat(tint, 3);
    EXPECT_FALSE(b.HasColor(tint));
    EXPECT_EQ(b.GetColor(tint), (Color{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(b.GetFloat(tint), 3);
    // Still three entries, for _Tint, _Scale and _Pos: the float took the place of the colour
    // instead of joining it.
    EXPECT_EQ(b.entries().size(), 3u);
    EXPECT_FALSE(b.HasProperty(Shader::PropertyToID("_Missing")));
    EXPECT_FLOAT_EQ(b.GetFloat("_Missing"), 0);
    EXPECT_EQ(b.GetTexture("_Missing"), nullptr);
    b.Clear();
    EXPECT_TRUE(b.isEmpty());
}

TEST(Renderer, PropertyBlockIsTheRenderersOwnCopy)
{
    Engine engine;
    auto go = GameObject::Create("trail");
    auto r = go->AddComponent<TrailRenderer>();
    EXPECT_FALSE(r->HasPropertyBlock());

    MaterialPropertyBlock b;
    b.SetFloat("_Old", 1); // replaced by the renderer's (empty) overrides
    // Fetching overwrites the caller's block rather than merging into it, so values already in it
    // are lost.
    r->GetPropertyBlock(b);
    EXPECT_TRUE(b.isEmpty());
    b.SetFloat("_DitherScale", 550);
    r->SetPropertyBlock(b);
    b.SetFloat("_DitherScale", 1); // the renderer keeps what was written
    EXPECT_TRUE(r->HasPropertyBlock());
    EXPECT_FLOAT_EQ(r->propertyBlock().GetFloat("_DitherScale"), 550);

    // The clone starts with the same overrides but holds its own block: writing 7 to it below
    // leaves 550 in the original.
    auto copy = Instantiate(go);
    auto rc = copy->GetComponent<TrailRenderer>();
    ASSERT_TRUE(rc);
    EXPECT_FLOAT_EQ(rc->propertyBlock().GetFloat("_DitherScale"), 550);
    MaterialPropertyBlock other;
    other.SetFloat("_DitherScale", 7);
    rc->SetPropertyBlock(other);
    EXPECT_FLOAT_EQ(r->propertyBlock().GetFloat("_DitherScale"), 550);

    // Setting an empty block is the way to remove the overrides; the renderer then reports that it
    // has none.
    r->SetPropertyBlock(MaterialPropertyBlock());
    EXPECT_FALSE(r->HasPropertyBlock());
}

TEST(TrailRenderer, WidthMultiplierCopiesAndDefaults)
{
    Engine engine;
    auto go = GameObject::Create("trail");
    auto r = go->AddComponent<TrailRenderer>();
    EXPECT_FLOAT_EQ(r->widthMultiplier, 1);
    // Differs from the default of 1, so a copy that merely kept its default would fail.
    r->widthMultiplier = 0.25f;
    auto copy = Instantiate(go);
    EXPECT_FLOAT_EQ(copy->GetComponent<TrailRenderer>()->widthMultiplier, 0.25f);
}
