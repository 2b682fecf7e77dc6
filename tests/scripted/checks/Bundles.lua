-- Bundle loading, the loaded-bundle table, the script-bundle name rule and the script bundles
-- of the bundle manager, as scripts reach them, with the engine's bundles and assets under
-- them. The bundles in data/bundles/package were packed by `tessary pack bundle` (sources in
-- data/bundles/src): each file has the 4-byte head in front of the bundle data.
local t = require("runner")
local checks = {}

local U = Native.UnityIOExtension
local SAMPLE = "checks/sample.data"

local function loadedNamed(name)
    for _, b in ipairs(Engine.AssetBundle.GetAllLoadedAssetBundles()) do
        if b.name == name then return b end
    end
    return nil
end

-- The checks share bundle names, the bundle folders and the tables: one at a time holds them.
-- The package folder is the shipped one; the local folder is missing unless `localDir` names
-- one. Everything is put back however fn ends.
local busy = false
local function withBundles(ctx, localDir, fn)
    t.waitUntil(function() return not busy end, 3000, "the bundle folders")
    busy = true
    local saved = { U.PackageAssetBundleDir, U.LocalAssetBundleDir, U.ReloadAssetBundlesInterval }
    U.PackageAssetBundleDir = ctx.data .. "/bundles/package"
    U.LocalAssetBundleDir = localDir or (ctx.tmp .. "/no-local-bundles")
    local ok, err = pcall(fn)
    U.PackageAssetBundleDir, U.LocalAssetBundleDir, U.ReloadAssetBundlesInterval =
        saved[1], saved[2], saved[3]
    local left = loadedNamed(SAMPLE)
    if left then left:Unload(true) end
    busy = false
    if not ok then error(err, 0) end
end

-- Routines of the framework run on a component of the check's own.
local host
local function start(routine)
    if not Engine.Object.IsAlive(host) then
        host = Engine.GameObject("Bundle checks").transform
    end
    return host:StartCoroutine(routine)
end

function checks.luaBundleNameRule()
    for _, case in ipairs({
        { "lj64", "Assets/LuaJit/64/modules/battle/x.lua.bytes", "lj64_8.data" },
        { "lj64", "Assets/LuaJit/64/Main.lua.bytes", "lj64_core.data" },
        { "lj32", "Assets/LuaJit/32/Modules/Common/UI.lua.bytes", "lj32_9.data" },
        { "lj64", "modules/first.lua", "lj64_core.data" },  -- at the start
        { "lj64", "a/modules/0.lua", "lj64_8.data" },       -- "0" is 48
        { "lj64", "a/MODULES/d.lua", "lj64_0.data" },       -- lower-cased first
    }) do
        t.eq(U.GetLuaBundleName(case[1], case[2]), case[3], "GetLuaBundleName " .. case[2])
    end
    t.raises(function() U.GetLuaBundleName("lj64", "a/modules/") end, "GetLuaBundleName")
    t.eq(U.GetAssetLocationPath("ui/main.data"), "ui/main.data", "GetAssetLocationPath")
end

