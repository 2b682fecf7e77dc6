-- Stand-in for the game's OnlyShowInHighQuality script: notes that it woke with its component.
local M = {}
function M.Awake(self)
    StandIns = StandIns or {}
    StandIns["OnlyShowInHighQuality"] = self.luaBehaviour
end
return M
