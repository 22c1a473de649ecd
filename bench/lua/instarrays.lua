local self = {a = {}, b = {}}
local s = 0
for k = 0, 19 do
    for i = 0, 29999 do self.a[i] = i + k end
    for i = 0, 29999 do s = s + self.a[i] end
end
for k = 0, 9 do
    for i = 0, 199 do
        if not self.b[i] then self.b[i] = {} end
        for j = 0, 199 do self.b[i][j] = i * j + k end
    end
    for i = 0, 199 do for j = 0, 199 do s = s + self.b[i][j] end end
end
print(s)
