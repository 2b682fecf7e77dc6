-- WAV coding and the engine's audio clips, as scripts reach them.
local t = require("runner")
local checks = {}

local Wav = Native.UnityWavUtils
local Clip = Engine.AudioClip

local function u32(s, at) -- little-endian, `at` a 0-based byte offset
    local a, b, c, d = s:byte(at + 1, at + 4)
    return a + b * 256 + c * 65536 + d * 16777216
end

local function u16(s, at)
    local a, b = s:byte(at + 1, at + 2)
    return a + b * 256
end

local function setU16(s, at, v)
    return s:sub(1, at) .. string.char(v % 256, math.floor(v / 256) % 256) .. s:sub(at + 3)
end

local function near(actual, expected, what)
    -- One 16-bit step is 1/32767; rounding to nearest keeps within half of it.
    if math.abs(actual - expected) > 0.5 / 32767 + 1e-7 then
        error(string.format("%s: expected %.7f, got %.7f", what, expected, actual), 2)
    end
end

local values = { 0, 0.5, -0.5, 1, -1, 0.25, 1 / 3, -0.123456, 0.999, -0.00001 }

function checks.clipSurvivesWavBytesWithin16BitSteps()
    local clip = Clip.Create("tone", 1, 8000, values)
    t.eq(clip.name, "tone", "name")
    t.eq(clip.samples, #values, "samples")
    t.eq(clip.channels, 1, "channels")
    t.eq(clip.frequency, 8000, "frequency")
    near(clip.length, #values / 8000, "length")

    local bytes, path = Wav.FromAudioClip(clip)
    t.eq(path, nil, "path without saving")
    t.eq(#bytes, 44 + 2 * #values, "WAV size")
    t.eq(bytes:sub(1, 4) .. bytes:sub(9, 16) .. bytes:sub(37, 40), "RIFFWAVEfmt data", "chunk ids")
    t.eq(u32(bytes, 4), 36 + 2 * #values, "RIFF size")
    t.eq(u16(bytes, 22), 1, "header channels")
    t.eq(u32(bytes, 24), 8000, "header rate")
    t.eq(u16(bytes, 34), 16, "header bits")
    t.eq(u32(bytes, 40), 2 * #values, "data size")
    t.eq(u16(bytes, 44 + 2 * 3), 32767, "1.0 as a sample")
    t.eq(u16(bytes, 44 + 2 * 4), 65536 - 32767, "-1.0 as a sample")

    local back = Wav.ToAudioClip(bytes, 0, "back")
    t.eq(back.name, "back", "decoded name")
    t.eq(back.samples, #values, "decoded samples")
    t.eq(back.channels, 1, "decoded channels")
    t.eq(back.frequency, 8000, "decoded frequency")
    local got = {}
    for i = 1, #values do got[i] = 7 end
    t.eq(back:GetData(got, 0), #values, "values copied")
    for i, v in ipairs(values) do near(got[i], v, "value " .. i) end
    -- The count form, from a frame offset.
    local tail = back:GetData(100, 8)
    t.eq(#tail, 2, "values from frame 8")
    near(tail[1], values[9], "value 9 from the count form")
    -- length in seconds x values / frequency: 1 s x 8000 / 8000.
    t.eq(Wav.BitDepth(Clip.Create("second", 8000, 1, 8000)), 1, "BitDepth of a 1 s clip")
end

function checks.stereoClipKeepsItsShape()
    local frames = {}
    for i = 1, 200 do frames[i] = ((i % 2 == 0) and 1 or -1) * (i / 400) end
    local clip = Clip.Create("stereo", 2, 22050, frames)
    t.eq(clip.samples, 100, "frames per channel")
    local bytes = Wav.FromAudioClip(clip)
    t.eq(u32(bytes, 40), 400, "stereo data size")
    t.eq(u16(bytes, 32), 4, "block align")
    local back = Wav.ToAudioClip(bytes, 0, "stereo")
    t.eq(back.channels, 2, "channels")
    t.eq(back.samples, 100, "frames")
    local got = back:GetData(200, 0)
    for i = 1, 200 do near(got[i], frames[i], "value " .. i) end
end

function checks.silentClipSetAndGetData()
    local clip = Clip.Create("rest", 4, 1, 100)
    t.eq(clip.samples, 4, "frames")
    t.eq(clip.isStreamed, false, "streamed")
    t.eq(clip:SetData({ 0.25, -0.75, 0.5 }, 1), 3, "written")
    t.eq(clip:SetData({ 1, 1, 1 }, 3), 1, "written at the end")
    local got = { 9, 9, 9, 9, 9, 9 }
    t.eq(clip:GetData(got, 0), 4, "copied")
    local want = { 0, 0.25, -0.75, 1, 9, 9 } -- entries past the clip keep their values
    for i = 1, 6 do t.eq(got[i], want[i], "value " .. i) end
    t.raises(function() clip:GetData(got, 5) end, "GetData")
    t.raises(function() Clip.Create("bad", 1, 0, {}) end, "Create")
    t.raises(function() Clip.Create("odd", 2, 8000, { 1, 2, 3 }) end, "Create")
    Engine.Object.DestroyImmediate(clip)
    t.raises(function() clip:GetData(1, 0) end, "destroyed")
end

function checks.savingUnderThePersistentFolder()
    local clip = Clip.Create("saved", 1, 16000, values)
    local bytes, path = Wav.FromAudioClip(clip, true, "recordings")
    local folder = Engine.Application.persistentDataPath .. "/recordings/"
    t.eq(path:sub(1, #folder), folder, "saved folder")
    assert(path:sub(#folder + 1):match("^%d%d%d%d%d%d%-%d%d%d%d%d%d%-%d%d%d[%-%d]*%.wav$"),
        "saved name " .. path)
    t.eq(t.readFile(path) == bytes, true, "saved bytes")

    local fromFile = Wav.ToAudioClip(path)
    t.eq(fromFile.name, "wav", "name of a clip read from a file")
    t.eq(fromFile.samples, #values, "samples read from the file")

    local _, second = Wav.FromAudioClip(clip, true, "recordings")
    assert(second ~= path, "a second save replaced the first")
    t.raises(function() Wav.FromAudioClip(clip, true, "../outside") end, "FromAudioClip")
end

function checks.badInputRaisesOrGivesNil(ctx)
    local bytes = Wav.FromAudioClip(Clip.Create("x", 1, 8000, values))
    t.raises(function() Wav.ToAudioClip(bytes:sub(1, 30), 0, "cut") end, "too short")
    t.raises(function() Wav.ToAudioClip(bytes:sub(1, 50), 0, "cut") end, "runs past the end")
    t.raises(function() Wav.ToAudioClip(setU16(bytes, 34, 12), 0, "odd") end,
        "12 bit depth is not supported.")
    t.raises(function() Wav.FromAudioClip(Clip.Create("loud", 1, 8000, { 0, 2 })) end,
        "FromAudioClip")

    -- Outside the two data folders: a warning and no clip.
    local outside = os.tmpname() -- the system's temporary folder, outside both
    local f = assert(io.open(outside, "wb"))
    f:write(bytes)
    f:close()
    local clip = Wav.ToAudioClip(outside)
    os.remove(outside)
    t.eq(clip, nil, "clip from outside the data folders")
end

return checks
