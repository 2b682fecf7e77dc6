-- Stand-in for a guide step's script: notes the target position its Start sees.
local M = {}
function M.Start(self)
    StandIns = StandIns or {}
    StandIns.guideTarget = self.luaBehaviour.targetPosition
end
return M
