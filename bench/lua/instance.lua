local self = {}
self.px = 0
self.py = 0
self.hp = 100
for i = 0, 999999 do
    self.px = self.px + 1
    self.py = self.px * 2 - self.hp
    if self.py > 1000 then self.hp = self.hp + 1 end
end
print(self.px + self.py + self.hp)
