-- Calls fns[i](args[i]) for i = first .. last, each under its own protection. Returns the
-- slot of the first call that raised and its error (the handler has taken the traceback), or
-- nothing when every call returned. Also returns the xpcall it uses, so the handler knows
-- the frames this loop adds.
local xpcall = xpcall
local function loop(fns, args, handler, first, last)
    for i = first, last do
        local f = fns[i]
        if f then
            local ok, err = xpcall(f, handler, args[i])
            if not ok then
                return i, err
            end
        end
    end
end
return loop, xpcall
