function add3(a, b, c) return a + b - c end
local s = 0
for i = 0, 1999999 do s = add3(s, i, 1) end
print(s)
