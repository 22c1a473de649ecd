#!/usr/bin/env python3
"""Draws the pictures and synthesises the sounds of examples/starfall, and lays
out its two rooms. Run from the repository root; it rewrites
examples/starfall/sprites, backgrounds, sounds and rooms (objects, paths, the
time line and game.json are written by hand)."""
import json, math, os, random, struct, wave

from pngwrite import png

OUT = "examples/starfall"
CLEAR = (0, 0, 0, 0)
RATE = 22050


def shade(rgb, k, a=255):
    return tuple(max(0, min(255, int(c * k))) for c in rgb) + (a,)


def sprite(name, w, h, frames, xorig, yorig, mask, draw):
    names = []
    for f in range(frames):
        names.append(f"{name}_{f}.png")
        png(f"{OUT}/sprites/{names[-1]}", w, h, lambda x, y, f=f: draw(f, x, y))
    with open(f"{OUT}/sprites/{name}.json", "w") as out:
        json.dump({"xorig": xorig, "yorig": yorig, "frames": names, "mask": mask}, out, indent=2)
        out.write("\n")


def ship(f, x, y, w=32, h=24):
    # A dart-shaped ship: a pale hull narrowing to the nose, a cyan canopy and an orange flame.
    cx = (w - 1) / 2
    half = (y + 1) / h * (w / 2)
    if y >= h - 3:
        return (255, 160, 40, 255) if abs(x - cx) < 3 else CLEAR
    if abs(x - cx) > half:
        return CLEAR
    if abs(x - cx) < w / 10 and h * 0.3 < y < h * 0.6:
        return (90, 230, 255, 255)
    edge = abs(x - cx) > half - 1.5
    return shade((200, 210, 230), 0.6 if edge else 1.0 - y / (3 * h))


def life(f, x, y):
    return ship(f, x, y, 16, 12)


def laser(f, x, y):
    return (255, 255, 220, 255) if x in (1, 2) else (120, 255, 160, 255)


def rock(size):
    # A lumpy rock: the radius wobbles with the angle; craters are darker.
    rng = random.Random(size)
    bumps = [rng.uniform(0.8, 1.0) for _ in range(9)]
    craters = [(rng.uniform(0.3, 0.7) * size, rng.uniform(0.3, 0.7) * size, size / 9) for _ in range(3)]

    def draw(f, x, y):
        c = (size - 1) / 2
        dx, dy = x - c, y - c
        ang = (math.atan2(dy, dx) / (2 * math.pi) + 0.5) * 9
        i = int(ang) % 9
        t = ang - int(ang)
        r = c * (bumps[i] * (1 - t) + bumps[(i + 1) % 9] * t)
        d = math.hypot(dx, dy)
        if d > r:
            return CLEAR
        k = 1.1 - 0.5 * d / r - 0.2 * (dx + dy) / (2 * c)
        for (px, py, pr) in craters:
            if math.hypot(x - px, y - py) < pr:
                k *= 0.7
        return shade((150, 120, 95), k)
    return draw


