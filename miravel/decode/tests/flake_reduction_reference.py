#!/usr/bin/env python3
"""Writes the mip levels that the flake texture array must hold, reduced
independently with numpy.

Usage: flake_reduction_reference.py <output file>

The flake image is 16 x 8 texels, 2 slices, 3 channels, texel value
((7 x + 13 y + 5 s + 3 c) mod 17) / 16. Each level below the first is the
previous one reduced 2:1: output (x, y) sums kernel(dx, dy) times input
(2x + dx, 2y + dy) over dx, dy in {-1, 0, 1}, coordinates -1 and size
mirrored to 1 and size - 2, kernel exp(-2 (dx^2 + dy^2)) normalised to a
sum of 1. The file holds lines "level <k> <count>", each followed by the
level's values in (slice, row, column, channel) order.
"""
import sys

import numpy as np

WIDTH, HEIGHT, SLICES, CHANNELS = 16, 8, 2, 3


def image():
    s, y, x, c = np.meshgrid(np.arange(SLICES), np.arange(HEIGHT), np.arange(WIDTH),
                             np.arange(CHANNELS), indexing="ij")
    return ((7 * x + 13 * y + 5 * s + 3 * c) % 17) / 16.0


def kernel():
    d = np.arange(-1, 2)
    k = np.exp(-2.0 * (d[:, None] ** 2 + d[None, :] ** 2))
    return k / k.sum()


def reduce(level):
    k = kernel()
    padded = np.pad(level, ((0, 0), (1, 1), (1, 1), (0, 0)), mode="reflect")
    height, width = level.shape[1] // 2, level.shape[2] // 2
    out = np.zeros((level.shape[0], height, width, level.shape[3]))
    for dy in range(3):
        for dx in range(3):
            out += k[dy, dx] * padded[:, dy:dy + 2 * height:2, dx:dx + 2 * width:2, :]
    return out


def main():
    levels = [image()]
    while min(levels[-1].shape[1], levels[-1].shape[2]) >= 4:
        levels.append(reduce(levels[-1]))
    with open(sys.argv[1], "w") as out:
        for k, level in enumerate(levels):
            out.write("level %d %d\n" % (k, level.size))
            out.write(" ".join("%.9g" % v for v in level.reshape(-1)) + "\n")


if __name__ == "__main__":
    main()
