#!/usr/bin/env python3
"""Writes minimum-norm reconstructions (T · pinv(A))^T computed by numpy, the
reference of the spectral solver's kind-0 path.

Each case: a line "rows columns targetRows", then A (rows x columns), T
(targetRows x columns) and the expected (T · A+)^T (rows x targetRows), every
matrix row by row, one line per row. pinv's cutoff is rcond times the largest
singular value; rcond = max(m, n) * 1e-9 matches the solver's tolerance rule."""
import sys

import numpy as np


def write_matrix(out, m):
    for row in m:
        out.write(" ".join(repr(float(v)) for v in row) + "\n")


def main(path):
    rng = np.random.default_rng(20261214)
    cases = []
    # A well-conditioned three-channel projection on 12 wavelengths.
    a = rng.uniform(0.0, 1.0, (3, 12))
    cases.append((a, np.eye(12)))
    # A projection whose third row nearly repeats the sum of the first two:
    # its smallest singular value falls below the cutoff and is dropped.
    b = rng.uniform(0.0, 1.0, (3, 9))
    b[2] = b[0] + b[1] + 1e-13 * rng.uniform(-1.0, 1.0, 9)
    cases.append((b, rng.uniform(-1.0, 1.0, (4, 9))))
    # More channels than wavelengths.
    c = rng.uniform(-1.0, 1.0, (5, 4))
    cases.append((c, rng.uniform(0.0, 2.0, (2, 4))))
    with open(path, "w") as out:
        out.write(f"{len(cases)}\n")
        for a, t in cases:
            rcond = max(a.shape) * 1e-9
            expected = (t @ np.linalg.pinv(a, rcond=rcond)).T
            out.write(f"{a.shape[0]} {a.shape[1]} {t.shape[0]}\n")
            write_matrix(out, a)
            write_matrix(out, t)
            write_matrix(out, expected)


if __name__ == "__main__":
    main(sys.argv[1])
