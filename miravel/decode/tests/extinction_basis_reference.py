#!/usr/bin/env python3
"""Computes the adaptive extinction basis independently with numpy.

Usage: extinction_basis_reference.py <input file> <output file>

Input: a line "n", a line of n extinction values, then n lines of the
three from-spectral weights S(j, 0..2). Output: a line of the four cluster
coefficients sigma and a line of the 4 x 3 matrix P = M S, column after
column. The clustering: x = sqrt((e - lo) / range), centres 0, 1/3, 2/3, 1,
assignments -1, then k-means with at most 99 iterations (nearest centre,
lowest index on ties, float32 distances; empty clusters get u / 2^32 of one
MT19937 draw, seeded 5489, scaled to the values' range).
"""
import sys

import numpy as np


class MT19937:
    def __init__(self, seed):
        self.mt = [0] * 624
        self.index = 624
        self.mt[0] = seed
        for i in range(1, 624):
            self.mt[i] = (1812433253 * (self.mt[i - 1] ^ (self.mt[i - 1] >> 30)) + i) & 0xFFFFFFFF

    def draw(self):
        if self.index >= 624:
            for i in range(624):
                y = (self.mt[i] & 0x80000000) | (self.mt[(i + 1) % 624] & 0x7FFFFFFF)
                self.mt[i] = self.mt[(i + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
            self.index = 0
        y = self.mt[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y


def kmeans(x, centres, assignments, max_iterations):
    x = x.astype(np.float32)
    vmin, vmax = np.float32(x.min()), np.float32(x.max())
    generator = MT19937(5489)
    iteration = 0
    while True:
        iteration += 1
        if iteration >= max_iterations:
            return False, centres, assignments
        previous = assignments.copy()
        distances = np.abs(x[:, None] - centres[None, :].astype(np.float32))
        assignments = np.argmin(distances, axis=1)
        for m in range(len(centres)):
            members = x[assignments == m]
            if len(members):
                centres[m] = np.float32(np.sum(members.astype(np.float64)) / len(members))
            else:
                u = np.float32(generator.draw() / 2.0 ** 32)
                centres[m] = np.float32(u * (vmax - vmin) + vmin)
        if np.array_equal(previous, assignments):
            return True, centres, assignments


def main():
    with open(sys.argv[1]) as f:
        n = int(f.readline())
        e = np.array(f.readline().split(), dtype=np.float32)
        s = np.array([f.readline().split() for _ in range(n)], dtype=np.float64)
    lo, hi = float(e.min()), float(e.max())
    span = hi - lo
    if span < 1e-10:
        sigma = np.array([(lo + hi) / 2, 0, 0, 0])
        assignments = np.zeros(n, dtype=int)
    else:
        x = np.sqrt((e.astype(np.float64) - lo) / span)
        centres = np.array([0, 1 / 3, 2 / 3, 1], dtype=np.float32)
        _, centres, assignments = kmeans(x, centres, np.full(n, -1), 100)
        sigma = centres.astype(np.float64) ** 2 * span + lo
    m = np.zeros((4, n))
    m[assignments, np.arange(n)] = 1.0
    p = m @ s
    with open(sys.argv[2], "w") as out:
        out.write(" ".join("%.9g" % v for v in sigma) + "\n")
        out.write(" ".join("%.9g" % v for v in p.T.reshape(-1)) + "\n")


if __name__ == "__main__":
    main()
