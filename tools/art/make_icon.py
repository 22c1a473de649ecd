#!/usr/bin/env python3
"""Draws dist/zandor-run.png, the 128x128 raster twin of dist/zandor-run.svg (a Z over a
green hill under a sun), with no library beyond the standard one. Run from the repository root."""
import math

from pngwrite import png

BLUE, GREEN, SUN, WHITE, RED = (43, 58, 103), (62, 125, 79), (242, 193, 78), (255, 255, 255), (228, 87, 46)
Z = [(34, 40), (90, 40), (42, 76), (94, 76)]


def in_rounded(x, y, x0, y0, x1, y1, r):
    cx, cy = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
    return math.hypot(x - cx, y - cy) <= r


def near_segment(x, y, a, b, half):
    (ax, ay), (bx, by) = a, b
    t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
    return math.hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)) <= half


def pixel(x, y):
    x, y = x + 0.5, y + 0.5
    if not in_rounded(x, y, 8, 8, 120, 120, 22):
        return (0, 0, 0, 0)
    colour = GREEN if y >= 84 else BLUE
    if math.hypot(x - 94, y - 34) <= 12:
        colour = SUN
    if any(near_segment(x, y, Z[i], Z[i + 1], 6) for i in range(3)):
        colour = WHITE
    if 56 <= x <= 72 and 66 <= y <= 84:
        colour = RED
    return colour + (255,)


png("dist/zandor-run.png", 128, 128, pixel)
