-- Stand-in for the game's UISwallowTouch script: notes that it woke with its component.
local M = {}
function M.Awake(self)
    StandIns = StandIns or {}
    StandIns["UISwallowTouch"] = self.luaBehaviour
end
return M
