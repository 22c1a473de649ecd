#!/usr/bin/env python3
"""Draws the pictures of examples/hello (a shaded ball) as PNG files, with no
library beyond the standard one. Run from the repository root."""
import math

from pngwrite import png

def ball(x, y, r=15.5):
    dx, dy = x - r, y - r
    d = math.hypot(dx, dy)
    if d > r:
        return (0, 0, 0, 0)
    light = max(0.0, 1.0 - math.hypot(dx + 5, dy + 5) / (1.6 * r))
    return (int(80 + 175 * light), int(40 + 120 * light), int(20 + 40 * light), 255)

png("examples/hello/sprites/spr_ball_0.png", 32, 32, ball)
