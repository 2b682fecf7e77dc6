-- A script-bound component: the LuaBehaviour on "Counter" in the scene "Game". Its scene
-- settings name this file, a text parameter, an injected object and an injected text.
local Counter = {}

function Counter:Awake()
    -- Injections are fields of the instance table, beside gameObject and transform.
    print("Counter: Awake on " .. self.gameObject.name .. ", label " .. self.label.name ..
        ", greeting " .. self.greeting)
    self.left = tonumber(self.luaBehaviour.stringParam)
end

function Counter:Start()
    -- A timer's callback returns the delay to its next call; 0 or less ends it.
    Native.TimerManager.Instance:AddTimer(0.25, function()
        print("Counter: " .. self.left)
        self.left = self.left - 1
        if self.left > 0 then return 0.25 end
        Engine.Application.Quit()
        return 0
    end)
end

return Counter
