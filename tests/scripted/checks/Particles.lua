-- The particle layer as scripts reach it: Engine.ParticleSystem emits, moves and hands its
-- particles back; Engine.AnimationCurve evaluates keys.
local t = require("runner")
local checks = {}

local function near(a, b, what)
    if math.abs(a - b) > 1e-4 then
        error(string.format("%s: expected %s, got %s", what, tostring(b), tostring(a)), 2)
    end
end

function checks.aParticleSystemEmitsMovesAndHandsParticlesBack()
    local go = Engine.GameObject("particles check")
    local ps = go:AddComponent(Engine.ParticleSystem)
    t.eq(ps.isPlaying, true, "plays on awake")
    ps:Stop()
    t.eq(ps.isPlaying, false, "stopped")
    ps.maxParticles = 10
    ps.startLifetime = 100
    t.eq(ps:Emit(4), 4, "emitted")
    local p = Engine.Particle()
    p.position = Engine.Vector3(1, 2, 3)
    p.velocity = Engine.Vector3(0, 60, 0)
    p.remainingLifetime = 50
    p.startLifetime = 50
    t.eq(ps:Emit(p), true, "a given particle")
    local list = ps:GetParticles()
    t.eq(#list, 5, "read back")
    near(list[5].position.y, 2, "the given particle's place")
    local y0 = list[5].position.y
    t.waitUntil(function() return ps:GetParticles()[5].position.y > y0 + 1 end, 600,
        "the particle to move")
    near(ps:GetParticles()[5].remainingLifetime < 50 and 1 or 0, 1, "it aged")
    -- Write back only the given particle.
    ps:SetParticles({ list[5] }, 1)
    t.eq(ps.particleCount, 1, "one left")
    t.raises(function() ps:SetParticles(nil) end, "a list of particles is expected")
    t.raises(function() ps:Emit(nil) end)
    ps:Stop(Engine.ParticleSystemStopBehavior.StopEmittingAndClear)
    t.eq(ps.particleCount, 0, "cleared")
    Engine.Object.Destroy(go)
end

function checks.seededEmissionRepeats()
    local function run(seed)
        local go = Engine.GameObject("particles seed")
        local ps = go:AddComponent(Engine.ParticleSystem)
        ps:Stop()
        ps.randomSeed = seed
        ps.startSpeed = 2
        ps:Emit(3)
        local out = {}
        for _, q in ipairs(ps:GetParticles()) do
            out[#out + 1] = string.format("%.6f,%.6f,%.6f", q.velocity.x, q.velocity.y, q.velocity.z)
        end
        Engine.Object.DestroyImmediate(go)
        return table.concat(out, ";")
    end
    t.eq(run(11), run(11), "same seed, same particles")
    t.eq(run(11) ~= run(12), true, "another seed, other particles")
end

function checks.anAnimationCurveIsHermiteAndClamped()
    local c = Engine.AnimationCurve({ Engine.Keyframe(0, 0, 0, 0), Engine.Keyframe(1, 1, 0, 0) })
    near(c:Evaluate(0.5), 0.5, "middle")
    near(c:Evaluate(0.25), 0.15625, "smooth step")
    near(c:Evaluate(-1), 0, "before the first key")
    near(c:Evaluate(3), 1, "after the last key")
    c:AddKey(2, 3)
    t.eq(c.length, 3, "three keys")
    near(c:Evaluate(5), 3, "held at the new last key")
    t.raises(function() c:RemoveKey(7) end, "outside")
end

function checks.theJobWorkerCountIsASetting()
    local before = Engine.JobRunner.workerCount
    Engine.JobRunner.workerCount = 3
    t.eq(Engine.JobRunner.workerCount, 3, "three workers")
    t.raises(function() Engine.JobRunner.workerCount = -1 end, "outside")
    Engine.JobRunner.workerCount = before
    t.eq(Engine.JobRunner.workerCount, before, "restored")
end

return checks
