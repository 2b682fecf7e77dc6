-- The particle layer as scripts reach it: Engine.ParticleSystem emits, moves and hands its
-- particles back; Engine.AnimationCurve evaluates keys; the controllers (Native.*) steer,
-- sweep and gather particles, and a JobParticle plays by message.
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

function checks.homingSteersParticlesToTheTargetSetByScript()
    local target = Engine.GameObject("homing target")
    target.transform.position = Engine.Vector3(0, 5, 0)
    local go = Engine.GameObject("homing check")
    go:SetActive(false) -- the settings come before Awake
    local ps = go:AddComponent(Engine.ParticleSystem)
    ps.simulationSpace = Engine.ParticleSystemSimulationSpace.World
    ps.emissionRate = 0
    ps.startSpeed = 0
    ps.startLifetime = 100
    ps.maxParticles = 8
    local homing = go:AddComponent(Native.HomingParticleSystem)
    go:SetActive(true)
    t.eq(ps:Emit(5), 5, "emitted")
    homing:SetTarget(target.transform)
    homing:SetForce(0.05)
    near(homing.Force, 0.05, "force stored")
    t.waitUntil(function() return ps:GetParticles()[1].position.y > 1 end, 600,
        "the particles to move toward the target")
    local list = ps:GetParticles()
    t.eq(#list, 5, "all five read back")
    for i, p in ipairs(list) do
        near(p.position.x, 0, "particle " .. i .. " stays on the line to the target")
        t.eq(p.velocity.y > 0, true, "particle " .. i .. " heads up")
    end
    t.waitUntil(function() return homing.OverrideVelocity end, 600, "direct steering near the target")
    homing:SetOverrideVelocity(false)
    t.eq(homing.OverrideVelocity, false, "cleared by the script")
    homing:SetTarget(nil)
    t.eq(homing.Target, nil, "no target")
    Engine.Object.Destroy(go)
    Engine.Object.Destroy(target)
end

function checks.aJobParticlePlaysByMessageAndTheJobsRun()
    local go = Engine.GameObject("sweep check")
    local ps = go:AddComponent(Engine.ParticleSystem)
    ps.emissionRate = 0
    ps.startLifetime = 100
    local sweep = go:AddComponent(Native.JobParticle)
    sweep.debug = true
    sweep.axisOffsetDebug = 1.5
    local gather = go:AddComponent(Native.JobParticleGather)
    gather.debugY = 10
    t.eq(ps.stopAction, Engine.ParticleSystemStopAction.Callback, "the stop calls back")
    ps:Emit(3)
    t.waitUntil(function() return sweep.job.canStart and gather.job.started end, 600,
        "the first frame and the first gather job")
    near(sweep.job.testOffset, 1.5, "the line at the object's y + the debug offset")
    t.eq(sweep.job.axis, Native.JobParticle.Axis.Y, "tested along y")
    ps:Stop()
    t.eq(ps.isPlaying, false, "stopped")
    t.eq(go:SendMessage("Play"), true, "the JobParticle takes Play")
    t.eq(ps.isPlaying, true, "playing again")
    t.eq(go:SendMessage("NoSuchMethod"), false, "nobody takes it")
    t.raises(function() go:SendMessage(nil) end)
    Engine.Object.Destroy(go)
end

return checks
