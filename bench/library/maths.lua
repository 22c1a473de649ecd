local sqrt, abs, sin, cos, floor, atan, log, max, min = math.sqrt, math.abs, math.sin, math.cos, math.floor, math.atan, math.log, math.max, math.min
-- Round half to even, as the script language rounds.
local function round(v)
    local f = floor(v)
    local d = v - f
    if d > 0.5 or (d == 0.5 and f % 2 == 1) then return f + 1 end
    return f
end
local function point_direction(x1, y1, x2, y2)
    local dx, dy = x2 - x1, y2 - y1
    if dx == 0 then
        if dy > 0 then return 270 elseif dy < 0 then return 90 else return 0 end
    end
    local a = atan(dy, dx) * 180 / math.pi
    if a > 0 then return 360 - a end
    return -a
end
local function clamp(v, lo, hi)
    if v < lo then v = lo end
    if v > hi then v = hi end
    return v
end
local s = 0
for i = 0, 299999 do
    local x = i % 640
    local y = i % 480
    s = s + sqrt(x * x + y) + abs(sin(x) * cos(y)) + floor(x / 3) + round(y / 7)
    s = s + sqrt(x * x + y * y) + point_direction(320, 240, x, y) / 360
    s = s + max(x, y, 100) - min(x, y, 100) + clamp(x - y, -10, 10) + 1.0001 ^ y + log(x + 1)
end
print(string.format("%.2f", s))
