local a, b = {}, {}
local s = 0
for k = 0, 19 do
    for i = 0, 29999 do a[i] = i + k end
    for i = 0, 29999 do s = s + a[i] end
end
for k = 0, 4 do
    for i = 0, 299 do
        local row = b[i]
        if not row then row = {}; b[i] = row end
        for j = 0, 299 do row[j] = i * j + k end
    end
    for i = 0, 299 do for j = 0, 299 do s = s + b[i][j] end end
end
print(s)
