-- Stand-in of the game's object-animation script for the checks package: it reads its
-- sequences through "luaBehaviour" and, on Awake, plays the position steps of the sequences
-- marked playOnAwake as local-position tweens; the other step kinds are the game's.
local GOAnim = {}

local AnimType = Native.GOAnim.AnimType

function GOAnim:Awake()
    self.tweens = {}
    for _, seq in ipairs(self.luaBehaviour.sequences) do
        if seq.playOnAwake then
            for _, step in ipairs(seq.steps) do
                if step.animType == AnimType.Position and step.targetTransform then
                    local tw = Engine.Tweens.LocalPosition(step.targetTransform, step.endVector,
                        step.duration)
                    if step.ease ~= 0 then tw:SetEase(step.ease) end
                    if step.loop then tw:SetLoops(step.loops, step.loopType) end
                    self.tweens[#self.tweens + 1] = tw
                end
            end
        end
    end
end

return GOAnim
