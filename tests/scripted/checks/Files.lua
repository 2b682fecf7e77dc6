-- The file helpers of UnityIOExtension and the folder listings of ApplicationUtil, as scripts
-- reach them. data/files/archive.zip stands in for the package archive ("jar:file://" paths).
local t = require("runner")
local checks = {}

local U = Native.UnityIOExtension
local A = Native.ApplicationUtil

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
    t.writeFile(path, "hello")
    t.writeFile(empty, "")
    t.eq(U.GetFileByteCount(path), 5, "GetFileByteCount")
    t.eq(U.GetFileSize(path), 5, "GetFileSize")
    t.eq(U.GetFileSize(ctx.tmp .. "/missing.bin"), 0, "size of a missing file")
    t.eq(U.GetFileMd5(path), "5d41402abc4b2a76b9719d911017c592", "GetFileMd5")
    t.eq(U.GetFileMd5(empty), "d41d8cd98f00b204e9800998ecf8427e", "GetFileMd5 of an empty file")
    t.eq(U.GetFileMd5(ctx.tmp .. "/missing.bin"), "", "GetFileMd5 of a missing file")
    t.eq(U.GetStringMd5("hello"), "5d41402abc4b2a76b9719d911017c592", "GetStringMd5")
    t.eq(U.GetFileMd5(ctx.tmp), "", "GetFileMd5 of a folder")
    t.raises(function() U.GetStringMd5(nil) end, "GetStringMd5")

    local digest, none = t.recorder(), t.recorder()
    start(U.GetFileMd5Async(path, digest.cb))
    start(U.GetFileMd5Async(empty, none.cb))
    t.eq(t.await(digest, "the async digest"), "5d41402abc4b2a76b9719d911017c592", "GetFileMd5Async")
    t.eq(t.await(none, "the async digest of nothing"), "", "GetFileMd5Async of an empty file")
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
    t.writeFile(path, "\239\187\191first\nsecond\n\nthird")
    local text, bytes, lines = t.recorder(), t.recorder(), t.recorder()
    start(U.LoadFileText(path, text.cb))
    start(U.LoadFileBytes(path, bytes.cb))
    start(U.LoadFileLines(path, lines.cb))
    t.eq(t.await(text, "the text"), "first\nsecond\n\nthird", "LoadFileText drops the mark")
    t.eq(t.await(bytes, "the bytes"), "\239\187\191first\nsecond\n\nthird", "LoadFileBytes")
    sameList(t.await(lines, "the lines"), { "first", "second" }, "LoadFileLines")

    local noText, noBytes, emptyPath = t.recorder(), t.recorder(), t.recorder()
    start(U.LoadFileText(ctx.tmp .. "/missing.txt", noText.cb))
    start(U.LoadFileBytes(ctx.tmp .. "/missing.txt", noBytes.cb))
    start(U.LoadFileText("", emptyPath.cb))
    t.eq(t.await(noText, "the missing text"), "", "LoadFileText of a missing file")
    t.eq(t.await(noBytes, "the missing bytes"), "", "LoadFileBytes of a missing file")
    t.await(emptyPath, "the empty path")
    t.eq(emptyPath.args.n, 1, "one argument")
    t.eq(emptyPath.args[1], nil, "an empty path calls back with nil")
    t.raises(function() U.LoadFileText(path, nil) end, "LoadFileText")
end

function checks.archiveEntriesLoadOnALaterFrame(ctx)
    local archive = "jar:file://" .. ctx.data .. "/files/archive.zip!/"
    local text, lines, failed = t.recorder(), t.recorder(), t.recorder()
    start(U.LoadFileText(archive .. "notes/readme.txt", text.cb))
    start(U.LoadFileLines(archive .. "notes/readme.txt", lines.cb))
    t.eq(text.calls, 0, "the archive read is not done at once")
    t.eq(t.await(text, "the archive text"), "inside the archive\nsecond line\n\nafter the gap\n",
        "an entry of the archive")
    sameList(t.await(lines, "the archive lines"), { "inside the archive", "second line" },
        "archive lines")
    -- A failed archive read: the bytes routine calls back with nil (and logs the failure).
    start(U.LoadFileBytes(archive .. "notes/none.txt", failed.cb))
    t.await(failed, "the failed archive read")
    t.eq(failed.args.n, 1, "one argument")
    t.eq(failed.args[1], nil, "a failed archive read gives nil")
end

-- Cache/AssetBundle/a.data (2048 bytes), Cache/version.txt (5 bytes), and a hidden file.
local function makeTree(root)
    t.mkdirs(root .. "/Cache/AssetBundle/deeper")
    t.writeFile(root .. "/Cache/AssetBundle/a.data", string.rep("x", 2048))
    t.writeFile(root .. "/Cache/version.txt", "12345")
    t.writeFile(root .. "/Cache/.hidden", "")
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

    t.writeFile(cache .. "/AssetBundle/deeper/kb.bin", string.rep("k", 1024))
    t.writeFile(cache .. "/AssetBundle/deeper/mb.bin", string.rep("m", 1048576))
    local full = A.ScanDirectoryAsTree(cache .. "/AssetBundle/deeper")
    assert(full:find("├── kb.bin  [1.0 KB]\n", 1, true), "1024 bytes: " .. full)
    assert(full:find("└── mb.bin  [1.0 MB]\n", 1, true), "1048576 bytes: " .. full)

    t.eq(A.ScanDirectoryAsTree(""), "Error: Path is empty", "empty path")
    t.eq(A.ScanDirectoryAsTree(ctx.tmp .. "/nowhere"),
        "Error: Directory not exists\n" .. ctx.tmp .. "/nowhere", "missing folder")
end

function checks.directoryContentsSimple(ctx)
    local root = ctx.tmp .. "/simple"
    t.mkdirs(root .. "/a")
    t.mkdirs(root .. "/C")
    t.mkdirs(root .. "/.git")
    t.writeFile(root .. "/b", "")
    t.writeFile(root .. "/A.txt", "")
    t.writeFile(root .. "/.env", "")
    sameList(A.GetDirectoryContentsSimple(root), { "a@", "C@", "A.txt", "b" }, "contents")
    sameList(A.GetDirectoryContentsSimple(root, true),
        { ".git@", "a@", "C@", ".env", "A.txt", "b" }, "contents with hidden names")
    sameList(A.GetDirectoryContentsSimple(""), {}, "empty path")
    sameList(A.GetDirectoryContentsSimple(root .. "/nowhere"), {}, "missing folder")
end

return checks
