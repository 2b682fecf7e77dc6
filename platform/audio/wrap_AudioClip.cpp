// Script face of the engine's audio clips: Engine.AudioClip.
//
//   local clip = Engine.AudioClip.Create("beep", 1, 8000, { 0, 0.5, -0.5 })  -- from samples
//   local silent = Engine.AudioClip.Create("rest", 100, 2, 8000)             -- frames, silent
//   local values = {}; for i = 1, 3 do values[i] = 0 end
//   clip:GetData(values, 0)   -- fills the table as far as it reaches; returns the count
//   clip:SetData({ 1, -1 }, 1)
//
// Sample arrays are Lua arrays of numbers, interleaved by channel.
#include <span>
#include <vector>

#include "audio/AudioClip.h"
#include "lua/Lua.h"

namespace {

using engine::AudioClip;

// clip:GetData(values, offsetSamples): fills values[1..#values] from frame offsetSamples on
// (entries past the clip's end keep what they held) and returns how many were copied.
// clip:GetData(count, offsetSamples): a new table of up to `count` values.
int GetData(lua_State* L)
{
    auto* clip = lua::Check<AudioClip*>(L, 1);
    if (!clip)
        throw lua::ArgError(1, "AudioClip expected");
    const int offset = lua::Check<int>(L, 3);
    if (lua_type(L, 2) == LUA_TNUMBER)
    {
        const int count = lua::Check<int>(L, 2);
        if (count < 0)
            throw lua::ArgError(2, "count must not be negative");
        std::vector<float> values(static_cast<size_t>(count));
        values.resize(clip->GetData(values, offset));
        return lua::Push(L, values);
    }
    if (lua_type(L, 2) != LUA_TTABLE)
        throw lua::ArgError(2, "table or count expected");
    std::vector<float> values(lua_objlen(L, 2));
    for (size_t i = 0; i < values.size(); ++i)
    {
        lua_rawgeti(L, 2, int(i + 1));
        values[i] = float(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    const size_t copied = clip->GetData(values, offset);
    for (size_t i = 0; i < copied; ++i)
    {
        lua_pushnumber(L, values[i]);
        lua_rawseti(L, 2, int(i + 1));
    }
    lua_pushnumber(L, lua_Number(copied));
    return 1;
}

} // namespace

LUA_BINDINGS(AudioClip)
{
    lua::Class<AudioClip, engine::Object>(L, "Engine.AudioClip")
        .Static("Create",
            [](std::string name, int lengthSamples, int channels, int frequency, bool stream) {
                return AudioClip::Create(
                    std::move(name), lengthSamples, channels, frequency, stream);
            },
            lua::Defaults(false))
        .Static("Create",
            [](std::string name, int channels, int frequency, std::vector<float> samples,
                bool stream) {
                return AudioClip::Create(
                    std::move(name), channels, frequency, std::move(samples), stream);
            },
            lua::Defaults(false))
        .Property("samples", &AudioClip::samples)
        .Property("channels", &AudioClip::channels)
        .Property("frequency", &AudioClip::frequency)
        .Property("length", &AudioClip::length)
        .Property("isStreamed", &AudioClip::isStreamed)
        .Raw("GetData", &GetData)
        .Method("SetData", [](AudioClip& clip, std::vector<float> values, int offsetSamples) {
            return clip.SetData(std::span<const float>(values), offsetSamples);
        });
}
