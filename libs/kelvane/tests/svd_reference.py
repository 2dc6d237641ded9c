#!/usr/bin/env python3
"""Writes the reference table of the singular value decomposition tests:
random matrices with numpy's singular values and thin singular vectors, and
for matrices of full column rank numpy's pseudo-inverse without cut-off.

Usage: svd_reference.py <output table>

Table format, whitespace separated, one case after another:
  case <name> <rows m> <columns n> <has pinv 0|1>
  a <m * n values, row-major>
  s <min(m, n) singular values, descending>
  u <m * k values, row-major: the thin left singular vectors>
  v <n * k values, row-major: the thin right singular vectors>
  pinv <n * m values, row-major>   (only when has pinv is 1)
"""

import sys

import numpy as np


def write_case(out, name, a, with_pinv):
    m, n = a.shape
    u, s, vt = np.linalg.svd(a, full_matrices=False)
    out.write(f"case {name} {m} {n} {1 if with_pinv else 0}\n")
    rows = [("a", a), ("s", s), ("u", u), ("v", vt.T)]
    if with_pinv:
        rows.append(("pinv", np.linalg.pinv(a, rcond=0)))
    for label, data in rows:
        out.write(label + " " + " ".join(repr(float(x)) for x in np.ravel(data)) + "\n")


def main():
    rng = np.random.default_rng(20261214)
    with open(sys.argv[1], "w", encoding="ascii") as out:
        write_case(out, "tall", rng.normal(0.0, 2.0, (6, 3)), True)
        write_case(out, "wide", rng.normal(0.0, 2.0, (3, 6)), False)
        write_case(out, "square", rng.normal(0.0, 2.0, (4, 4)), True)
        # Many wide shapes: the descending order must bring every real
        # singular value in, not a zero that the reduction left among them.
        for i, (m, n) in enumerate([(2, 5), (3, 7), (4, 6), (1, 4), (5, 8)] * 4):
            write_case(out, f"wide{i}", rng.uniform(-1.0, 1.0, (m, n)), False)
        # Pseudo-inverses of wide matrices, up to the 3 x 176 of a spectral fit.
        write_case(out, "widePinv", rng.normal(0.0, 2.0, (3, 6)), True)
        write_case(out, "spectralPinv", rng.uniform(0.0, 1.0, (3, 176)), True)
        # Tall pseudo-inverses go through a QR reduction in blocks of 16
        # reflectors: one partial block, and several with a partial last one.
        write_case(out, "tallPinv", rng.normal(0.0, 2.0, (40, 10)), True)
        write_case(out, "blockedTallPinv", rng.uniform(0.0, 1.0, (100, 40)), True)
        write_case(out, "fitTallPinv", rng.uniform(0.0, 1.0, (176, 24)), True)


if __name__ == "__main__":
    main()
