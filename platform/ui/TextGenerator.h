#pragma once
// Headless text layout. The font is a fixed grid: every character advances by the font
// size and every line is `fontSize * lineSpacing` tall, so wrapping is deterministic and
// easy to reason about. With rich text on, the tags b, i, size, color and material take no
// width (their values change nothing here).
//
// Line breaking: "\n" ends a line (the break belongs to the line it ends). With horizontal
// wrapping a line takes the characters that fit in the width; it breaks after the last run
// of spaces when there is one, else inside the word; spaces never cause a break and may
// hang past the edge; every line holds at least one character. A surrogate pair counts as
// one character. With vertical truncation only the lines that fit in the height are kept.
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class HorizontalWrapMode
{
    Wrap = 0,
    Overflow = 1,
};

enum class VerticalWrapMode
{
    Truncate = 0,
    Overflow = 1,
};

enum class TextAnchor
{
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

enum class FontStyle
{
    Normal = 0,
    Bold,
    Italic,
    BoldAndItalic,
};

struct TextGenerationSettings
{
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    bool richText = true;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    Vector2 generationExtents;
};

struct UILineInfo
{
    int startCharIdx = 0; // code unit index of the line's first character
    int height = 0;
    float topY = 0;       // 0 for the first line, going down (negative) from there
};

class TextGenerator
{
public:
    explicit TextGenerator(int initialCapacity = 50);

    // Lays `str` out; the previous layout is replaced. Always succeeds.
    bool Populate(std::u16string_view str, const TextGenerationSettings& settings);

    const std::vector<UILineInfo>& lines() const { return m_lines; }
    int lineCount() const { return static_cast<int>(m_lines.size()); }

private:
    std::vector<UILineInfo> m_lines;
};

// Length of the rich-text tag that starts at `at`, or 0 when none starts there.
size_t RichTextTagLength(std::u16string_view str, size_t at);

} // namespace engine
