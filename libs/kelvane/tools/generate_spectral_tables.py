#!/usr/bin/python3
"""Build-time generator of Kelvane's spectral reference tables.

Reads the CIE illuminants and the daylight basis of colord-data and the CIE
observers and CIE 2006 model tables of psychtoolbox (MATLAB level-5 files,
read with scipy.io), derives the tables the colour core uses and writes them
as a C++ source file.

Usage: generate_spectral_tables.py <mat-folder> <colord-folder> <output.cpp>
"""

import os
import sys

import numpy as np
import scipy.io

PLANCK_C2 = 1.4388e7  # nm K, the second radiation constant of the illuminant code


def fail(message):
    sys.exit("generate_spectral_tables: " + message)


def read_mat(folder, base, name, sampling_name):
    path = os.path.join(folder, base + ".mat")
    try:
        contents = scipy.io.loadmat(path)
    except (OSError, ValueError) as error:
        fail("%s: %s" % (path, error))
    if name not in contents or sampling_name not in contents:
        fail("%s: expected the matrices %s and %s" % (path, name, sampling_name))
    start, step, count = (float(v) for v in np.ravel(contents[sampling_name]))
    values = np.asarray(contents[name], dtype=float)
    if values.shape[0] == int(count) and values.ndim == 2:
        values = values.T
    if values.shape[-1] != int(count):
        fail("%s: %s does not hold %d samples" % (path, name, int(count)))
    return start, step, np.atleast_2d(values)


def read_colord(path):
    """Start, step and the rows of values of a colord .sp or .cmf file."""
    try:
        with open(path, encoding="ascii") as f:
            lines = f.read().splitlines()
    except OSError as error:
        fail("%s: %s" % (path, error))
    fields = {}
    rows = []
    in_data = False
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] == "BEGIN_DATA":
            in_data = True
        elif words[0] == "END_DATA":
            in_data = False
        elif in_data:
            rows.append([float(w) for w in words])
        elif len(words) == 2:
            fields[words[0]] = words[1]
    try:
        start = float(fields["SPECTRAL_START_NM"])
        end = float(fields["SPECTRAL_END_NM"])
        bands = int(fields["SPECTRAL_BANDS"])
    except (KeyError, ValueError):
        fail(path + ": no spectral range")
    if not rows or any(len(r) != bands for r in rows) or bands < 2:
        fail(path + ": the data do not match the band count")
    return start, (end - start) / (bands - 1), np.array(rows)


def subsampled(start, step, values, first, last, by):
    wavelengths = np.arange(first, last + by / 2, by)
    index = (wavelengths - start) / step
    k = np.rint(index).astype(int)
    if np.any(np.abs(index - k) > 1e-9) or k.min() < 0 or k.max() >= values.shape[-1]:
        fail("wavelengths %g..%g/%g are not in the table" % (first, last, by))
    return values[..., k]


def daylight(basis, nominal_kelvin):
    """CIE daylight from S0, S1, S2 with M1 and M2 rounded to three decimals,
    as the CIE computed its D-series tables."""
    t = nominal_kelvin * 1.4388 / 1.4380
    if t <= 7000:
        xd = -4.6070e9 / t**3 + 2.9678e6 / t**2 + 0.09911e3 / t + 0.244063
    else:
        xd = -2.0064e9 / t**3 + 1.9018e6 / t**2 + 0.24748e3 / t + 0.237040
    yd = -3.000 * xd * xd + 2.870 * xd - 0.275
    m = 0.0241 + 0.2562 * xd - 0.7341 * yd
    m1 = round((-1.3515 - 1.7703 * xd + 5.9114 * yd) / m, 3)
    m2 = round((0.0300 - 31.4424 * xd + 30.0717 * yd) / m, 3)
    return basis[0] + m1 * basis[1] + m2 * basis[2]


def robertson_lines(cmf_wavelengths, cmf):
    """Robertson's isotemperature lines from their definition: the CIE 1960
    u, v of a Planckian radiator at each reciprocal temperature (per
    megakelvin) and the slope t = -du/dv of the locus there.

    The radiator is written as lambda^-4 B(x), B(x) = x / (e^x - 1),
    x = c2 m / (1e6 lambda): Planck's law times a factor that does not depend
    on the wavelength, which keeps m = 0 (lambda^-4) regular."""
    lam = cmf_wavelengths
    rows = []
    for m in list(range(0, 101, 10)) + list(range(125, 601, 25)):
        x = PLANCK_C2 * m / (1e6 * lam)
        if m == 0:
            b = np.ones_like(lam)
            db = np.full_like(lam, -0.5)
        else:
            em1 = np.expm1(x)
            b = x / em1
            db = (em1 - x * (em1 + 1.0)) / (em1 * em1)
        s = lam**-4 * b
        ds = lam**-4 * db * PLANCK_C2 / (1e6 * lam)
        X, Y, Z = cmf @ s
        dX, dY, dZ = cmf @ ds
        d = X + 15 * Y + 3 * Z
        dd = dX + 15 * dY + 3 * dZ
        u, v = 4 * X / d, 6 * Y / d
        du = (4 * dX * d - 4 * X * dd) / (d * d)
        dv = (6 * dY * d - 6 * Y * dd) / (d * d)
        rows.append((m, u, v, -du / dv))
    return rows


