local s = 0
local i = 0
while i < 3000000 do
    s = s + i * 2 - i / 3 + (i % 7)
    i = i + 1
end
print(s)
