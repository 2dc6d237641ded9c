#!/usr/bin/python3
"""Writes the CIE 2006 2 degree energy-based cone fundamentals (psychtoolbox's
T_cones_ss2.mat, each peaking at 1) on 390 to 780 nm at 5 nm: one line per
wavelength, L M S.

Usage: cone_reference.py <output> <mat-folder>
"""

import os
import sys

import numpy as np
import scipy.io

output, folder = sys.argv[1], sys.argv[2]
contents = scipy.io.loadmat(os.path.join(folder, "T_cones_ss2.mat"))
start, step, count = (float(v) for v in np.ravel(contents["S_cones_ss2"]))
cones = np.asarray(contents["T_cones_ss2"], dtype=float)
wavelengths = np.arange(390, 781, 5)
index = np.rint((wavelengths - start) / step).astype(int)
if index.min() < 0 or index.max() >= int(count):
    sys.exit("cone_reference.py: T_cones_ss2 does not cover 390 to 780 nm")
with open(output, "w", encoding="ascii") as f:
    for k in index:
        f.write("%.17g %.17g %.17g\n" % tuple(cones[:, k]))
