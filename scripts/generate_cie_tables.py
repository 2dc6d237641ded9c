#!/usr/bin/python3
"""Build-time generator of the CIE tables of ov-color and of Kelvane.

Both libraries compile in their standard tables from the same reference
files: the CIE observers and the 24-patch target's reflectances of
psychtoolbox (MATLAB level-5 files, read with scipy.io) and the CIE
illuminants and daylight basis of colord-data. One reader of those files and
one set of derivations serve both; each library gets the tables it uses as a
C++ source in the layout of its own header.

Usage: generate_cie_tables.py ov-color <CIETables.h> <mat-folder> <colord-folder> <output.cpp>
       generate_cie_tables.py kelvane <mat-folder> <colord-folder> <output.cpp>
"""

import math
import os
import re
import sys

import numpy as np
import scipy.io

PLANCK_C2 = 1.4388e7  # nm K, the second radiation constant of the illuminant code


def fail(message):
    sys.exit("generate_cie_tables: " + message)


# --- reading -----------------------------------------------------------------


def read_mat(folder, base, name, sampling_name):
    """Start, step and the rows (one per function) of the matrix `name` of
    folder/base.mat, sampled as its S matrix `sampling_name` says."""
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
    """The samples from `first` to `last` nm by `by`; each must be a sample of
    the table."""
    wavelengths = np.arange(first, last + by / 2, by)
    index = (wavelengths - start) / step
    k = np.rint(index).astype(int)
    if np.any(np.abs(index - k) > 1e-9) or k.min() < 0 or k.max() >= values.shape[-1]:
        fail("wavelengths %g..%g/%g are not in the table" % (first, last, by))
    return values[..., k]


# --- derivations shared by both libraries ----------------------------------------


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


def read_daylight_basis(colord):
    return read_colord(os.path.join(colord, "ref", "CIE-1986-daylight-SPD.cmf"))


def read_observer(folder, base):
    """T_xyz1931 and its kind: start, step and the rows x, y, z."""
    return read_mat(folder, base, "T_" + base[2:], "S_" + base[2:])


# --- ov-color ------------------------------------------------------------------
# Single precision tables: observers rounded as the CIE publishes them, the
# illuminants on 380 to 780 nm scaled to a mean of 1, the target's
# reflectances in the order of its layout. The arithmetic runs in Python
# floats one value at a time, in the order the library's tests were written
# against.


def c_round(value):
    """Rounds half away from zero, as C's round() (Python's round() rounds
    half to even)."""
    whole = math.trunc(value)
    if abs(value - whole) >= 0.5:
        whole += math.copysign(1.0, value)
    return float(whole)


def round_to(value, decimals):
    scale = math.pow(10.0, decimals)
    return c_round(value * scale) / scale


def round_significant(value):
    """At most 7 significant digits and at most 8 decimals."""
    if value == 0:
        return 0.0
    magnitude = math.floor(math.log10(abs(value)))
    return round_to(value, min(8, 6 - magnitude))


def gaussian_smoothed(values, r):
    """The Gaussian smoothing the library's resampler applies before moving to
    a coarser set (r source steps per target step): sigma r/3 samples, cut at
    ceil(2r), each row renormalised."""
    sigma = r / 3.0
    cut = math.ceil(2.0 * r)
    n = len(values)
    out = []
    for i in range(n):
        total = 0.0
        weights = 0.0
        for j in range(max(0, i - cut), min(n - 1, i + cut) + 1):
            d = float(j - i) / sigma
            w = math.exp(-0.5 * d * d)
            total += w * values[j]
            weights += w
        out.append(total / weights)
    return out