def ufo(f, x, y):
    # A saucer: a glass dome over a grey disc whose lights take turns.
    dx, dy = (x - 19.5) / 20, (y - 13) / 6
    if dx * dx + dy * dy <= 1:
        if y == 13 and x % 6 == 3:
            on = (x // 6 + f) % 2
            return (255, 240, 80, 255) if on else (200, 40, 40, 255)
        return shade((170, 175, 190), 1.1 - 0.4 * abs(dy))
    gx, gy = (x - 19.5) / 9, (y - 8) / 7
    if y <= 9 and gx * gx + gy * gy <= 1:
        return (120, 220, 255, 200)
    return CLEAR


def bomb(f, x, y):
    d = math.hypot(x - 3.5, y - 3.5)
    if d > 4:
        return CLEAR
    return (255, 255, 200, 255) if d < 1.5 else shade((255, 60, 40), 1.2 - d / 5)


def star(f, x, y):
    # A five-pointed star: the radius swings between the points and the notches.
    dx, dy = x - 7.5, y - 8
    ang = math.atan2(dy, dx) + math.pi / 2
    r = 4 + 4 * abs(math.cos(ang * 5 / 2))
    d = math.hypot(dx, dy)
    if d > r:
        return CLEAR
    return shade((255, 220, 60), 1.2 - 0.4 * d / 8)


def space(x, y):
    # Deep blue with scattered stars; the pattern tiles every 128 pixels.
    h = (x * 73856093 ^ y * 19349663) & 0xFFFF
    if h < 60:
        v = 150 + (h * 3) % 100
        return (v, v, min(255, v + 30), 255)
    k = 0.8 + 0.2 * math.sin(x * math.pi / 64) * math.sin(y * math.pi / 64)
    return shade((8, 10, 34), k)


def write_wav(name, samples, kind=0, volume=1.0, rate=RATE):
    # 8-bit mono: small files, and the crunch suits the game.
    data = bytes(int(128 + max(-1, min(1, s)) * 120) for s in samples)
    with wave.open(f"{OUT}/sounds/{name}.wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(rate)
        w.writeframes(data)
    with open(f"{OUT}/sounds/{name}.json", "w") as out:
        json.dump({"file": f"{name}.wav", "kind": kind, "volume": volume}, out)
        out.write("\n")


def tone(freq0, freq1, length, wave_of, decay=4.0):
    out, phase = [], 0.0
    n = int(length * RATE)
    for i in range(n):
        t = i / n
        phase += (freq0 + (freq1 - freq0) * t) / RATE
        out.append(wave_of(phase) * math.exp(-decay * t) * 0.5)
    return out


def square(p):
    return 1.0 if (p % 1) < 0.5 else -1.0


def noise_burst(length):
    rng = random.Random(7)
    out, low = [], 0.0
    n = int(length * RATE)
    for i in range(n):
        low += (rng.uniform(-1, 1) - low) * (0.3 - 0.25 * i / n)
        out.append(low * 2.5 * math.exp(-5 * i / n))
    return out


def tune(rate):
    # Four bars of a bass line with an arpeggio over it; it loops seamlessly.
    notes = [0, 3, 7, 10, 7, 3, 0, -2]
    out = []
    beat = int(rate * 0.25)
    for bar, root in enumerate([45, 45, 41, 43]):
        for k, n in enumerate(notes):
            f_arp = 440 * 2 ** ((root + 12 + n - 69) / 12)
            f_bass = 440 * 2 ** ((root - 12 - 69) / 12)
            for i in range(beat):
                t = i / rate
                env = math.exp(-6 * i / beat)
                out.append(0.18 * square(f_arp * t) * env + 0.25 * math.sin(2 * math.pi * f_bass * t))
    return out


def room(name, caption, instances, scroll):
    data = {
        "caption": caption, "width": 640, "height": 480, "speed": 30, "color": "0x200a08",
        "backgrounds": [{"visible": True, "background": "bg_space", "vspeed": scroll}],
        "instances": [{"x": x, "y": y, "object": o} for (o, x, y) in instances],
    }
    with open(f"{OUT}/rooms/{name}.json", "w") as out:
        json.dump(data, out, indent=1)
        out.write("\n")


for d in ("sprites", "backgrounds", "sounds", "rooms"):
    os.makedirs(f"{OUT}/{d}", exist_ok=True)
rect = {"kind": 1, "bbox_mode": 1}
disc = {"kind": 2, "bbox_mode": 1}
sprite("spr_ship", 32, 24, 1, 16, 12, {"kind": 0, "bbox_mode": 0}, ship)
sprite("spr_life", 16, 12, 1, 0, 0, rect, life)
sprite("spr_laser", 4, 12, 1, 2, 6, rect, laser)
sprite("spr_rock", 32, 32, 1, 16, 16, disc, rock(32))
sprite("spr_rock_small", 16, 16, 1, 8, 8, disc, rock(16))
sprite("spr_ufo", 40, 20, 2, 20, 10, disc, ufo)
sprite("spr_bomb", 8, 8, 1, 4, 4, disc, bomb)
sprite("spr_star", 16, 16, 1, 8, 8, disc, star)
png(f"{OUT}/backgrounds/bg_space.png", 128, 128, space)
write_wav("snd_shoot", tone(1400, 500, 0.12, square, 5))
write_wav("snd_boom", noise_burst(0.5))
write_wav("snd_hurt", tone(300, 80, 0.35, square, 3))
write_wav("snd_pickup", [s for f in (660, 880, 1320) for s in tone(f, f, 0.07, lambda p: math.sin(2 * math.pi * p), 1)])
write_wav("snd_music", tune(11025), kind=1, volume=0.6, rate=11025)
room("room_title", "Starfall", [("obj_title", 0, 0)], 1)
room("room_play", "Starfall", [("obj_game", 0, 0), ("obj_ship", 320, 440)], 2)