function checks.loadAssetBundleSkipsTheHead(ctx)
    withBundles(ctx, nil, function()
        local b = U.LoadAssetBundle(SAMPLE)
        assert(b ~= nil, "the package copy loads")
        t.eq(b.name, SAMPLE, "bundle name")
        t.eq(#b:GetAllAssetNames(), 3, "asset count")
        assert(b:Contains("hello.txt"), "Contains")
        assert(loadedNamed(SAMPLE) == b, "the engine lists it")

        local text = b:LoadAsset("HELLO.TXT", Engine.TextAsset)
        t.eq(text.text, "hello bundle\n", "text asset, found by its lower-cased name")
        t.eq(text.bytes, "hello bundle\n", "text asset bytes")
        local tex = b:LoadAsset("dot.png", "Texture2D")
        t.eq(tex.width, 2, "texture width")
        t.eq(tex.height, 1, "texture height")
        t.eq(b:LoadAsset("dot.png", Engine.AssetType.TextAsset), nil, "a texture asked as text")
        t.eq(b:LoadAsset("missing.txt"), nil, "a missing asset")
        t.raises(function() b:LoadAsset("dot.png", "Sound") end, "not an asset type")

        local template = b:LoadAsset("panel.template.json", Engine.SceneObjectTemplate)
        local go = template:Instantiate()
        t.eq(go.name, "Panel", "instantiated root")
        t.eq(go.transform:GetChild(0).gameObject.name, "Label", "instantiated child")
        Engine.Object.Destroy(go)

        b:Unload(true)
        t.eq(b:isDestroyed(), true, "an unloaded bundle is destroyed")
        t.eq(Engine.Object.IsAlive(text), false, "unloading with objects destroys them")
        t.eq(U.LoadAssetBundle("checks/none.data"), nil, "a bundle in neither folder")

        -- The engine is told where the bundle data starts.
        local path = ctx.data .. "/bundles/package/" .. SAMPLE
        t.eq(Engine.AssetBundle.LoadFromFile(path, 0, 0), nil, "read from byte 0")
        local direct = Engine.AssetBundle.LoadFromFile(path, 0, 4)
        assert(direct ~= nil, "read from byte 4")
        direct:Unload(true)
    end)
end

function checks.localCopyWinsOverThePackage(ctx)
    withBundles(ctx, ctx.data .. "/bundles/local", function()
        local b = U.LoadAssetBundle(SAMPLE)
        t.eq(b:LoadAsset("hello.txt").text, "hello local copy\n", "the local copy")
        b:Unload(true)
        U.LocalAssetBundleDir = ctx.tmp .. "/emptied-local"
        b = U.LoadAssetBundle(SAMPLE)
        t.eq(b:LoadAsset("hello.txt").text, "hello bundle\n", "the package copy once it is gone")
        b:Unload(true)
    end)
end

function checks.loadedBundleTableRescansByInterval(ctx)
    withBundles(ctx, nil, function()
        local path = ctx.data .. "/bundles/package/" .. SAMPLE
        U.Clear()
        local held = Engine.AssetBundle.LoadFromFile(path, 0, 4)
        t.eq(U.GetAssetBundleFromCache(SAMPLE, false), nil, "only a rescan fills the table")
        t.eq(U.TryGetAssetBundleFromCache(SAMPLE), held, "the first rescan after Clear")
        -- The engine holds that name already: the load falls back to the table.
        t.eq(U.LoadAssetBundle(SAMPLE), held, "LoadAssetBundle of a held name")

        held:Unload(true)
        t.eq(U.GetAssetBundleFromCache(SAMPLE, false), nil, "the dead entry goes")
        local again = Engine.AssetBundle.LoadFromFile(path, 0, 4)
        t.eq(U.ReloadAssetBundlesInterval, 3, "ReloadAssetBundlesInterval")
        t.eq(U.TryGetAssetBundleFromCache(SAMPLE), nil, "no rescan within the interval")
        U.ReloadAssetBundlesInterval = 0
        coroutine.yield()
        t.eq(U.TryGetAssetBundleFromCache(SAMPLE), again, "a rescan with interval 0")
        again:Unload(true)
        U.Clear()
    end)
end

function checks.asyncBundleLoadsCallBack(ctx)
    withBundles(ctx, nil, function()
        local first, second = t.recorder(), t.recorder()
        start(U.LoadAssetBundleAsync(SAMPLE, first.cb))
        start(U.LoadAssetBundleAsync(SAMPLE, second.cb))
        local b = t.await(first, "the first load")
        assert(b ~= nil and b.name == SAMPLE, "the first load gives the bundle")
        t.await(second, "the second load")
        t.eq(second.args[1], nil, "a second load of a pending name gets nil")
        t.eq(first.calls, 1, "one call")

        -- Assets of the loaded bundle.
        local text = t.recorder()
        start(U.LoadAssetAsync(b, "hello.txt", Engine.TextAsset, text.cb))
        t.eq(t.await(text, "the text asset").text, "hello bundle\n", "LoadAssetAsync text")
        local wrong = t.recorder()
        start(U.LoadAssetAsync(b, "dot.png", wrong.cb))
        t.eq(t.await(wrong, "the texture as a scene object"), nil, "a texture is no scene object")
        local panel = t.recorder()
        start(U.LoadAssetAsync(b, "panel.template.json", panel.cb))
        t.eq(t.await(panel, "the template"):Instantiate().name, "Panel", "scene-object form")
        t.raises(function() U.LoadAssetAsync(nil, "hello.txt", text.cb) end, "null")
        b:Unload(true)

        local missing = t.recorder()
        start(U.LoadAssetBundleAsync("checks/none.data", missing.cb))
        t.await(missing, "the missing bundle")
        t.eq(missing.args[1], nil, "a missing bundle calls back with nil")
        t.raises(function() U.LoadAssetBundleAsync(SAMPLE, nil) end, "callback is required")

        -- Cancelled before the engine is done: nil, once, and nothing stays loaded.
        local cancelled = t.recorder()
        start(U.LoadAssetBundleAsync(SAMPLE, cancelled.cb))
        U.CancelAssetBundleLoadAsync(SAMPLE)
        t.await(cancelled, "the cancelled load")
        t.eq(cancelled.args[1], nil, "a cancelled load calls back with nil")
        coroutine.yield()
        t.eq(cancelled.calls, 1, "one call")
        t.eq(loadedNamed(SAMPLE), nil, "the cancelled bundle was unloaded")
    end)
end

function checks.foldersAndNulNamesFailInBothLoads(ctx)
    withBundles(ctx, nil, function()
        -- "" and "checks" name folders; the NUL would cut the name to the sample's.
        for _, name in ipairs({ "", "checks", SAMPLE .. "\0x" }) do
            t.eq(U.LoadAssetBundle(name), nil, "LoadAssetBundle of a folder or NUL name")
            local box = t.recorder()
            start(U.LoadAssetBundleAsync(name, box.cb))
            t.eq(t.await(box, "the load of " .. name), nil, "the callback's bundle")
            coroutine.yield()
            t.eq(box.calls, 1, "one call")
        end
        t.eq(loadedNamed(SAMPLE), nil, "nothing was loaded")
    end)
end

function checks.asyncItemLoadsAndCancels(ctx)
    withBundles(ctx, nil, function()
        local box = t.recorder()
        local item = Native.AssetBundleAsyncItem(SAMPLE, box.cb)
        t.eq(item.assetBundleName, SAMPLE, "assetBundleName")
        local routine = item:Load()
        start(routine)
        t.raises(function() start(routine) end, "handed over")
        local b = t.await(box, "the item's load")
        t.eq(b.name, SAMPLE, "the item's bundle")
        b:Unload(true)

        local later = t.recorder()
        local other = Native.AssetBundleAsyncItem(SAMPLE, later.cb)
        start(other:Load())
        other:Cancel()
        t.eq(t.await(later, "the cancelled item"), nil, "a cancelled item calls back with nil")
        t.raises(function() Native.AssetBundleAsyncItem(SAMPLE, nil) end, "callback is required")

        -- The engine's own request, waited on by the script routine.
        local request = Engine.AssetBundle.LoadFromFileAsync(
            ctx.data .. "/bundles/package/" .. SAMPLE, 0, 4)
        coroutine.yield(request)
        t.eq(request.isDone, true, "the request is done")
        t.eq(request.assetBundle.name, SAMPLE, "the request's bundle")
        request.assetBundle:Unload(true)
    end)
end

function checks.managerServesScriptBytes(ctx)
    withBundles(ctx, nil, function()
        local m = Native.AssetBundleManager.Instance
        assert(m ~= nil, "the manager")
        t.eq(Native.AssetBundleManager.Instance, m, "one instance")
        t.eq(m.editorMode, false, "editorMode after creation")
        local was32 = m.is32CPU
        local ok, err = pcall(function()
            -- The shipped script bundles are the 32-bit ones.
            m.is32CPU = true
            t.eq(m:LoadLuaScriptBytes("Assets/LuaJit/32/Main.lua.bytes"), "return 'main chunk'\n",
                "a core script")
            t.eq(m:LoadLuaScriptBytes("Assets/LuaJit/32/Modules/Common/UI.lua.bytes"),
                "return 'ui module'\n", "a module script")
            t.eq(m:LoadLuaScriptBytes("Assets/LuaJit/32/Nothing.lua.bytes"), nil,
                "a script its bundle lacks")
            local battle = "Assets/LuaJit/32/Modules/Battle/x.lua.bytes"
            t.raises(function() m:LoadLuaScriptBytes(battle) end, "lj32_8.data")
            assert(loadedNamed("lj32_core.data"), "the manager keeps its bundles")

            m.editorMode = true
            local file = ctx.data .. "/bundles/src/lj32_core/assets/luajit/32/main.lua.bytes"
            t.eq(m:LoadLuaScriptBytes(file), "return 'main chunk'\n", "editor mode reads the file")
            t.eq(m:LoadLuaScriptBytes(ctx.tmp .. "/none.lua"), nil, "editor mode, no file")
        end)
        m.editorMode = false
        m.is32CPU = was32
        if not ok then error(err, 0) end
    end)
end

function checks.managerHooksCallTheScripts(ctx)
    withBundles(ctx, nil, function()
        local m = Native.AssetBundleManager.Instance
        local saved = { m.loadAssetCallback, m.unloadAssetCallback, m.unloadAssetByPathCallback }
        local was32 = m.is32CPU
        local ok, err = pcall(function()
            local made = Engine.GameObject("Hooked asset")
            local seen = {}
            m.loadAssetCallback = function(path, assetType, owner)
                seen.load = { path, assetType, owner }
                return made
            end
            m.unloadAssetCallback = function(obj) seen.unload = obj end
            m.unloadAssetByPathCallback = function(path) seen.unloadPath = path end

            local owner = Engine.GameObject("Owner")
            t.eq(m:LoadAsset("ui/panel.prefab", Engine.TextAsset, owner), made, "LoadAsset result")
            t.eq(seen.load[1], "ui/panel.prefab", "hook path")
            t.eq(seen.load[2], Engine.AssetType.TextAsset, "hook asset type")
            t.eq(seen.load[3], owner, "hook owner")
            m:UnloadAsset(made)
            t.eq(seen.unload, made, "UnloadAsset hook")
            m:UnloadAssetByPath("ui/panel.prefab")
            t.eq(seen.unloadPath, "ui/panel.prefab", "UnloadAssetByPath hook")

            -- Dispose drops the hooks and unloads the script bundles; the next request loads
            -- them again.
            m.is32CPU = true
            assert(m:LoadLuaScriptBytes("Assets/LuaJit/32/Main.lua.bytes"), "a script bundle")
            m:Dispose()
            t.eq(loadedNamed("lj32_core.data"), nil, "Dispose unloads the script bundles")
            t.eq(m.loadAssetCallback, nil, "the hook is gone")
            t.eq(m:LoadAsset("ui/panel.prefab", "GameObject", nil), nil, "LoadAsset without a hook")
            m:UnloadAsset(made)
            assert(m:LoadLuaScriptBytes("Assets/LuaJit/32/Main.lua.bytes"), "loaded again")
            Engine.Object.Destroy(made)
            Engine.Object.Destroy(owner)
        end)
        m.loadAssetCallback, m.unloadAssetCallback, m.unloadAssetByPathCallback =
            saved[1], saved[2], saved[3]
        m.is32CPU = was32
        if not ok then error(err, 0) end
    end)
end

return checks
