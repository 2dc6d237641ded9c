#!/usr/bin/env python3
"""Evaluates a second-generation car paint independently with numpy: one GGX
lobe plus a Lambert term, times the colour table sampled bilinearly over
(theta-half, theta-difference), without coat or flakes.

Usage: car_paint2_reference.py <input file> <output file>

Input: a line "kd weight roughness f0", a line "width height", a line of the
table's width x height x 3 values (row after row), then one line per
direction pair: view (A, 3 values), light (B, 3 values). Output: the three
values per pair, one pair per line.
"""
import sys

import numpy as np


def ggx(kd, weight, roughness, f0, a, b):
    h = (a + b) / np.linalg.norm(a + b)
    v = a @ h
    if v < 0:
        return 0.0
    result = kd / np.pi * b[2]
    t = h[2]
    alpha = roughness ** 2
    f = np.clip((1 - v) ** 5 * (1 - f0) + f0, 0, 1)
    g = (2 * a[2] / (a[2] + np.sqrt((1 - alpha) * a[2] ** 2 + alpha))
         * 2 * b[2] / (b[2] + np.sqrt((1 - alpha) * b[2] ** 2 + alpha)))
    if alpha > 0:
        e = alpha / (1 - t * t + t * t * alpha)
        d = 1.0 if t * t >= 1 else e * e
        result += 1 / (4 * np.pi) / (alpha * a[2]) * f * weight * d * g
    return result


def sample(table, x, y):
    height, width, _ = table.shape
    x0, y0 = int(np.floor(x)), int(np.floor(y))
    fx, fy = x - x0, y - y0

    def at(i, j):
        return table[min(max(j, 0), height - 1), min(max(i, 0), width - 1)]

    return ((1 - fx) * (1 - fy) * at(x0, y0) + fx * (1 - fy) * at(x0 + 1, y0)
            + (1 - fx) * fy * at(x0, y0 + 1) + fx * fy * at(x0 + 1, y0 + 1))


def main():
    with open(sys.argv[1]) as f:
        kd, weight, roughness, f0 = map(float, f.readline().split())
        width, height = map(int, f.readline().split())
        table = np.array(f.readline().split(), dtype=np.float64).reshape(height, width, 3)
        pairs = [np.array(line.split(), dtype=np.float64) for line in f if line.strip()]
    with open(sys.argv[2], "w") as out:
        for pair in pairs:
            a, b = pair[:3], pair[3:]
            h = (a + b) / np.linalg.norm(a + b)
            theta_h = np.arccos(np.clip(h[2], -1, 1))
            theta_d = np.arccos(np.clip(h @ (b / np.linalg.norm(b)), -1, 1))
            colour = sample(table, theta_h / (np.pi / 2) * width - 0.5,
                            theta_d / (np.pi / 2) * height - 0.5)
            value = ggx(kd, weight, roughness, f0, a, b) * colour
            out.write(" ".join("%.9g" % x for x in value) + "\n")


if __name__ == "__main__":
    main()
