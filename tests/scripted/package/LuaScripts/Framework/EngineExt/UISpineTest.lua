-- Stand-in for the game's UISpineTest script: notes that it woke with its component.
local M = {}
function M.Awake(self)
    StandIns = StandIns or {}
    StandIns["UISpineTest"] = self.luaBehaviour
end
return M
