-- Stand-in for the game's LazyLoadNode script: notes that it woke with its component.
local M = {}
function M.Awake(self)
    StandIns = StandIns or {}
    StandIns["LazyLoadNode"] = self.luaBehaviour
end
return M
