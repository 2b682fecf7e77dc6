// The right-to-left text component: what it shows for each kind of assignment, the size it
// lays out at, and the wrap modes it leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ArabicTool/SeniorText.h"
#include "engine/Engine.h"
#include "engine/Log.h"

using namespace tessary;

namespace {

const std::u16string kWords = u"\u0628\u0628 \u062C\u062C \u0633\u0633"; // three short words
const std::u16string R1 = u"\uFE90\uFE91", R2 = u"\uFE9E\uFE9F", R3 = u"\uFEB2\uFEB3";

class SeniorTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Debug::SetStderrEnabled(false);
        text = engine::GameObject::Create("label")->AddComponent<SeniorText>();
        text->set_fontSize(10); // one character is 10 wide
        text->set_rectSize({50, 100});
    }
    void TearDown() override { engine::Debug::SetStderrEnabled(true); }

    engine::Engine engine;
    engine::LogCapture log;
    std::shared_ptr<SeniorText> text;
};

} // namespace

TEST_F(SeniorTextTest, ArabicIsWrappedThenReorderedLineByLine)
{
    text->set_text(kWords);
    // Five characters fit: the first line holds two words and its trailing space.
    EXPECT_EQ(text->text(), u" " + R2 + u" " + R1 + u"\n" + R3);
    EXPECT_EQ(text->GetOrignalText(), kWords);
    EXPECT_EQ(text->horizontalOverflow(), engine::HorizontalWrapMode::Overflow);
    EXPECT_EQ(text->verticalOverflow(), engine::VerticalWrapMode::Truncate);
    EXPECT_EQ(log.count(engine::LogType::Error), 0u);
}

TEST_F(SeniorTextTest, TagsAreClosedAndReopenedOnEachRenderedLine)
{
    text->set_text(u"<color=red>" + kWords + u"</color>");
    EXPECT_EQ(text->text(), u"<color=red> </color><color=red>" + R2 + u" " + R1 +
                                u"</color>\n<color=red>" + R3 + u"</color>");
}

TEST_F(SeniorTextTest, OtherTextIsShownAsGiven)
{
    text->set_verticalOverflow(engine::VerticalWrapMode::Overflow);
    text->set_text(u"plain text that would wrap");
    EXPECT_EQ(text->text(), u"plain text that would wrap");
    EXPECT_EQ(text->horizontalOverflow(), engine::HorizontalWrapMode::Wrap);
    EXPECT_EQ(text->verticalOverflow(), engine::VerticalWrapMode::Overflow);

    // After an Arabic text the horizontal mode stays at overflow; the vertical one is kept.
    text->set_text(kWords);
    EXPECT_EQ(text->verticalOverflow(), engine::VerticalWrapMode::Overflow);
    text->set_text(u"plain");
    EXPECT_EQ(text->horizontalOverflow(), engine::HorizontalWrapMode::Overflow);
}

TEST_F(SeniorTextTest, TheSameAssignmentIsProcessedOnce)
{
    text->set_text(kWords);
    const std::u16string shown = text->text();
    text->SetRawText(u"raw");
    EXPECT_EQ(text->text(), u"raw");
    EXPECT_EQ(text->GetOrignalText(), kWords);

    text->set_text(kWords); // equal to the remembered text: skipped
    EXPECT_EQ(text->text(), u"raw");
    text->SetText(kWords, 100, 100);
    EXPECT_EQ(text->text(), u"raw");

    text->set_text(u"other");
    text->set_text(kWords);
    EXPECT_EQ(text->text(), shown);

    // SetArabText neither compares nor remembers.
    text->SetArabText(u"x", 0, 0);
    EXPECT_EQ(text->text(), u"x");
    EXPECT_EQ(text->GetOrignalText(), kWords);
}

TEST_F(SeniorTextTest, LayoutSizeIsTheGivenOneOnlyWhenBothArePositive)
{
    text->SetText(kWords, 80, 10); // all on one line
    EXPECT_EQ(text->text(), R3 + u" " + R2 + u" " + R1);

    for (auto size : {engine::Vector2{0, 10}, engine::Vector2{80, 0}, engine::Vector2{-80, 10}})
    {
        text->SetRawText(u"");
        text->SetArabText(kWords, size.x, size.y); // falls back to the 50-wide rectangle
        EXPECT_EQ(text->text(), u" " + R2 + u" " + R1 + u"\n" + R3);
    }
    EXPECT_EQ(log.count(engine::LogType::Error), 0u);
}

TEST_F(SeniorTextTest, ZeroRectangleIsLoggedAndStillLaidOut)
{
    text->set_rectSize({0, 0});
    text->set_text(u"\u0628\u0628");
    EXPECT_TRUE(log.contains("[ArabicTool]Text rect is zero."));
    // One character per line at zero width.
    EXPECT_EQ(text->text(), u"\uFE91\n\uFE90");
}

TEST_F(SeniorTextTest, ShownTextChangesRequestARebuild)
{
    const int before = text->rebuildRequests();
    text->SetRawText(u"a");
    EXPECT_GT(text->rebuildRequests(), before);
    const int afterRaw = text->rebuildRequests();
    text->set_text(u"b");
    EXPECT_GT(text->rebuildRequests(), afterRaw);
}
