#pragma once
// UTF-8 (Lua strings) to and from UTF-16 code units (the framework's text type).
#include <string>
#include <string_view>

namespace lua {

// Each ill-formed sequence (maximal subpart) becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace lua