def physiological_tables(folder):
    """The CIE 2006 model tables on 390..780 nm at 5 nm."""
    start, step, cone = read_mat(folder, "T_log10coneabsorbance_ss", "T_log10coneabsorbance_ss",
                                 "S_log10coneabsorbance_ss")
    cone = subsampled(start, step, cone, 390, 780, 5).T.copy()
    # The S absorbance is undefined from 620 nm on; an exact 0.0 marks it.
    cone[np.arange(390, 781, 5) >= 620, 2] = 0.0

    start, step, mac = read_mat(folder, "den_mac_bone", "den_mac_bone", "S_mac_bone")
    # Relative to the peak at 460 nm, as the model tabulates it.
    mac = subsampled(start, step, mac[0], 390, 780, 5) / subsampled(
        start, step, mac[0], 460, 460, 5)[0]

    lens = []
    for part in (1, 2):
        start, step, values = read_mat(folder, "den_lens_cie_%d" % part, "den_lens_cie_%d" % part,
                                       "S_lens_cie_%d" % part)
        wavelengths = start + step * np.arange(values.shape[-1])
        full = np.zeros(79)
        grid = np.arange(390, 781, 5)
        inside = (grid >= wavelengths[0]) & (grid <= wavelengths[-1])
        full[inside] = subsampled(start, step, values[0], grid[inside][0], grid[inside][-1], 5)
        lens.append(full)
    # No package carries the lens rows below 400 nm: 390 nm is the model's
    # printed row, 395 nm lies on the straight line between 390 and 400 nm.
    for table, at390 in zip(lens, (0.809599, 1.633701)):
        table[0] = at390
        table[1] = 0.5 * (at390 + table[2])
    return cone, mac, lens[0], lens[1]


def literal(v):
    text = repr(float(v))
    return text if ("." in text or "e" in text or "n" in text) else text + ".0"


def array(name, ctype, values, per_line=6):
    values = list(values)
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ", ".join(literal(v) for v in values[i:i + per_line]) + ",")
    return "const %s %s = {\n%s\n};\n" % (ctype, name, "\n".join(lines))


def nested(name, ctype, rows):
    body = []
    for row in rows:
        body.append("    { " + ", ".join(literal(v) for v in row) + " },")
    return "const %s %s = {\n%s\n};\n" % (ctype, name, "\n".join(body))


def main():
    if len(sys.argv) != 4:
        fail("usage: generate_spectral_tables.py <mat-folder> <colord-folder> <output.cpp>")
    mat_folder, colord, output = sys.argv[1:]

    observers = []
    for base in ("T_xyz1931", "T_xyz1964"):
        start, step, t = read_mat(mat_folder, base, base, "S_" + base[2:])
        observers.append(subsampled(start, step, t, 360, 830, 1))
    cmf_wavelengths = np.arange(360.0, 831.0)

    start, step, basis = read_colord(os.path.join(colord, "ref", "CIE-1986-daylight-SPD.cmf"))
    basis = subsampled(start, step, basis, 300, 830, 5)
    d50 = daylight(basis, 5000)
    start, step, published = read_colord(os.path.join(colord, "illuminant", "CIE-D50.sp"))
    check = subsampled(start, step, published[0] * 100, 380, 780, 5)
    # colord carries three significant digits.
    if np.any(np.abs(check - d50[16:97]) > 0.005 * np.abs(d50[16:97]) + 0.01):
        fail("the daylight basis does not give colord's D50")

    start, step, d65 = read_colord(os.path.join(colord, "illuminant", "CIE-D65.sp"))
    d65 = subsampled(start, step, d65[0] * 100, 300, 830, 5)
    d65 = np.interp(np.arange(300.0, 831.0), np.arange(300.0, 831.0, 5), d65)

    fluorescent = []
    for n in (1, 2, 3, 7, 8, 9, 10, 11, 12):
        start, step, f = read_colord(os.path.join(colord, "illuminant", "CIE-F%d.sp" % n))
        fluorescent.append(subsampled(start, step, f[0] * 100, 380, 780, 5))

    cone, mac, lens1, lens2 = physiological_tables(mat_folder)
    robertson = robertson_lines(cmf_wavelengths, observers[0])

    out = ["// Generated by tools/generate_spectral_tables.py from colord-data and",
           "// psychtoolbox reference files. Do not edit.",
           "",
           '#include "Core/Common/ColorTransform/SpectralTables.h"',
           "",
           "namespace kelvane::tables {",
           ""]
    for name, obs in (("cie1931", observers[0]), ("cie1964", observers[1])):
        out.append(nested(name + "[3][cmfCount]", "double", obs))
    out.append(array("daylightD50[daylightD50Count]", "double", d50))
    out.append(array("daylightD65[daylightD65Count]", "float",
                     np.asarray(d65, dtype=np.float32)))
    out.append(nested("fluorescent[fluorescentTables][fluorescentCount]", "double", fluorescent))
    out.append(nested("coneLogAbsorbance[physiologicalCount][3]", "double", cone))
    out.append(array("macularDensity[physiologicalCount]", "double", mac))
    out.append(array("lensDensityAged[physiologicalCount]", "double", lens1))
    out.append(array("lensDensityFixed[physiologicalCount]", "double", lens2))
    out.append(nested("robertsonLines[robertsonCount][4]", "double", robertson))
    out.append("} // namespace kelvane::tables")
    text = "\n".join(out) + "\n"
    temporary = output + ".tmp"
    with open(temporary, "w", encoding="ascii") as f:
        f.write(text)
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
