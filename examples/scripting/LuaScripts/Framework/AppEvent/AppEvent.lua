-- The application-event script: Native.AppEvent calls it once the scripts called Init.
local AppEvent = {}

function AppEvent:OnApplicationFocus(focused)
    print("AppEvent: focus " .. tostring(focused))
end

function AppEvent:OnDeepLinkActivated(link)
    print("AppEvent: deep link " .. link)
end

return AppEvent
