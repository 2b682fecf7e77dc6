-- Value types of the engine layer as script tables: Engine.Vector2, Engine.Vector3,
-- Engine.Color and Engine.Rect. Each class table is also the metatable of its values, so
-- values made by C++ and by scripts (Engine.Vector3(1, 2, 3)) behave alike.
-- Engine.Quaternion holds rotations (x, y, z, w); Euler degrees turn about z, then x, then y.
-- Engine.Vector4 holds four-component shader vectors.
-- Receives the Engine table; returns the six metatables in that order.
local Engine = ...
local setmetatable, type, select, unpack = setmetatable, type, select, unpack
local format, concat, sqrt = string.format, table.concat, math.sqrt

local function define(name, fields, defaults)
    local mt = {}
    mt.__index = mt
    local n = #fields

    local function new(...)
        local v = {}
        for i = 1, n do
            local a = select(i, ...)
            v[fields[i]] = a == nil and defaults[i] or a
        end
        return setmetatable(v, mt)
    end
    mt.New = new

    mt.__eq = function(a, b)
        for i = 1, n do
            local f = fields[i]
            if a[f] ~= b[f] then
                return false
            end
        end
        return true
    end
    mt.__tostring = function(v)
        local parts = {}
        for i = 1, n do
            parts[i] = format("%.2f", v[fields[i]])
        end
        return name .. "(" .. concat(parts, ", ") .. ")"
    end

    -- Named constants are fresh values, so a script changing one changes nothing else.
    local constants = {}
    setmetatable(mt, {
        __call = function(_, ...)
            return new(...)
        end,
        __index = function(_, k)
            local c = constants[k]
            if c then
                return new(unpack(c))
            end
        end,
    })
    Engine[name] = mt
    return mt, new, constants
end

local function arithmetic(mt, new, fields)
    local n = #fields
    local function map2(a, b, op)
        local out = {}
        for i = 1, n do
            local f = fields[i]
            out[i] = op(a[f], b[f])
        end
        return new(unpack(out, 1, n))
    end
    local function scale(v, s)
        local out = {}
        for i = 1, n do
            out[i] = v[fields[i]] * s
        end
        return new(unpack(out, 1, n))
    end
    mt.__add = function(a, b)
        return map2(a, b, function(x, y) return x + y end)
    end
    mt.__sub = function(a, b)
        return map2(a, b, function(x, y) return x - y end)
    end
    mt.__mul = function(a, b)
        if type(a) == "number" then
            return scale(b, a)
        end
        return scale(a, b)
    end
    mt.__div = function(a, s)
        return scale(a, 1 / s)
    end
    mt.__unm = function(a)
        return scale(a, -1)
    end
    mt.Dot = function(a, b)
        local d = 0
        for i = 1, n do
            local f = fields[i]
            d = d + a[f] * b[f]
        end
        return d
    end
    mt.Magnitude = function(a)
        return sqrt(mt.Dot(a, a))
    end
    mt.Distance = function(a, b)
        return mt.Magnitude(a - b)
    end
end

local v2, new2, c2 = define("Vector2", { "x", "y" }, { 0, 0 })
arithmetic(v2, new2, { "x", "y" })
c2.zero, c2.one, c2.up, c2.right = { 0, 0 }, { 1, 1 }, { 0, 1 }, { 1, 0 }

local v3, new3, c3 = define("Vector3", { "x", "y", "z" }, { 0, 0, 0 })
arithmetic(v3, new3, { "x", "y", "z" })
c3.zero, c3.one, c3.up, c3.right, c3.forward = { 0, 0, 0 }, { 1, 1, 1 }, { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, 1 }

local color, _, cc = define("Color", { "r", "g", "b", "a" }, { 0, 0, 0, 1 })
cc.white, cc.black, cc.clear = { 1, 1, 1, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 0 }
cc.red, cc.green, cc.blue = { 1, 0, 0, 1 }, { 0, 1, 0, 1 }, { 0, 0, 1, 1 }

local rect = define("Rect", { "x", "y", "width", "height" }, { 0, 0, 0, 0 })

local quat, newq, cq = define("Quaternion", { "x", "y", "z", "w" }, { 0, 0, 0, 1 })
cq.identity = { 0, 0, 0, 1 }
local sin, cos = math.sin, math.cos
local function qmul(a, b)
    return newq(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end
quat.__mul = function(a, b)
    if b.w ~= nil then
        return qmul(a, b)
    end
    -- rotates a vector
    local r = qmul(qmul(a, newq(b.x, b.y, b.z, 0)), newq(-a.x, -a.y, -a.z, a.w))
    return new3(r.x, r.y, r.z)
end
quat.Euler = function(x, y, z)
    if type(x) == "table" then
        x, y, z = x.x, x.y, x.z
    end
    local k = 0.017453292 * 0.5
    local qx = newq(sin(x * k), 0, 0, cos(x * k))
    local qy = newq(0, sin(y * k), 0, cos(y * k))
    local qz = newq(0, 0, sin(z * k), cos(z * k))
    return qmul(qmul(qy, qx), qz)
end
quat.AngleAxis = function(deg, axis)
    local len = sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z)
    if len == 0 then
        return newq(0, 0, 0, 1)
    end
    local h = deg * 0.017453292 * 0.5
    local s = sin(h) / len
    return newq(axis.x * s, axis.y * s, axis.z * s, cos(h))
end
quat.Inverse = function(q)
    local n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w
    if n == 0 then
        return newq(0, 0, 0, 1)
    end
    return newq(-q.x / n, -q.y / n, -q.z / n, q.w / n)
end
quat.Dot = function(a, b)
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w
end

local v4, new4, c4 = define("Vector4", { "x", "y", "z", "w" }, { 0, 0, 0, 0 })
arithmetic(v4, new4, { "x", "y", "z", "w" })
c4.zero, c4.one = { 0, 0, 0, 0 }, { 1, 1, 1, 1 }

return v2, v3, color, rect, quat, v4
