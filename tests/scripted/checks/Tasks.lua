-- Background unzip and copy tasks, and zip extraction, as scripts reach them.
local t = require("runner")
local checks = {}

-- Waits for a task's callback and gives its flag.
local function awaitTask(box, what)
    t.waitUntil(function() return box.done end, 3000, what)
    return box.ok
end

local function recorder()
    local box = { done = false }
    box.cb = function(ok)
        box.done = true
        box.ok = ok
    end
    return box
end

-- Stop drops every pending task, so the other checks queue theirs only after it ran.
local stopChecked = false
local function afterStop()
    t.waitUntil(function() return stopChecked end, 3000, "the stop check")
end

function checks.namesAndConstants()
    local TM = Native.TaskManager
    t.eq(TM.TaskType.UnZip, 0, "TaskType.UnZip")
    t.eq(TM.TaskType.CopyFile, 1, "TaskType.CopyFile")
    t.eq(TM.TaskStatus.None, 0, "TaskStatus.None")
    t.eq(TM.TaskStatus.Running, 1, "TaskStatus.Running")
    t.eq(TM.TaskStatus.Success, 2, "TaskStatus.Success")
    t.eq(TM.TaskStatus.Fail, 3, "TaskStatus.Fail")
    t.eq(TM.MaxThreadNum, 5, "MaxThreadNum")
    t.eq(TM.Instance, TM.Instance, "one instance")
end

function checks.stopThenQueueStartsWorkersAgain(ctx)
    local tm = Native.TaskManager.Instance
    tm:Start()
    t.eq(tm.running, true, "running after Start")
    tm:Stop()
    t.eq(tm.running, false, "running after Stop")
    local src = ctx.tmp .. "/stop-src.txt"
    t.writeFile(src, "after stop")
    local box = recorder()
    tm:AddCopyFileTask(src, ctx.tmp .. "/stop/dst.txt", box.cb)
    t.eq(tm.running, true, "queuing restarts the workers")
    stopChecked = true
    t.eq(awaitTask(box, "the copy after Stop"), true, "copy after Stop")
    t.eq(t.readFile(ctx.tmp .. "/stop/dst.txt"), "after stop", "copied bytes")
end

function checks.unzipTaskExtractsArchive(ctx)
    afterStop()
    local dest = ctx.tmp .. "/unzip-task/out"
    local box = recorder()
    Native.TaskManager.Instance:AddUnzipTask(ctx.data .. "/tasks/pack.zip", dest, box.cb)
    t.eq(awaitTask(box, "the unzip task"), true, "unzip task result")
    t.eq(t.readFile(dest .. "/a.txt"), "hello tasks\n", "a.txt")
    t.eq(t.readFile(dest .. "/sub/b.txt"), "nested file\n", "sub/b.txt")
    -- A folder entry with nothing under it makes no folder.
    t.eq(t.exists(dest .. "/empty"), false, "folder entry created a folder")
end

function checks.unzipTaskRefusesClimbingEntry(ctx)
    afterStop()
    local base = ctx.tmp .. "/climb-task"
    local box = recorder()
    Native.TaskManager.Instance:AddUnzipTask(ctx.data .. "/tasks/climb.zip", base .. "/out", box.cb)
    t.eq(awaitTask(box, "the hostile unzip task"), false, "hostile archive result")
    t.eq(t.exists(base .. "/escaped.txt"), false, "an entry escaped the folder")
end

