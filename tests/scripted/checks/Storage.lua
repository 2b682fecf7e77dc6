-- The local cache layout, the build configuration, the install check, the text cipher and
-- the asynchronous text files, as scripts reach them. The check engine's resource folder holds
-- a BuildConfig with build 1203 and the DES key and IV "12345678".
local t = require("runner")
local checks = {}

local U = Native.UnityIOExtension
local C = Native.CSharpExtention

-- Assigns static fields of `class`, runs fn, and puts the old values back however fn ends.
-- fn must not yield: the checks of a module run side by side.
local function withFields(class, values, fn)
    local saved = {}
    for k, v in pairs(values) do
        saved[k] = class[k]
        class[k] = v
    end
    local ok, err = pcall(fn)
    for k, v in pairs(saved) do class[k] = v end
    if not ok then error(err, 0) end
end

function checks.cachePathsFollowTheEngineFolders(ctx)
    local persistent = Engine.Application.persistentDataPath
    local streaming = Engine.Application.streamingAssetsPath
    t.eq(U.LocalCacheDir, persistent .. "/LocalCache", "LocalCacheDir")
    t.eq(U.PackageAssetBundleDir, streaming .. "/AssetBundle", "PackageAssetBundleDir")
    t.eq(U.LocalAssetBundleDir, persistent .. "/LocalCache/AssetBundle", "LocalAssetBundleDir")
    t.eq(U.LocalPatchVersionPath, persistent .. "/LocalCache/version.txt", "LocalPatchVersionPath")
    t.eq(U.LocalInstallDir, persistent .. "/LocalCache/install", "LocalInstallDir")
    t.eq(U.LocalInstallPath, U.LocalInstallDir .. "/install_{0}.txt", "LocalInstallPath")
    t.eq(U.LocalLogDir, persistent .. "/LocalCache/log", "LocalLogDir")
    t.eq(U.BaseAssetPack, "baseAssetPack", "BaseAssetPack")
    t.eq(U.FastFollow, "fastFollow", "FastFollow")
    t.eq(U.InstallTime, "intallTime", "InstallTime")
    t.eq(U.InApp, "inApp", "InApp")
    assert(U() ~= nil, "the constructor gives an object")

    -- Paths built from another keep the folder they were built from.
    withFields(U, { LocalCacheDir = ctx.tmp .. "/moved" }, function()
        t.eq(U.LocalCacheDir, ctx.tmp .. "/moved", "assigned LocalCacheDir")
        t.eq(U.LocalLogDir, persistent .. "/LocalCache/log", "LocalLogDir after the move")
    end)
    t.eq(U.LocalCacheDir, persistent .. "/LocalCache", "LocalCacheDir put back")
    t.raises(function() U.LocalCacheDir = {} end, "LocalCacheDir")
end

function checks.buildConfigComesFromTheResource()
    local config = U.GetResourceBuildConfigObject()
    assert(type(config) == "table", "the configuration is a table")
    t.eq(config.svnVersion, 1203, "svnVersion")
    t.eq(config.isAAB, false, "isAAB")
    t.eq(config.assetPack.inApp[1], "ui/", "assetPack.inApp[1]")
    t.eq(config.assetPack.intallTime.packA[2], "fx/", "packA's second prefix")
    t.eq(U.UsePADLoadAsset(), false, "UsePADLoadAsset")
    assert(U.LoadResourceText("BuildConfig"):find('"svnVersion"', 1, true), "resource text")
    t.eq(U.LoadResourceText("NoSuchResource"), "", "a missing resource")

    -- Install-time packs come first; the misspelt key is the one read.
    for _, case in ipairs({
        { "ui/main.data", "packA" },
        { "fx/burst.data", "packA" },
        { "map/a.data", "packB" },
        { "sound/a.data", "baseAssetPack" },
    }) do
        t.eq(U.GetAssetPackName(case[1]), case[2], "GetAssetPackName " .. case[1])
    end
    for _, case in ipairs({
        { "main.data", false }, -- no folder part
        { "ui/a.data", false }, -- in-app prefix
        { "fx/a.data", true },
    }) do
        t.eq(U.isInGoogleAssetPacker(case[1]), case[2], "isInGoogleAssetPacker " .. case[1])
    end
end

