/*
 * Expands composite log formats and passes finished lines to the engine log. Format walks the
 * format string once, copying plain text and replacing each item with its value padded to the
 * alignment. It keeps no state, and a bad format leaves through Bad as an exception before Write
 * is reached.
 */
#include "Framework/Extension/UnityEngineDebugExtension.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace tessary {

namespace {

[[noreturn]] void Bad(std::string_view format, const char* why)
{
    throw std::invalid_argument("log format \"" + std::string(format) + "\": " + why);
}

} // namespace

std::string UnityEngineDebugExtension::Format(std::string_view format, const std::vector<std::string>& args)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i)
    {
        char ch = format[i];
        if (ch == '}')
        {
            // An item's own closing brace is skipped by the jump at the end of the loop, so a
            // brace seen here is either half of a doubled pair or an error.
            if (i + 1 < format.size() && format[i + 1] == '}')
            {
                out += '}';
                ++i;
                continue;
            }
            Bad(format, "unmatched '}'");
        }
        if (ch != '{')
        {
            out += ch;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{')
        {
            out += '{';
            ++i;
            continue;
        }
        auto close = format.find('}', i);
        if (close == std::string_view::npos)
            Bad(format, "unmatched '{'");
        std::string_view item = format.substr(i + 1, close - i - 1);
        // With "{0,8:F2}" the item shrinks to "0,8", giving index 0 and width 8; the value "abc"
        // then gets five spaces in front.
        item = item.substr(0, item.find(':')); // the format part is not applied
        auto comma = item.find(',');
        std::string_view index = item.substr(0, comma);
        while (!index.empty() && index.back() == ' ')
            index.remove_suffix(1);
        // Six digits at most keep stoul from overflowing.
        if (index.empty() || index.size() > 6 ||
            !std::all_of(index.begin(), index.end(), [](char c) { return std::isdigit((unsigned char)c); }))
            Bad(format, "an item has no index");
        size_t n = std::stoul(std::string(index));
        if (n >= args.size())
            Bad(format, "an index is past the values");
        long width = 0;
        if (comma != std::string_view::npos)
        {
            try
            {
                width = std::stol(std::string(item.substr(comma + 1)));
            }
            catch (const std::exception&)
            {
                Bad(format, "an alignment is not a number");
            }
        }
        const std::string& value = args[n];
        // The comparison comes first because the unsigned subtraction would wrap for a value
        // longer than the width.
        size_t pad = size_t(std::abs(width)) > value.size() ? size_t(std::abs(width)) - value.size() : 0;
        if (width > 0)
            out.append(pad, ' ');
        out += value;
        if (width < 0)
            out.append(pad, ' ');
        i = close;
    }
    return out;
}

void UnityEngineDebugExtension::Write(engine::LogType type, std::string_view text)
{
    engine::Debug::Write(type, text);
}

} // namespace tessary
