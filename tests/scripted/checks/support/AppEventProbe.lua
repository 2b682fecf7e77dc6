-- An application-event script for the checks: it only records what reaches it.
local Probe = {}

function Probe:OnApplicationFocus(focused)
    self.focused = focused
end

function Probe:OnDeepLinkActivated(link)
    self.link = link
end

return Probe
