-- The launcher script of "LauncherScene" (its Launcher's scriptFile). The framework calls
-- Start with this script's instance table once the entry script has run.
local DemoLauncher = {}

function DemoLauncher:Start()
    print("DemoLauncher: Start")
    local config = Native.NativeConfigManager.Instance
    print("DemoLauncher: language is " ..
        config:GetScriptConfigKVString("debug_control", "cur_lang", "ar"))

    -- From now on focus changes and deep links reach Framework/AppEvent/AppEvent.lua.
    Native.AppEvent.Instance:Init()

    -- A timer's callback returns the delay until its next call; 0 ends the timer.
    local ticks = 0
    Native.TimerManager.Instance:AddTimer(0.5, function()
        ticks = ticks + 1
        print("DemoLauncher: timer fired (" .. ticks .. " of 3)")
        if ticks < 3 then
            return 0.5
        end
        print("DemoLauncher: all done, quitting")
        Engine.Application.Quit()
        return 0
    end)
end

return DemoLauncher
