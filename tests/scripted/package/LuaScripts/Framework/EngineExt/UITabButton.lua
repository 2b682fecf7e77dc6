-- Stand-in for the game's UITabButton script: notes that it woke with its component.
local M = {}
function M.Awake(self)
    StandIns = StandIns or {}
    StandIns["UITabButton"] = self.luaBehaviour
end
return M
