local instances = {}
for n = 1, 1000 do instances[n] = {hp = 100, speed = 0} end
for k = 0, 999 do
    for n = 1, #instances do
        local self = instances[n]
        self.hp = self.hp - 1
        self.speed = self.hp * 0.5 + k
    end
end
print(instances[1].hp + instances[1].speed)