function checks.copyTaskCreatesFolderReplacesAndFailsOnMissingSource(ctx)
    afterStop()
    local tm = Native.TaskManager.Instance
    local src = ctx.tmp .. "/copy-src.bin"
    local bytes = "copy\0me\255" .. string.rep("x", 5000)
    t.writeFile(src, bytes)
    local dst = ctx.tmp .. "/copy/deep/er/dst.bin"
    local made, missing = recorder(), recorder()
    tm:AddCopyFileTask(src, dst, made.cb)
    tm:AddCopyFileTask(ctx.tmp .. "/no-such-file", ctx.tmp .. "/copy/never.bin", missing.cb)
    t.eq(awaitTask(made, "the copy task"), true, "copy into a missing folder")
    t.eq(t.readFile(dst), bytes, "copied bytes")
    t.eq(awaitTask(missing, "the missing-source copy"), false, "copy of a missing source")
    t.eq(t.exists(ctx.tmp .. "/copy/never.bin"), false, "target of a missing source")

    t.writeFile(src, "second")
    local again = recorder()
    tm:AddCopyFileTask(src, dst, again.cb)
    t.eq(awaitTask(again, "the replacing copy"), true, "copy over an existing file")
    t.eq(t.readFile(dst), "second", "replaced bytes")
end

function checks.failingOrMissingCallbackDoesNotStopLaterTasks(ctx)
    afterStop()
    local tm = Native.TaskManager.Instance
    local src = ctx.tmp .. "/cb-src.txt"
    t.writeFile(src, "cb")
    local raised = false
    tm:AddCopyFileTask(src, ctx.tmp .. "/cb/1.txt", function()
        raised = true
        error("callback fault")
    end)
    tm:AddCopyFileTask(src, ctx.tmp .. "/cb/2.txt", nil)
    -- Six at once: more than the five slots, so one waits for a freed slot.
    local boxes = {}
    for i = 3, 6 do
        boxes[i] = recorder()
        tm:AddCopyFileTask(src, ctx.tmp .. "/cb/" .. i .. ".txt", boxes[i].cb)
    end
    for i = 3, 6 do
        t.eq(awaitTask(boxes[i], "task " .. i), true, "task " .. i)
    end
    -- Workers finish in any order: the first task may be reported after the others.
    t.waitUntil(function() return raised end, 3000, "the raising callback")
    t.waitUntil(function() return t.exists(ctx.tmp .. "/cb/2.txt") end, 3000,
        "the task without callback")
end

-- An archive holding a name twice is well formed: entries go in order, the later one wins.
function checks.duplicateNamesExtractAndTheLaterEntryWins(ctx)
    afterStop()
    local archive = ctx.data .. "/tasks/duplicate.zip"
    local direct = ctx.tmp .. "/dup-direct"
    t.eq(Native.ZipUtil.UnZip(archive, direct), true, "UnZip of a duplicate name")
    t.eq(t.readFile(direct .. "/a/b.txt"), "second", "the later entry")
    t.eq(t.readFile(direct .. "/c.txt"), "other", "the entry between")

    local viaTask = ctx.tmp .. "/dup-task"
    local box = recorder()
    Native.TaskManager.Instance:AddUnzipTask(archive, viaTask, box.cb)
    t.eq(awaitTask(box, "the duplicate-name unzip task"), true, "task result")
    t.eq(t.readFile(viaTask .. "/a/b.txt"), "second", "the later entry through the task")
end

function checks.zipUtilExtractsOnTheCallersThread(ctx)
    local dest = ctx.tmp .. "/zip-direct/a/b"
    t.eq(Native.ZipUtil.UnZip(ctx.data .. "/tasks/pack.zip", dest), true, "UnZip")
    t.eq(t.readFile(dest .. "/sub/b.txt"), "nested file\n", "extracted at once")

    local base = ctx.tmp .. "/zip-climb"
    t.eq(Native.ZipUtil.UnZip(ctx.data .. "/tasks/climb.zip", base .. "/out"), false, "hostile")
    t.eq(t.exists(base .. "/escaped.txt"), false, "an entry escaped the folder")

    local missing = ctx.tmp .. "/zip-missing/out"
    t.eq(Native.ZipUtil.UnZip(ctx.tmp .. "/none.zip", missing), false, "missing archive")
    t.eq(t.exists(missing), true, "the folder is made before the archive is opened")

    t.raises(function() Native.ZipUtil.UnZip(ctx.data .. "/tasks/pack.zip") end, "UnZip")
end

return checks
