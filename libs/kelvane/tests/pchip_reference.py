#!/usr/bin/env python3
"""Writes the reference table of the PCHIP tests: random knots and values,
and the values and slopes of scipy's PchipInterpolator at the knots and at
evaluation points in and beyond the knot range.

Usage: pchip_reference.py <output table>

Table format, whitespace separated, one case after another:
  case <name> <knots n> <channels c> <points m>
  x <n values>
  f <n * c values, knot-major: f[i * c + channel]>
  d <n * c slopes of scipy's interpolant at the knots>
  xe <m values>
  fe <m * c values, point-major>
"""

import sys

import numpy as np
from scipy.interpolate import PchipInterpolator


def write_case(out, name, x, f, xe):
    """f has one row per knot and one column per channel."""
    interpolant = PchipInterpolator(x, f, axis=0, extrapolate=True)
    slopes = interpolant.derivative()(x)
    values = interpolant(xe)
    n, channels = f.shape
    out.write(f"case {name} {n} {channels} {len(xe)}\n")
    for label, data in (("x", x), ("f", f), ("d", slopes), ("xe", xe), ("fe", values)):
        out.write(label + " " + " ".join(repr(float(v)) for v in np.ravel(data)) + "\n")


def random_knots(rng, n):
    """Strictly increasing abscissae with uneven spacing."""
    return np.cumsum(rng.uniform(0.2, 2.0, n)) - 1.0


def nonzero_end_slopes(x, f):
    """Whether every channel's interpolant has non-zero slopes at both ends,
    so that the tests exercise the three-point end formula and its limit."""
    slopes = PchipInterpolator(x, f, axis=0).derivative()(x)
    return np.all(slopes[0] != 0.0) and np.all(slopes[-1] != 0.0)


def main():
    rng = np.random.default_rng(20260614)
    with open(sys.argv[1], "w", encoding="ascii") as out:
        for name, n, channels in (("single", 12, 1), ("multi", 9, 3), ("two_knots", 2, 2)):
            while True:
                x = random_knots(rng, n)
                f = rng.normal(0.0, 3.0, (n, channels))
                if nonzero_end_slopes(x, f):
                    break
            # Points before, inside and after the knots, unsorted.
            xe = rng.uniform(x[0] - 1.5, x[-1] + 1.5, 40)
            xe = np.concatenate([xe, x])
            write_case(out, name, x, f, xe)


if __name__ == "__main__":
    main()
