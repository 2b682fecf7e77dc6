// Script face of WAV coding: Native.UnityWavUtils. WAV data travels as byte strings.
//
//   local clip = Native.UnityWavUtils.ToAudioClip(bytes, 0, "voice")
//   local bytes = Native.UnityWavUtils.FromAudioClip(clip)
//   local bytes, path = Native.UnityWavUtils.FromAudioClip(clip, true, "recordings")
//
// The saved file's path, an out parameter in C++, is the second result (nil when not saved).
#include <optional>

#include "Utils/UnityWavUtils.h"
#include "lua/Lua.h"

LUA_BINDINGS(UnityWavUtils)
{
    using tessary::UnityWavUtils;
    using Clip = std::shared_ptr<engine::AudioClip>;
    lua::Class<UnityWavUtils>(L, "Native.UnityWavUtils")
        .Static("ToAudioClip",
            lua::Pick<Clip(const std::string&)>(&UnityWavUtils::ToAudioClip))
        .Static("ToAudioClip",
            lua::Pick<Clip(std::string_view, int, const std::string&)>(
                &UnityWavUtils::ToAudioClip))
        .Static("FromAudioClip",
            [](const Clip& clip, bool saveAsFile, const std::string& dirname) {
                std::optional<std::string> filepath;
                std::string bytes =
                    UnityWavUtils::FromAudioClip(clip, filepath, saveAsFile, dirname);
                return std::make_tuple(std::move(bytes), std::move(filepath));
            },
            lua::Defaults(false, std::string("recordings")))
        .Static("BitDepth", &UnityWavUtils::BitDepth);
}
