-- The application-event script: Native.AppEvent calls these once the scripts called its Init.
local AppEvent = {}

function AppEvent:OnApplicationFocus(focused)
    print("AppEvent.lua: focus " .. tostring(focused))
end

function AppEvent:OnDeepLinkActivated(link)
    print("AppEvent.lua: deep link " .. link)
end

return AppEvent
