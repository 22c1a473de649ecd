local upper, lower, find, gsub, sub, rep, byte = string.upper, string.lower, string.find, string.gsub, string.sub, string.rep, string.byte
local n = 0
for i = 0, 99999 do
    local t = upper("item-" .. tostring(i) .. "-abc")
    n = n + utf8.len(t) + find(t, "ABC", 1, true)
    local u = gsub(t, "%-", "::")
    local _, colons = gsub(u, ":", ":")
    n = n + colons + utf8.len(sub(u, 3, 8))
    n = n + tonumber((gsub(t, "%D", ""))) % 7
    n = n + byte(sub(u, 2, 2)) + utf8.len(rep(lower(sub(t, 1, 4)), 3))
end
print(n)
