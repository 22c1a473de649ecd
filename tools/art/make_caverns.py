#!/usr/bin/env python3
"""Draws the pictures of examples/caverns and lays out its rooms from the text
maps below. Run from the repository root; it rewrites examples/caverns/sprites,
backgrounds and rooms (objects and game.json are written by hand)."""
import json, math, os

from pngwrite import png

OUT = "examples/caverns"
CELL = 32
CLEAR = (0, 0, 0, 0)

# '#' wall, 'P' player start, 'c' coin, 'e' enemy, 'D' door to the next room.
MAPS = {
    "room_first": [
        "####################",
        "#..................#",
        "#..................#",
        "#..c.c.c...........#",
        "#.#######......c.c.#",
        "#.............######",
        "#..c...............#",
        "######.....c.c.....#",
        "#.........######...#",
        "#..c.c.............#",
        "#.#####.......c.c..#",
        "#............#######",
        "#P........e.......D#",
        "####################",
        "####################",
    ],
    "room_second": [
        "####################",
        "#D...............c.#",
        "####.........#######",
        "#......c.c.........#",
        "#.....#####...e....#",
        "#.c.........#####..#",
        "####...............#",
        "#.......c.c.c......#",
        "#......#######.....#",
        "#..c..........e..c.#",
        "#..###.....#########",
        "#..................#",
        "#P......e.....c.c..#",
        "####################",
        "####################",
    ],
}


def sprite(name, w, h, frames, xorig, yorig, mask):
    """Writes the frames (functions of frame, x, y) and the sprite's record."""
    names = []
    for f in range(frames):
        names.append(f"{name}_{f}.png")
        png(f"{OUT}/sprites/{names[-1]}", w, h, lambda x, y, f=f: draw[name](f, x, y))
    with open(f"{OUT}/sprites/{name}.json", "w") as out:
        json.dump({"xorig": xorig, "yorig": yorig, "frames": names, "mask": mask}, out, indent=2)
        out.write("\n")


def shade(rgb, k):
    return tuple(max(0, min(255, int(c * k))) for c in rgb) + (255,)


def player(f, x, y):
    # A little miner in blue overalls with a lamp on the helmet; frame 1 faces left.
    if f == 1:
        x = 19 - x
    if y < 8:
        if 3 <= x <= 16 and (y >= 3 or 6 <= x <= 13):
            return (14, 230, 255, 255) if (x >= 14 and 3 <= y <= 5) else shade((230, 180, 40), 1 - y / 20)
        return CLEAR
    if y < 14:
        if 5 <= x <= 14:
            return (20, 20, 30, 255) if (x == 12 and y == 10) else (240, 190, 150, 255)
        return CLEAR
    if y < 24:
        if 2 <= x <= 17:
            return shade((50, 90, 200), 1.1 - (x / 40))
        return CLEAR
    if 4 <= x <= 8 or 11 <= x <= 15:
        return (60, 40, 30, 255)
    return CLEAR


def wall(f, x, y):
    # Stone bricks: two rows of offset bricks with dark mortar.
    row = y // 16
    bx = (x + (8 if row else 0)) % 16
    if y % 16 in (0, 15) or bx in (0, 15):
        return (40, 34, 30, 255)
    grain = ((x * 7 + y * 13) % 11) / 40
    return shade((120, 104, 90), 0.85 + grain)


def coin(f, x, y):
    # A spinning coin: the ellipse narrows over the four frames.
    rx = [7.5, 5.5, 2.5, 5.5][f]
    dx, dy = (x - 7.5) / rx, (y - 7.5) / 7.5
    d = dx * dx + dy * dy
    if d > 1:
        return CLEAR
    return shade((255, 210, 40), 1.1 - 0.4 * d) if d > 0.45 else shade((255, 235, 120), 1.0)


def enemy(f, x, y):
    # A purple blob with eyes; frame 1 squashes for the walk.
    top = 4 if f == 0 else 7
    if y < top:
        return CLEAR
    dx, dy = (x - 11.5) / 12, (y - 19.5) / (20 - top)
    if dx * dx + dy * dy > 1:
        return CLEAR
    if y in range(top + 4, top + 8) and x in (7, 8, 15, 16):
        return (255, 255, 255, 255)
    return shade((150, 60, 190), 1.2 - 0.5 * (dx * dx + dy * dy))


def bullet(f, x, y):
    return (255, 250, 200, 255) if 1 <= x <= 6 else (255, 150, 40, 255)


