-- Entry script of the checks package: the configuration the framework reads.
NativeConfigManager = {}

function NativeConfigManager:GetScriptConfigKV(configName, key, default)
    if configName == "debug_control" and key == "cur_lang" then
        return "ar"
    end
    return default
end
