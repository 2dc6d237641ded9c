#!/usr/bin/python3
"""Draws the 3D view's eleven cursors (32 x 32 RGBA PNG) into Resources/Cursors.

The project's own pictures: a glyph for the navigation mode (roll, turn, move)
in the colour of the target (camera white, object yellow, point light orange),
a pin for setting the centre and a magnifier for zooming, each outlined in
black so that it shows on any background. Run once; the PNGs are committed.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from png_writer import write_png  # noqa: E402

SIZE = 32
FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "Cursors")


def canvas():
    return np.zeros((SIZE, SIZE), dtype=bool)


def grid():
    y, x = np.mgrid[0:SIZE, 0:SIZE]
    return x + 0.5, y + 0.5


def ring(mask, cx, cy, radius, width, start=0.0, end=360.0):
    x, y = grid()
    distance = np.hypot(x - cx, y - cy)
    angle = np.degrees(np.arctan2(-(y - cy), x - cx)) % 360.0
    inside = np.abs(distance - radius) <= width / 2
    mask |= inside & (angle >= start) & (angle <= end)


def segment(mask, x0, y0, x1, y1, width):
    x, y = grid()
    dx, dy = x1 - x0, y1 - y0
    t = np.clip(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0)
    mask |= np.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2


def triangle(mask, a, b, c):
    x, y = grid()

    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    mask |= ((s1 >= 0) & (s2 >= 0) & (s3 >= 0)) | ((s1 <= 0) & (s2 <= 0) & (s3 <= 0))


def disc(mask, cx, cy, radius):
    x, y = grid()
    mask |= np.hypot(x - cx, y - cy) <= radius


def roll():
    m = canvas()
    ring(m, 16, 16, 9, 2.5, 30, 330)
    triangle(m, (21, 4), (27, 9), (20, 11))
    disc(m, 16, 16, 2)
    return m


def turn():
    m = canvas()
    ring(m, 16, 16, 10, 2.5, 200, 520 - 360 + 360)
    ring(m, 16, 16, 10, 2.5, 0, 160)
    triangle(m, (4, 14), (10, 14), (7, 20))
    triangle(m, (22, 18), (28, 18), (25, 12))
    return m


def move():
    m = canvas()
    segment(m, 16, 5, 16, 27, 2.5)
    segment(m, 5, 16, 27, 16, 2.5)
    for a, b, c in [((16, 2), (12, 7), (20, 7)), ((16, 30), (12, 25), (20, 25)),
                    ((2, 16), (7, 12), (7, 20)), ((30, 16), (25, 12), (25, 20))]:
        triangle(m, a, b, c)
    return m


def set_center():
    m = canvas()
    segment(m, 5, 26, 18, 13, 2.5)
    disc(m, 21, 10, 6)
    return m


def zoom():
    m = canvas()
    ring(m, 13, 13, 8, 2.5)
    segment(m, 19, 19, 28, 28, 4)
    segment(m, 9, 13, 17, 13, 2)
    segment(m, 13, 9, 13, 17, 2)
    return m


def render(mask, colour):
    outline = mask.copy()
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            outline |= np.roll(np.roll(mask, dy, axis=0), dx, axis=1)
    rgba = np.zeros((SIZE, SIZE, 4), dtype=np.uint8)
    rgba[outline] = (0, 0, 0, 255)
    rgba[mask] = colour + (255,)
    return rgba


def main():
    os.makedirs(FOLDER, exist_ok=True)
    sets = [("", (255, 255, 255)), ("Object", (255, 220, 40)), ("PointLight", (255, 150, 40))]
    for suffix, colour in sets:
        for name, glyph in [("Roll", roll), ("Turn", turn), ("Move", move)]:
            write_png(os.path.join(FOLDER, f"{name}{suffix}Cursor.png"), render(glyph(), colour))
    write_png(os.path.join(FOLDER, "SetCenterCursor.png"), render(set_center(), (255, 255, 255)))
    write_png(os.path.join(FOLDER, "ZoomCursor.png"), render(zoom(), (255, 255, 255)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