def door(f, x, y):
    # A wooden door; the open frame shows the dark passage.
    if x < 3 or x > 28 or y < 2:
        return (70, 60, 55, 255)
    if f == 1:
        return (10, 8, 20, 255) if x > 8 else shade((140, 90, 40), 0.9)
    if x == 15 or x == 16:
        return (60, 35, 15, 255)
    if x == 24 and y == 18:
        return (250, 220, 90, 255)
    return shade((150, 95, 45), 0.9 + ((y * 3) % 7) / 40)


SEGMENTS = {  # seven-segment digits: a b c d e f g
    0: "abcdef", 1: "bc", 2: "abdeg", 3: "abcdg", 4: "bcfg",
    5: "acdfg", 6: "acdefg", 7: "abc", 8: "abcdefg", 9: "abcdfg",
}


def digits(f, x, y):
    on = SEGMENTS[f]
    lit = ((y in (0, 1) and 2 <= x <= 9 and "a" in on) or
           (x in (10, 11) and 1 <= y <= 7 and "b" in on) or
           (x in (10, 11) and 8 <= y <= 14 and "c" in on) or
           (y in (14, 15) and 2 <= x <= 9 and "d" in on) or
           (x in (0, 1) and 8 <= y <= 14 and "e" in on) or
           (x in (0, 1) and 1 <= y <= 7 and "f" in on) or
           (y in (7, 8) and 2 <= x <= 9 and "g" in on))
    return (255, 240, 160, 255) if lit else CLEAR


def heart(f, x, y):
    dx, dy = (x - 7.5) / 8, (y - 6) / 8
    if (dx * dx + (dy - 0.6 * math.sqrt(abs(dx))) ** 2) > 0.6:
        return CLEAR
    return shade((230, 40, 60), 1.1 - 0.3 * (dx * dx + dy * dy))


def cave(x, y):
    # Dark rock, tiling seamlessly (the pattern repeats every 64 pixels).
    v = (math.sin(x * math.pi / 16) + math.sin(y * math.pi / 8 + x * math.pi / 32)) / 4
    return shade((34, 28, 40), 1 + v)


draw = {"spr_player": player, "spr_wall": wall, "spr_coin": coin, "spr_enemy": enemy,
        "spr_bullet": bullet, "spr_door": door, "spr_digits": digits, "spr_heart": heart}


def room(name, rows, caption):
    instances = []
    place = {  # object, offset of the instance from the cell's top-left corner
        "#": ("obj_wall", 0, 0), "c": ("obj_coin", 16, 16), "D": ("obj_door", 0, 0),
        "P": ("obj_player", 16, 18), "e": ("obj_enemy", 16, 22),
    }
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            if ch in place:
                obj, dx, dy = place[ch]
                instances.append({"x": c * CELL + dx, "y": r * CELL + dy, "object": obj})
    instances.append({"x": 0, "y": 0, "object": "obj_hud"})
    data = {
        "caption": caption, "width": len(rows[0]) * CELL, "height": len(rows) * CELL, "speed": 30,
        "color": "0x281c1c",
        "backgrounds": [{"visible": True, "background": "bg_cave", "htiled": True, "vtiled": True}],
        "instances": instances,
    }
    with open(f"{OUT}/rooms/{name}.json", "w") as out:
        json.dump(data, out, indent=1)
        out.write("\n")


for d in ("sprites", "backgrounds", "rooms"):
    os.makedirs(f"{OUT}/{d}", exist_ok=True)
rect = {"kind": 1, "bbox_mode": 1}
sprite("spr_player", 20, 28, 2, 10, 14, rect)
sprite("spr_wall", 32, 32, 1, 0, 0, rect)
sprite("spr_coin", 16, 16, 4, 8, 8, {"kind": 2, "bbox_mode": 1})
sprite("spr_enemy", 24, 20, 2, 12, 10, rect)
sprite("spr_bullet", 8, 4, 1, 4, 2, rect)
sprite("spr_door", 32, 32, 2, 0, 0, rect)
sprite("spr_digits", 12, 16, 10, 0, 0, rect)
sprite("spr_heart", 16, 14, 1, 0, 0, rect)
png(f"{OUT}/backgrounds/bg_cave.png", 64, 64, cave)
room("room_first", MAPS["room_first"], "Caverns: the upper hall")
room("room_second", MAPS["room_second"], "Caverns: the deep gallery")
