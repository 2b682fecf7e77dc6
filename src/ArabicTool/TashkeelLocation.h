#pragma once

namespace tessary {

// One diacritic taken out of a text before shaping. `position` is where it goes back:
// its index in the text counting the letters and the recorded diacritics only, so that
// marks merged into an earlier record take no place.
struct TashkeelLocation
{
    TashkeelLocation(char16_t tashkeel, int position) : tashkeel(tashkeel), position(position) {}

    char16_t tashkeel; // a diacritic, or SHADDA combined with a short vowel
    int position;
};

} // namespace tessary
