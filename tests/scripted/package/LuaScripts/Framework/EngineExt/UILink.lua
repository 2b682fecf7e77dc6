-- A stand-in for the game's link script (the game ships its own): it notes what reaches it.
local UILink = {}

function UILink:Awake()
    self.awoken = true
end

function UILink:OnPointerUp(eventData)
    self.ups = (self.ups or 0) + 1
    self.lastPosition = eventData.position
end

return UILink