function checks.installCheckClearsTheCacheOfAnOlderBuild(ctx)
    local root = ctx.tmp .. "/install-check"
    local bundles, install = root .. "/AssetBundle", root .. "/install"
    t.mkdirs(bundles)
    t.mkdirs(install)
    t.writeFile(bundles .. "/old.data", "old bundle")
    t.writeFile(install .. "/install_1202.txt", "earlier build")
    withFields(U, {
        LocalAssetBundleDir = bundles,
        LocalInstallDir = install,
        LocalInstallPath = install .. "/install_{0}.txt",
        LocalPatchVersionPath = root .. "/version.txt",
        bIsFirstLaunch = false,
    }, function()
        U.WriteAssetVersion(42)
        U.CompareAssetVersion()
        t.eq(U.bIsFirstLaunch, true, "bIsFirstLaunch after a new build")
        assert(t.exists(install .. "/install_1203.txt"), "the marker of build 1203")
        assert(not t.exists(install .. "/install_1202.txt"), "the older marker is gone")
        assert(not t.exists(bundles), "the local bundles are gone")
        t.eq(t.readFile(root .. "/version.txt"), "42", "the patch version survives")

        -- The same build again changes nothing.
        U.bIsFirstLaunch = false
        U.CompareAssetVersion()
        t.eq(U.bIsFirstLaunch, false, "bIsFirstLaunch on the second start")
        assert(t.exists(install .. "/install_1203.txt"), "the marker stays")
    end)
    t.raises(function() U.WriteAssetVersion("many") end, "WriteAssetVersion")
end

function checks.digestsAndConversions()
    t.eq(C.MD5EncryptString("hello"), "5d41402abc4b2a76b9719d911017c592", "MD5 of hello")
    t.eq(C.MD5EncryptString(""), "d41d8cd98f00b204e9800998ecf8427e", "MD5 of nothing")
    t.eq(C.LongToInt(2 ^ 32 + 5), 5, "LongToInt(2^32 + 5)")
    t.eq(C.LongToInt(2 ^ 31), -2 ^ 31, "LongToInt(2^31)")
    local bytes, count = C.GetBytes("h\195\169llo")
    t.eq(bytes, "h\195\169llo", "GetBytes bytes")
    t.eq(count, 6, "GetBytes count")
    local now = C.GetLocalTime()
    assert(math.abs(now - os.time() * 1000) < 5000, "GetLocalTime is epoch milliseconds")
    C.GcCollet()
end

function checks.getStreamBytesReadsAnOpenFile(ctx)
    local path = ctx.tmp .. "/stream.bin"
    t.writeFile(path, "abc\0def")
    local f = assert(io.open(path, "rb"))
    f:read(2) -- the read starts over from the beginning
    local bytes, count = C.GetStreamBytes(f)
    f:close()
    t.eq(bytes, "abc\0def", "GetStreamBytes bytes")
    t.eq(count, 7, "GetStreamBytes count")
    t.raises(function() C.GetStreamBytes(f) end, "closed")
    t.raises(function() C.GetStreamBytes("not a file") end, "GetStreamBytes")
end

