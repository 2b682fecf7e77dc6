-- Downloads and the engine's web request, as scripts reach them. The checks that need a server
-- use ctx.http ({ url = base URL, body = the bytes it serves }) and pass without it.
local t = require("runner")
local checks = {}

local WR = Engine.WebRequest

-- A completion callback that records its one call, and a progress callback that records all.
local function recorder()
    local r = { calls = 0, progress = {} }
    r.done = function(ok, err)
        r.calls = r.calls + 1
        r.ok, r.err = ok, err
    end
    r.onProgress = function(bytes, fraction)
        r.progress[#r.progress + 1] = { bytes, fraction }
    end
    return r
end

local function await(r, what)
    t.waitUntil(function() return r.calls > 0 end, 3000, what)
    for _ = 1, 3 do coroutine.yield() end
    t.eq(r.calls, 1, what .. ": completion calls")
    return r.ok, r.err
end

-- StopAllDownloading stops every routine on the manager, so the other checks start theirs
-- there only after it ran.
local stopChecked = false
local function afterStop()
    t.waitUntil(function() return stopChecked end, 3000, "the stop check")
end

function checks.stopAllDownloadingStopsRoutinesAndClosesFiles(ctx)
    local dm = Native.DownloadManager.Instance
    local path = ctx.tmp .. "/stopped.bin"
    local r = recorder()
    -- Nothing listens on port 1, but the refusal is seen at a later frame's poll: until then
    -- the routine is running and its file is registered.
    dm:StartCoroutine(dm:DownloadWithBreakPoint("http://127.0.0.1:1/x", path, 100, r.done,
        r.onProgress))
    local file = dm.downloadingFileStream[path]
    assert(file ~= nil, "the resumable file is not registered")
    t.eq(#dm.downloadingFileStream, 1, "one registered file")
    -- A read-only copy: a write would be lost, so it raises.
    t.raises(function() dm.downloadingFileStream[path] = nil end, "read-only copy")
    t.eq(file.isOpen, true, "file open while downloading")
    dm:StopAllDownloading()
    stopChecked = true
    t.eq(file.isOpen, false, "file open after StopAllDownloading")
    t.eq(#dm.downloadingFileStream, 0, "registry after StopAllDownloading")
    for _ = 1, 30 do coroutine.yield() end
    t.eq(r.calls, 0, "a stopped routine reported")
end

function checks.refusedPortAndForeignSchemeFailThroughTheCallback(ctx)
    afterStop()
    local dm = Native.DownloadManager.Instance
    local cases = {
        { "resumable", function(r, path)
            return dm:DownloadWithBreakPoint("http://127.0.0.1:1/x", path, 10, r.done, r.onProgress)
        end },
        { "plain", function(r, path)
            return dm:DownloadFile("http://127.0.0.1:1/x", path, 10, nil, r.done, r.onProgress)
        end },
        { "simple", function(r, path)
            return dm:SimpleDownload("http://127.0.0.1:1/x", path, r.done)
        end },
        { "scheme", function(r, path)
            return dm:DownloadWithBreakPoint("ftp://127.0.0.1/x", path, 10, r.done, r.onProgress)
        end },
    }
    local runs = {}
    for i, c in ipairs(cases) do
        runs[i] = recorder()
        dm:StartCoroutine(c[2](runs[i], ctx.tmp .. "/refused-" .. c[1] .. ".bin"))
    end
    for i, c in ipairs(cases) do
        local ok, err = await(runs[i], c[1])
        t.eq(ok, false, c[1] .. " success")
        assert(type(err) == "string" and #err > 0, c[1] .. ": no error text")
        t.eq(#runs[i].progress, 0, c[1] .. " progress calls")
    end
    t.eq(t.readFile(ctx.tmp .. "/refused-simple.bin"), nil, "a failed simple download wrote a file")
end

function checks.webRequestFailuresAndHeaderErrors()
    local refused = WR.Get("http://127.0.0.1:1/x")
    coroutine.yield(refused:SendWebRequest())
    t.eq(refused.isDone, true, "isDone")
    t.eq(refused.result, WR.Result.ConnectionError, "refused result")
    t.eq(refused.responseCode, 0, "refused status")
    assert(#refused.error > 0, "no error text for a refused connection")

    local foreign = WR.Get("gopher://127.0.0.1/x")
    coroutine.yield(foreign:SendWebRequest())
    t.eq(foreign.result, WR.Result.ConnectionError, "foreign scheme result")

    local req = WR.Get("http://127.0.0.1:1/x")
    t.raises(function() req:SetRequestHeader("X-Bad", "a\r\nInjected: 1") end, "SetRequestHeader")
    req:SendWebRequest()
    t.raises(function() req:SendWebRequest() end, "SendWebRequest")
    req:Abort()
    t.eq(req.result ~= WR.Result.InProgress, true, "aborted request finished")
    t.eq(req.error, "Request aborted", "abort error")
end

-- With the local server.

function checks.webRequestRangeBodyAndStatus(ctx)
    if not ctx.http then return end
    local req = WR.Get(ctx.http.url .. "/file.bin")
    req:SetRequestHeader("Range", "bytes=10-19")
    coroutine.yield(req:SendWebRequest())
    t.eq(req.result, WR.Result.Success, "range result " .. req.error)
    t.eq(req.responseCode, 206, "range status")
    t.eq(req.body, ctx.http.body:sub(11, 20), "range body")
    t.eq(req.downloadedBytes, 10, "downloadedBytes")
    t.eq(req:GetResponseHeader("content-range"), "bytes 10-19/" .. #ctx.http.body, "Content-Range")

    local missing = WR.Get(ctx.http.url .. "/none")
    coroutine.yield(missing:SendWebRequest())
    t.eq(missing.result, WR.Result.ProtocolError, "404 result")
    t.eq(missing.responseCode, 404, "404 status")
    assert(#missing.error > 0, "no error text for 404")

    local slow = WR.Get(ctx.http.url .. "/slow.bin")
    slow:SendWebRequest()
    t.waitUntil(function() return slow.downloadedBytes > 0 end, 3000, "the first slow bytes")
    slow:Abort()
    t.eq(slow.isDone, true, "aborted isDone")
    t.eq(slow.error, "Request aborted", "abort error")
    assert(slow.downloadedBytes < #ctx.http.body, "the slow body was complete")
end

function checks.simpleDownloadAndDownloadFile(ctx)
    if not ctx.http then return end
    afterStop()
    local dm = Native.DownloadManager.Instance
    local body = ctx.http.body
    local simple, plain, wrongSum = recorder(), recorder(), recorder()
    local plainPath = ctx.tmp .. "/plain.bin"
    t.writeFile(plainPath, string.rep("old", 100000)) -- longer than the new body
    dm:StartCoroutine(dm:SimpleDownload(ctx.http.url .. "/file.bin", ctx.tmp .. "/simple.bin",
        simple.done))
    dm:StartCoroutine(dm:DownloadFile(ctx.http.url .. "/file.bin", plainPath, #body, "",
        plain.done, plain.onProgress))
    dm:StartCoroutine(dm:DownloadFile(ctx.http.url .. "/file.bin", ctx.tmp .. "/sum.bin", #body,
        string.rep("0", 32), wrongSum.done, nil))

    local ok, err = await(simple, "SimpleDownload")
    t.eq(ok, true, "SimpleDownload " .. tostring(err))
    t.eq(err, "", "SimpleDownload error text")
    t.eq(t.readFile(ctx.tmp .. "/simple.bin") == body, true, "SimpleDownload bytes")

    ok, err = await(plain, "DownloadFile")
    t.eq(ok, true, "DownloadFile " .. tostring(err))
    t.eq(t.readFile(plainPath) == body, true, "DownloadFile bytes over a longer file")
    local last = plain.progress[#plain.progress]
    t.eq(last[1], #body, "last progress bytes")
    t.eq(last[2], 1, "last progress fraction")

    ok, err = await(wrongSum, "DownloadFile with a wrong md5")
    t.eq(ok, false, "wrong md5 success")
    assert(err:find("md5", 1, true), "error text: " .. err)
    t.eq(t.readFile(ctx.tmp .. "/sum.bin"), nil, "file with a wrong md5 kept")

    -- The request-to-file helper, with a request the script made itself.
    local req = WR.Get(ctx.http.url .. "/file.bin")
    coroutine.yield(req:SendWebRequest())
    local f = Native.DownloadManager.FileStream.Open(ctx.tmp .. "/helper.bin", true)
    t.eq(dm:WriteUnityWebRequestData(req, f, 0), #body, "helper result")
    t.eq(dm:WriteUnityWebRequestData(req, f, #body), #body, "helper past the end")
    t.eq(f.Length, #body, "helper file length")
    f:Close()
    t.eq(t.readFile(ctx.tmp .. "/helper.bin") == body, true, "helper bytes")
end

-- A server that closes every response after 70,000 bytes: each call continues where the
-- previous one stopped, until the file is whole.
function checks.resumedDownloadContinuesAfterEachCut(ctx)
    if not ctx.http then return end
    afterStop()
    local dm = Native.DownloadManager.Instance
    local body = ctx.http.body
    local path = ctx.tmp .. "/resumed.bin"
    local failures = 0
    for attempt = 1, 10 do
        local before = #(t.readFile(path) or "")
        local r = recorder()
        dm:StartCoroutine(dm:DownloadWithBreakPoint(ctx.http.url .. "/cut.bin", path, #body,
            r.done, r.onProgress))
        local ok, err = await(r, "resumable attempt " .. attempt)
        if #r.progress > 0 then
            -- Progress counts from what was on disk.
            assert(r.progress[1][1] > before, "progress restarted below " .. before)
        end
        if ok then
            t.eq(err, "", "success error text")
            break
        end
        failures = failures + 1
        assert(#err > 0, "no error text for a cut response")
        local now = #(t.readFile(path) or "")
        assert(now > before, "attempt " .. attempt .. " kept no bytes (" .. now .. ")")
        t.eq(t.readFile(path) == body:sub(1, now), true, "partial bytes after attempt " .. attempt)
    end
    assert(failures >= 1, "the cut server never cut")
    t.eq(t.readFile(path) == body, true, "resumed file bytes")
    t.eq(dm.downloadingFileStream[path], nil, "registry after the end")

    -- Already complete: success at once, without a request.
    local again = recorder()
    dm:StartCoroutine(dm:DownloadWithBreakPoint(ctx.http.url .. "/none", path, #body,
        again.done, again.onProgress))
    t.eq(again.calls, 1, "a complete file reports in the first step")
    t.eq(again.ok, true, "a complete file")
end

function checks.resumableOverWrongBytesFromAServerIgnoringRange(ctx)
    if not ctx.http then return end
    afterStop()
    local dm = Native.DownloadManager.Instance
    local body = ctx.http.body
    local path = ctx.tmp .. "/whole.bin"
    t.writeFile(path, string.rep("?", 1000))
    local r = recorder()
    dm:StartCoroutine(dm:DownloadWithBreakPoint(ctx.http.url .. "/whole.bin", path, #body,
        r.done, r.onProgress))
    local ok, err = await(r, "resumable download from a server ignoring the range")
    t.eq(ok, true, "whole body " .. tostring(err))
    t.eq(t.readFile(path) == body, true, "file starts again from byte 0")

    local short = recorder()
    dm:StartCoroutine(dm:DownloadWithBreakPoint(ctx.http.url .. "/file.bin", ctx.tmp .. "/big.bin",
        #body + 5, short.done, nil))
    ok, err = await(short, "a body shorter than the expected size")
    t.eq(ok, false, "short body success")
    t.eq(err, string.format("download %s fail size error %d:%d", ctx.http.url .. "/file.bin",
        #body, #body + 5), "size error text")
    t.eq(t.readFile(ctx.tmp .. "/big.bin"), nil, "file of the wrong size kept")
end

function checks.webRequestStallTimeoutIsASetting()
    local req = Engine.WebRequest.Get("http://127.0.0.1:1/never")
    t.eq(req.stallTimeout, 60, "the default stall time")
    req.stallTimeout = 0.5
    t.eq(req.stallTimeout, 0.5, "a shorter stall time")
    t.raises(function() req.stallTimeout = -1 end, "the stall timeout must be 0 or more seconds")
end

return checks
