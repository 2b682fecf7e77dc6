-- Stand-in for the game's UITableView script: notes that it woke with its component.
local M = {}
function M.Awake(self)
    StandIns = StandIns or {}
    StandIns["UITableView"] = self.luaBehaviour
end
return M
