// Text components authored in scene files: the settings reach the components, an authored
// Arabic text shows unprocessed until the first assignment, and a bad setting is reported.
#include <gtest/gtest.h>

#include "ArabicTool/SeniorText.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"

namespace {

const std::u16string kWords = u"\u0628\u0628 \u062C\u062C \u0633\u0633";
const std::u16string R1 = u"\uFE90\uFE91", R2 = u"\uFE9E\uFE9F", R3 = u"\uFEB2\uFEB3";

template <class T>
std::shared_ptr<T> Find(const std::string& object)
{
    auto go = engine::GameObject::Find(object);
    if (!go)
        return nullptr;
    for (const auto& c : go->components())
        if (auto t = std::dynamic_pointer_cast<T>(c))
            return t;
    return nullptr;
}

} // namespace

TEST(TextScene, AuthoredSettingsReachTheComponents)
{
    engine::Debug::SetStderrEnabled(false);
    engine::EngineConfig config;
    config.scenesPath = TESSARY_SOURCE_DIR "/tests/textscene/data/scenes";
    engine::Engine world(config);
    engine::LogCapture log;
    engine::SceneManager::LoadScene("Labels");

    auto title = Find<engine::Text>("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"Hello");
    EXPECT_EQ(title->fontSize(), 20);
    EXPECT_EQ(title->fontStyle(), engine::FontStyle::Bold);
    EXPECT_EQ(title->alignment(), engine::TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(title->lineSpacing(), 1.5f);
    EXPECT_FALSE(title->supportRichText());
    EXPECT_EQ(title->horizontalOverflow(), engine::HorizontalWrapMode::Overflow);
    EXPECT_EQ(title->verticalOverflow(), engine::VerticalWrapMode::Overflow);
    EXPECT_EQ(title->rectSize(), (engine::Vector2{300, 40}));

    auto arabic = Find<tessary::SeniorText>("Arabic");
    ASSERT_NE(arabic, nullptr);
    EXPECT_EQ(arabic->text(), kWords); // as authored
    EXPECT_EQ(arabic->GetOrignalText(), u"");
    arabic->set_text(kWords);
    EXPECT_EQ(arabic->text(), u" " + R2 + u" " + R1 + u"\n" + R3);

    // A bad setting stops the reading there (text and size come first) and is logged; the
    // component is still added.
    auto bad = Find<engine::Text>("Bad");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->fontSize(), 12);
    EXPECT_EQ(bad->text(), u"late");
    EXPECT_TRUE(log.contains("text setting \"alignment\": unknown name 'Nowhere'"));
    engine::Debug::SetStderrEnabled(true);
}
