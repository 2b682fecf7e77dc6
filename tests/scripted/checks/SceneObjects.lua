-- Transforms, copies, component lookups and pointer input as scripts reach them.
local t = require("runner")
local checks = {}

local function near(a, b, what)
    if math.abs(a - b) > 1e-3 then
        error(string.format("%s: expected %s, got %s", what, tostring(b), tostring(a)), 2)
    end
end

function checks.transformMath()
    local parent = Engine.GameObject("SceneObjects.parent")
    local child = Engine.GameObject("SceneObjects.child")
    child.transform:SetParent(parent.transform, false)
    parent.transform.localPosition = Engine.Vector3(10, 0, 0)
    parent.transform.localEulerAngles = Engine.Vector3(0, 0, 90)
    child.transform.localPosition = Engine.Vector3(1, 0, 0)
    local p = child.transform.position
    near(p.x, 10, "world x")
    near(p.y, 1, "world y")
    near(child.transform.eulerAngles.z, 90, "world Euler z")
    child.transform.localEulerAngles = Engine.Vector3(-10, 370, -90)
    local e = child.transform.localEulerAngles
    near(e.x, 350, "Euler x")
    near(e.y, 10, "Euler y")
    near(e.z, 270, "Euler z")
    local q = Engine.Quaternion.Euler(0, 0, 90)
    local v = q * Engine.Vector3(1, 0, 0)
    near(v.y, 1, "rotated vector")
    child.transform.hasChanged = false
    parent.transform.localScale = Engine.Vector3(2, 2, 2)
    assert(child.transform.hasChanged, "a parent's change sets hasChanged")
    local other = Engine.GameObject("SceneObjects.other")
    other.transform:SetParent(parent.transform)
    other.transform:SetAsFirstSibling()
    t.eq(other.transform:GetSiblingIndex(), 0, "sibling index")
    t.eq(parent.transform:GetChild(1), child.transform, "second child")
    Engine.Object.Destroy(parent)
    Engine.Object.Destroy(other)
end

function checks.instantiateAndLookups()
    local root = Engine.GameObject("SceneObjects.root")
    local leaf = Engine.GameObject("SceneObjects.leaf")
    leaf.transform:SetParent(root.transform, false)
    leaf.transform.localPosition = Engine.Vector3(3, 4, 5)
    local copy = Engine.Object.Instantiate(root)
    t.eq(copy.name, "SceneObjects.root", "copy name")
    t.eq(copy.transform.childCount, 1, "copied children")
    near(copy.transform:GetChild(0).localPosition.z, 5, "copied local position")
    t.eq(leaf:GetComponentInParent(Engine.Transform), leaf.transform, "self first")
    t.eq(root:GetComponentInChildren(Engine.Transform), root.transform, "self first below")
    local op = Engine.Object.InstantiateAsync(leaf, 2, root.transform)
    assert(not op.isDone, "done at once")
    coroutine.yield(op)
    t.eq(#op:Result(), 2, "async copies")
    t.eq(root.transform.childCount, 3, "copies under the parent")
    t.raises(function() Engine.Object.Instantiate(nil) end, "null")
    Engine.Object.Destroy(root)
    assert(root.destroyPending, "destroy pending")
    Engine.Object.Destroy(copy)
end

return checks
