local function point_distance(x1, y1, x2, y2)
    local dx, dy = x2 - x1, y2 - y1
    return math.sqrt(dx * dx + dy * dy)
end
local s = 0
local t = "a short line of text"
for i = 0, 499999 do
    s = s + point_distance(0, 0, i % 640, i % 480) + utf8.len(t) + math.abs(i - 250000)
end
print(s)
