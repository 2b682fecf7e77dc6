-- The entry script: the Lua host runs it once it has built the Lua state, before the
-- launcher script starts. Globals defined here are the framework's hooks.
print("Main: the scripts are running")

-- Read by the framework through Native.NativeConfigManager (the text direction, the safe
-- area...); it must exist before anything asks, so the entry script defines it.
local settings = { debug_control = { cur_lang = "en" } }
NativeConfigManager = {}
function NativeConfigManager:GetScriptConfigKV(configName, key, default)
    local group = settings[configName]
    local value = group and group[key]
    if value == nil then return default end
    return value
end

-- Native messages (from the platform's bridge) arrive here, one text each.
function OnGetNativeMessage(text)
    print("Main: native message " .. text)
end
