-- Runs every check module inside the booted game, then prints the tally and quits.
local ChecksLauncher = {}

function ChecksLauncher:Start()
    local app = Engine.Application
    local ctx = {
        tmp = app.persistentDataPath,
        data = app.dataPath .. "/CheckData",
        booted = true, -- the Lua host, the launcher and the bridges are up
        host = self.luaComponent,
    }
    self.luaComponent:StartCoroutine(Engine.Routine(function()
        -- A frame after Start, so that errors the checks log on purpose are not taken
        -- for a failed boot.
        coroutine.yield()
        local run = require("runner").start(self.luaComponent, require("checklist"), ctx)
        while run.done < run.total do
            coroutine.yield()
        end
        print(string.format("%d passed, %d failed", run.total - run.failed, run.failed))
        app.Quit()
    end))
end

return ChecksLauncher