function checks.cipherUsesTheConfiguredKey()
    -- Read before any cipher call, the settings show the configuration's defaults.
    t.eq(C._KEY, "12345678", "_KEY")
    t.eq(C._IV, "12345678", "_IV")
    t.eq(C.DesEncryptText("hello"), "sxqYZRqwq+Q=", "hello enciphered")
    t.eq(C.DesDecrypt("sxqYZRqwq+Q="), "hello", "deciphered")
    t.eq(C.DesDecrypt(" sxqYZR\nqwq+Q= "), "hello", "white space is skipped")
    t.eq(C.DesDecrypt("not*base64"), nil, "not Base64")
    local empty = C.DesEncryptText("")
    t.eq(#empty, 12, "one block for the empty text")
    t.eq(C.DesDecrypt(empty), "", "the empty text back")
    local text = "caf\195\169 \226\156\147 " .. string.rep("x", 40)
    t.eq(C.DesDecrypt(C.DesEncryptText(text)), text, "round trip of UTF-8 text")

    local key, iv = C._KEY, C._IV
    local ok, err = pcall(function()
        C.SetDesEncryKV("abcdefgh", "hgfedcba")
        t.eq(C._KEY, "abcdefgh", "_KEY after SetDesEncryKV")
        t.eq(C._IV, "hgfedcba", "_IV after SetDesEncryKV")
        local other = C.DesEncryptText("hello")
        assert(other ~= "sxqYZRqwq+Q=", "another pair gives another text")
        t.eq(C.DesDecrypt(other), "hello", "round trip under the new pair")
        t.raises(function() C.DesDecrypt("sxqYZRqwq+Q=") end, "padding")
    end)
    C._KEY, C._IV = key, iv
    if not ok then error(err, 0) end

    -- Byte strings: a weak key and a short IV are refused with the reason.
    C._KEY = "\1\1\1\1\1\1\1\1"
    local weak = t.raises(function() C.DesEncryptText("x") end, "DesEncryptText")
    C._KEY = key
    assert(tostring(weak):find("weak", 1, true), "weak key error: " .. tostring(weak))
    C._IV = "short"
    local short = pcall(C.DesEncryptText, "x")
    C._IV = iv
    assert(not short, "a short IV is refused")
    -- A longer key is refused, not cut to its first 8 bytes; an empty one set here too.
    for _, bad in ipairs({ key .. "9", "", "1234567" }) do
        C._KEY = bad
        local ok, err = pcall(C.DesEncryptText, "x")
        C._KEY = key
        assert(not ok and tostring(err):find("exactly 8 bytes", 1, true),
            "key of " .. #bad .. " bytes: " .. tostring(err))
    end
    C._IV = iv .. "-more" -- only the first 8 bytes of a longer IV count
    local long = C.DesEncryptText("hello")
    C._IV = iv
    t.eq(long, "sxqYZRqwq+Q=", "a longer IV")
    t.eq(C.DesEncryptText("hello"), "sxqYZRqwq+Q=", "the settings are back")
end

function checks.encryptedFileRoundTrip(ctx)
    local path = ctx.tmp .. "/secret.txt"
    local text = "line one\nline \226\156\147"
    C.DesEncryptToFile(text, path)
    t.eq(t.readFile(path), C.DesEncryptText(text), "the file holds the Base64 text alone")
    t.eq(C.DesDecryptFile(path), text, "DesDecryptFile")
    t.writeFile(path, "  " .. t.readFile(path):sub(1, 8) .. "\n" .. t.readFile(path):sub(9) .. "\n")
    t.eq(C.DesDecryptFile(path), text, "line breaks and spaces added")
    t.eq(C.DesDecryptFile(ctx.tmp .. "/missing.txt"), "", "a missing file")
    t.raises(function() C.DesEncryptToFile("x", ctx.tmp .. "/no/such/folder/f.txt") end,
        "cannot write")
end

function checks.asyncFilesCallBack(ctx)
    -- Multi-byte characters across the 1024-byte chunks of the read.
    local text = string.rep("\226\156\147\195\169", 400)
    local path = ctx.tmp .. "/async.txt"
    local wrote = t.recorder()
    C.WriteTextToFileAsync(text, path, wrote.cb)
    t.await(wrote, "the write callback")
    t.eq(wrote.args.n, 0, "the write callback has no arguments")
    t.eq(t.readFile(path), text, "written text")

    local read = t.recorder()
    C.ReadTextFromFileAsync(path, read.cb)
    t.eq(t.await(read, "the read callback"), text, "read text")

    local missing = t.recorder()
    C.ReadTextFromFileAsync(ctx.tmp .. "/missing.txt", missing.cb)
    t.eq(missing.calls, 1, "a missing file calls back before returning")
    t.eq(missing.args[1], "", "a missing file reads as nothing")

    local secret = ctx.tmp .. "/async-secret.txt"
    local enc = t.recorder()
    C.DesEncryptToFileAsync("async secret", secret, enc.cb)
    t.await(enc, "the encrypted write")
    t.eq(t.readFile(secret), C.DesEncryptText("async secret"), "encrypted file")
    local dec = t.recorder()
    C.DesDecryptFileAsync(secret, dec.cb)
    t.eq(t.await(dec, "the encrypted read"), "async secret", "deciphered file")

    t.writeFile(secret, "not*base64")
    local bad = t.recorder()
    C.DesDecryptFileAsync(secret, bad.cb)
    t.await(bad, "the read of a text that is not Base64")
    t.eq(bad.args.n, 1, "one argument")
    t.eq(bad.args[1], nil, "not Base64 calls back with nil")

    -- Callbacks may be left out.
    C.WriteTextToFileAsync("no callback", ctx.tmp .. "/quiet.txt")
    t.waitUntil(function() return t.exists(ctx.tmp .. "/quiet.txt") end, 600, "the quiet write")
end

return checks
