local s = ""
for i = 0, 39999 do s = s .. "ab" end
print(#s)
