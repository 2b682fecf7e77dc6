-- The file helpers of UnityIOExtension and the folder listings of ApplicationUtil, as scripts
-- reach them. data/files/archive.zip stands in for the package archive ("jar:file://" paths).
local t = require("runner")
local checks = {}

local U = Native.UnityIOExtension
local A = Native.ApplicationUtil

local function writeAll(path, bytes)
    local f = assert(io.open(path, "wb"))
    f:write(bytes)
    f:close()
end

local function exists(path)
    return os.rename(path, path) ~= nil
end

local function mkdirs(path)
    os.execute("mkdir -p '" .. path .. "'")
    assert(exists(path), "could not make " .. path)
end

local function recorder()
    local box = { calls = 0 }
    box.cb = function(...)
        box.calls = box.calls + 1
        box.args = { n = select("#", ...), ... }
    end
    return box
end

local function await(box, what)
    t.waitUntil(function() return box.calls > 0 end, 600, what)
    return box.args[1]
end

local host
local function start(routine)
    if not Engine.Object.IsAlive(host) then
        host = Engine.GameObject("File checks").transform
    end
    return host:StartCoroutine(routine)
end

local function sameList(actual, expected, what)
    t.eq(#actual, #expected, what .. " count")
    for i = 1, #expected do t.eq(actual[i], expected[i], what .. " [" .. i .. "]") end
end

function checks.sizesAndDigests(ctx)
    local path, empty = ctx.tmp .. "/sized.bin", ctx.tmp .. "/empty.bin"
    writeAll(path, "hello")
    writeAll(empty, "")
    t.eq(U.GetFileByteCount(path), 5, "GetFileByteCount")
    t.eq(U.GetFileSize(path), 5, "GetFileSize")
    t.eq(U.GetFileSize(ctx.tmp .. "/missing.bin"), 0, "size of a missing file")
    t.eq(U.GetFileMd5(path), "5d41402abc4b2a76b9719d911017c592", "GetFileMd5")
    t.eq(U.GetFileMd5(empty), "d41d8cd98f00b204e9800998ecf8427e", "GetFileMd5 of an empty file")
    t.eq(U.GetFileMd5(ctx.tmp .. "/missing.bin"), "", "GetFileMd5 of a missing file")
    t.eq(U.GetStringMd5("hello"), "5d41402abc4b2a76b9719d911017c592", "GetStringMd5")
    t.eq(U.GetFileMd5(ctx.tmp), "", "GetFileMd5 of a folder")
    t.raises(function() U.GetStringMd5(nil) end, "GetStringMd5")

    local digest, none = recorder(), recorder()
    start(U.GetFileMd5Async(path, digest.cb))
    start(U.GetFileMd5Async(empty, none.cb))
    t.eq(await(digest, "the async digest"), "5d41402abc4b2a76b9719d911017c592", "GetFileMd5Async")
    t.eq(await(none, "the async digest of nothing"), "", "GetFileMd5Async of an empty file")
end

function checks.readLinesStopsAtTheFirstEmptyLine()
    for _, case in ipairs({
        { "a\nb\n\nc", { "a", "b" } },
        { "a\r\nb\rc", { "a", "b", "c" } },
        { "", {} },
        { "\nlater", {} },
        { "only", { "only" } },
    }) do
        sameList(U.ReadLines(case[1]), case[2], string.format("ReadLines %q", case[1]))
    end
    t.raises(function() U.ReadLines(nil) end, "ReadLines")
end

function checks.loadRoutinesCallBack(ctx)
    local path = ctx.tmp .. "/loaded.txt"
    writeAll(path, "\239\187\191first\nsecond\n\nthird")
    local text, bytes, lines = recorder(), recorder(), recorder()
    start(U.LoadFileText(path, text.cb))
    start(U.LoadFileBytes(path, bytes.cb))
    start(U.LoadFileLines(path, lines.cb))
    t.eq(await(text, "the text"), "first\nsecond\n\nthird", "LoadFileText drops the mark")
    t.eq(await(bytes, "the bytes"), "\239\187\191first\nsecond\n\nthird", "LoadFileBytes")
    sameList(await(lines, "the lines"), { "first", "second" }, "LoadFileLines")

    local noText, noBytes, emptyPath = recorder(), recorder(), recorder()
    start(U.LoadFileText(ctx.tmp .. "/missing.txt", noText.cb))
    start(U.LoadFileBytes(ctx.tmp .. "/missing.txt", noBytes.cb))
    start(U.LoadFileText("", emptyPath.cb))
    t.eq(await(noText, "the missing text"), "", "LoadFileText of a missing file")
    t.eq(await(noBytes, "the missing bytes"), "", "LoadFileBytes of a missing file")
    await(emptyPath, "the empty path")
    t.eq(emptyPath.args.n, 1, "one argument")
    t.eq(emptyPath.args[1], nil, "an empty path calls back with nil")
    t.raises(function() U.LoadFileText(path, nil) end, "LoadFileText")
end

function checks.archiveEntriesLoadOnALaterFrame(ctx)
    local archive = "jar:file://" .. ctx.data .. "/files/archive.zip!/"
    local text, lines, failed = recorder(), recorder(), recorder()
    start(U.LoadFileText(archive .. "notes/readme.txt", text.cb))
    start(U.LoadFileLines(archive .. "notes/readme.txt", lines.cb))
    t.eq(text.calls, 0, "the archive read is not done at once")
    t.eq(await(text, "the archive text"), "inside the archive\nsecond line\n\nafter the gap\n",
        "an entry of the archive")
    sameList(await(lines, "the archive lines"), { "inside the archive", "second line" },
        "archive lines")
    -- A failed archive read: the bytes routine calls back with nil (and logs the failure).
    start(U.LoadFileBytes(archive .. "notes/none.txt", failed.cb))
    await(failed, "the failed archive read")
    t.eq(failed.args.n, 1, "one argument")
    t.eq(failed.args[1], nil, "a failed archive read gives nil")
end

-- Cache/AssetBundle/a.data (2048 bytes), Cache/version.txt (5 bytes), and a hidden file.
local function makeTree(root)
    mkdirs(root .. "/Cache/AssetBundle/deeper")
    writeAll(root .. "/Cache/AssetBundle/a.data", string.rep("x", 2048))
    writeAll(root .. "/Cache/version.txt", "12345")
    writeAll(root .. "/Cache/.hidden", "")
    return root .. "/Cache"
end

function checks.directoryTreeText(ctx)
    local cache = makeTree(ctx.tmp .. "/tree")
    t.eq(A.ScanDirectoryAsTree(cache),
        "Cache\n" ..
        "└──\n" ..
        "    ├── AssetBundle\n" ..
        "    │   ├── deeper\n" ..
        "    │   └── a.data  [2.0 KB]\n" ..
        "    └── version.txt  [5 B]\n",
        "the tree with the defaults")
    t.eq(A.ScanDirectoryAsTree(cache, 1, false, true),
        "Cache\n" ..
        "└──\n" ..
        "    ├── AssetBundle\n" ..
        "    ├── .hidden\n" ..
        "    └── version.txt\n",
        "one level, no sizes, hidden shown")

    writeAll(cache .. "/AssetBundle/deeper/kb.bin", string.rep("k", 1024))
    writeAll(cache .. "/AssetBundle/deeper/mb.bin", string.rep("m", 1048576))
    local full = A.ScanDirectoryAsTree(cache .. "/AssetBundle/deeper")
    assert(full:find("├── kb.bin  [1.0 KB]\n", 1, true), "1024 bytes: " .. full)
    assert(full:find("└── mb.bin  [1.0 MB]\n", 1, true), "1048576 bytes: " .. full)

    t.eq(A.ScanDirectoryAsTree(""), "Error: Path is empty", "empty path")
    t.eq(A.ScanDirectoryAsTree(ctx.tmp .. "/nowhere"),
        "Error: Directory not exists\n" .. ctx.tmp .. "/nowhere", "missing folder")
end

function checks.directoryContentsSimple(ctx)
    local root = ctx.tmp .. "/simple"
    mkdirs(root .. "/a")
    mkdirs(root .. "/C")
    mkdirs(root .. "/.git")
    writeAll(root .. "/b", "")
    writeAll(root .. "/A.txt", "")
    writeAll(root .. "/.env", "")
    sameList(A.GetDirectoryContentsSimple(root), { "a@", "C@", "A.txt", "b" }, "contents")
    sameList(A.GetDirectoryContentsSimple(root, true),
        { ".git@", "a@", "C@", ".env", "A.txt", "b" }, "contents with hidden names")
    sameList(A.GetDirectoryContentsSimple(""), {}, "empty path")
    sameList(A.GetDirectoryContentsSimple(root .. "/nowhere"), {}, "missing folder")
end

return checks
