-- The entry script. The Lua host runs it when it starts (and again after ClearSingletons),
-- before the launcher script gets its Start.
print("Main.lua: the scripts are running")

-- The configuration that the framework reads through Native.NativeConfigManager. It must
-- exist before anything asks for the facade, so it is defined here.
local settings = {
    debug_control = { cur_lang = "en", is_change_safe_arena = false },
}

NativeConfigManager = {}

function NativeConfigManager:GetScriptConfigKV(configName, key, default)
    local group = settings[configName]
    local value = group and group[key]
    if value == nil then
        return default
    end
    return value
end