def read_contract(header):
    """The sizes and illuminant names the library's CIETables.h declares."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    constants = {
        name: float(value)
        for name, value in re.findall(r"inline constexpr \w+(?:::\w+)? (\w+) = ([0-9.]+)f?;", text)
    }
    names = re.search(r"illuminantNames = \{([^}]*)\}", text)
    if not names:
        fail(header + ": no illuminantNames")
    constants["illuminantNames"] = re.findall(r'"(\w+)"', names.group(1))
    return constants


def ov_observer_1931(folder):
    start, step, rows = read_observer(folder, "T_xyz1931")
    target = 5.0
    smoothed = np.array([[round_significant(v) for v in gaussian_smoothed(list(map(float, row)),
                                                                           target / step)]
                         for row in rows])
    return 360.0, target, subsampled(start, step, smoothed, 360, 830, target)


def ov_rounded_observer(folder, base, first, decimals):
    start, step, rows = read_observer(folder, base)
    picked = subsampled(start, step, rows, first, 830, 5)
    return float(first), 5.0, [[round_to(float(v), decimals) for v in row] for row in picked]


def ov_illuminant(colord, name, contract):
    first = contract["illuminantFirstWavelength"]
    step = contract["illuminantStep"]
    last = first + step * (contract["illuminantCount"] - 1)
    if name == "D75":
        start, by, basis = read_daylight_basis(colord)
        spectrum = daylight(basis, 7500)
    else:
        start, by, rows = read_colord(os.path.join(colord, "illuminant", "CIE-%s.sp" % name))
        spectrum = rows[0]
    values = [float(v) for v in subsampled(start, by, spectrum, first, last, step)]
    total = 0.0
    for v in values:
        total += v
    mean = total / float(len(values))
    if not mean > 0:
        fail("illuminant %s without power" % name)
    return [v / mean for v in values]


def ov_target(folder, contract):
    """The target's rows follow its 4 by 6 layout, bottom row first within
    each column and the columns from right to left: row k is the patch in
    layout row 3 - k mod 4 and column 5 - floor(k / 4) (both from 0), so row
    0 is black and row 20 white."""
    patches = int(contract["tintboardPatchCount"])
    start, step, reading_order = read_mat(folder, "sur_macbeth", "sur_macbeth", "S_macbeth")
    if reading_order.shape[0] != patches:
        fail("sur_macbeth: unexpected table shape")
    first = contract["tintboardFirstWavelength"]
    by = contract["tintboardStep"]
    last = first + by * (contract["tintboardWavelengthCount"] - 1)
    picked = subsampled(start, step, reading_order, first, last, by)
    return [picked[(3 - k % 4) * 6 + (5 - k // 4)] for k in range(patches)]


def float_literal(value):
    """Shortest round trip for a float, always with a decimal point or
    exponent."""
    text = "%.9g" % value
    if not any(c in text for c in ".en"):
        text += ".0"
    return text + "f"


def float_values(values):
    out = ["{"]
    for i, v in enumerate(values):
        if i % 8 == 0:
            out.append("\n        ")
        out.append(float_literal(float(v)) + ("," if i % 8 == 7 else ", "))
    out.append("}")
    return "".join(out)


def ov_observer_text(name, count, table):
    first, step, rows = table
    if len(rows) != 3 or any(len(row) != count for row in rows):
        fail(name + ": unexpected number of samples")
    text = "const ObserverTable<%d> %s = {%.1ff, %.1ff, {" % (count, name, first, step)
    for row in rows:
        text += float_values(row) + ","
    return text + "}};\n\n"


def ov_color_source(header, mat_folder, colord):
    contract = read_contract(header)
    names = contract["illuminantNames"]
    out = ("// Generated at build time by generate_cie_tables from Debian's data packages.\n"
           "// Do not edit.\n\n#include \"CIETables.h\"\n\nnamespace ov::cie_tables {\n\n")
    out += ov_observer_text("observer1931", int(contract["observer1931Count"]),
                            ov_observer_1931(mat_folder))
    out += ov_observer_text("observer1964", int(contract["observer1964Count"]),
                            ov_rounded_observer(mat_folder, "T_xyz1964", 360, 8))
    out += ov_observer_text("observer2006", int(contract["observer2006Count"]),
                            ov_rounded_observer(mat_folder, "T_xyzCIEPhys2", 390, 6))
    out += "const float illuminantSpectra[%d][%d] = {" % (len(names), contract["illuminantCount"])
    for name in names:
        out += "\n    // %s\n    " % name + float_values(ov_illuminant(colord, name, contract)) + ","
    out += "\n};\n\n"
    target = ov_target(mat_folder, contract)
    out += "const float tintboardReflectances[%d][%d] = {" % (
        contract["tintboardPatchCount"], contract["tintboardWavelengthCount"])
    for patch in target:
        out += "\n    " + float_values(patch) + ","
    out += "\n};\n\n} // namespace ov::cie_tables\n"
    return out


# --- Kelvane -----------------------------------------------------------------------
# Double precision tables at the sampling of the sources, and what the
# colour core derives from them: Robertson's lines and the CIE 2006 model.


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


def double_literal(v):
    text = repr(float(v))
    return text if ("." in text or "e" in text or "n" in text) else text + ".0"


def array(name, ctype, values, per_line=6):
    values = list(values)
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ", ".join(double_literal(v) for v in values[i:i + per_line]) + ",")
    return "const %s %s = {\n%s\n};\n" % (ctype, name, "\n".join(lines))


def nested(name, ctype, rows):
    body = []
    for row in rows:
        body.append("    { " + ", ".join(double_literal(v) for v in row) + " },")
    return "const %s %s = {\n%s\n};\n" % (ctype, name, "\n".join(body))


def kelvane_source(mat_folder, colord):
    observers = []
    for base in ("T_xyz1931", "T_xyz1964"):
        start, step, t = read_observer(mat_folder, base)
        observers.append(subsampled(start, step, t, 360, 830, 1))
    cmf_wavelengths = np.arange(360.0, 831.0)

    start, step, basis = read_daylight_basis(colord)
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

    out = ["// Generated by scripts/generate_cie_tables.py from colord-data and",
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
    return "\n".join(out) + "\n"


def write(output, text):
    """Beside the target, then renamed: an interrupted run leaves no
    half-written source behind."""
    temporary = output + ".tmp"
    with open(temporary, "w", encoding="ascii") as f:
        f.write(text)
    os.replace(temporary, output)


def main():
    arguments = sys.argv[1:]
    if len(arguments) == 5 and arguments[0] == "ov-color":
        header, mat_folder, colord, output = arguments[1:]
        write(output, ov_color_source(header, mat_folder, colord))
    elif len(arguments) == 4 and arguments[0] == "kelvane":
        mat_folder, colord, output = arguments[1:]
        write(output, kelvane_source(mat_folder, colord))
    else:
        fail("usage:\n  generate_cie_tables.py ov-color <CIETables.h> <mat-folder> <colord-folder> "
             "<output.cpp>\n  generate_cie_tables.py kelvane <mat-folder> <colord-folder> <output.cpp>")


if __name__ == "__main__":
    main()
