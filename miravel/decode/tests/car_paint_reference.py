#!/usr/bin/env python3
"""Writes a first-generation car paint and its BRDF, evaluated independently
with numpy from the formulas of the car-paint BRDF, its colour table and the
CPU decoder's hue rotation.

Usage: car_paint_reference.py <material file> <reference file>

The material "reference": one Cook-Torrance lobe (0.5, 0.3, 0.05), diffuse
0.25, binder index 1.5 without solid-angle compression, a 4 x 4 x 4 colour
table of 3 channels, the default preset's hue rotation of 30 degrees, no
flakes. The reference file holds one line per direction pair: view (3),
light (3), then the three output values.
"""
import sys

import h5py
import numpy as np

LIBVER = ("v108", "v108")
REPRESENTATIONS = "com.orvane.Enumeration<com.orvane.Representation>"
OPERATORS = "com.orvane.Collection<com.orvane.ResourceOperator>"
TEXT = h5py.string_dtype("utf-8")

KD = 0.25
LOBE = (0.5, 0.3, 0.05)
ETA = 1.5
HUE = 30.0
SHAPE = (4, 4, 4, 3)
TABLE = (0.2 + 0.8 * ((np.arange(np.prod(SHAPE)) * 37) % 101) / 100.0).astype(np.float32).reshape(SHAPE)


def typed(parent, name, key):
    group = parent.create_group(name, track_order=True)
    group.attrs.create("lumf.type", key, dtype=h5py.string_dtype("ascii"))
    return group


def lookup(node, name, locations):
    ops = typed(node, "com.orvane.Resources", OPERATORS)
    op = typed(ops, name, "com.orvane.ResourceLookupOperator")
    op.create_dataset("ResourceLocations", data=locations, dtype=TEXT)


def write_material(path):
    with h5py.File(path, "w", libver=LIBVER, track_order=True) as f:
        for part, value in (("major", 1), ("minor", 9), ("revision", 0)):
            f.attrs.create("lumf.version." + part, value, dtype=np.int32)
        materials = typed(f, "com.orvane.Materials", "com.orvane.Collection<com.orvane.Material>")
        m = typed(materials, "reference", "com.orvane.Material")
        resources = typed(m, "com.orvane.Resources", "com.orvane.ResourceCollection")
        typed(resources, "kd", "com.orvane.Uniform").create_dataset(
            "Data", data=np.array([KD], dtype=np.float32))
        typed(resources, "lobe0", "com.orvane.Uniform").create_dataset(
            "Data", data=np.array(LOBE, dtype=np.float32))
        tools = typed(m, "com.orvane.Miravel", "com.orvane.Collection<com.orvane.MiravelTool>")
        edit = typed(tools, "miravel.edit", "com.orvane.MiravelEdit")
        presets = typed(edit, "Presets", "com.orvane.Collection<com.orvane.Preset>")
        presets.create_dataset("DefaultPreset", data="Plain", dtype=TEXT)
        typed(presets, "Plain", "com.orvane.Preset").create_dataset("Hue_Rot", data=np.float32(HUE))
        reps = typed(m, "com.orvane.Representations", REPRESENTATIONS)
        paint = typed(reps, "0", "com.orvane.Carpaint")
        top = typed(paint, "com.orvane.Operands", REPRESENTATIONS)
        coat = typed(top, "0", "com.orvane.ClearCoatFilter")
        coat.create_dataset("BinderIOR", data=np.array([ETA], dtype=np.float32))
        coat.create_dataset("UseSolidAngleCompression", data=np.array([0], dtype=np.uint8))
        product = typed(coat, "com.orvane.Input", "com.orvane.MultiplicationOperator")
        factors = typed(product, "com.orvane.Operands", REPRESENTATIONS)
        summation = typed(factors, "0", "com.orvane.SummationOperator")
        summands = typed(summation, "com.orvane.Operands", REPRESENTATIONS)
        table = typed(factors, "1", "com.orvane.TabulatedBrdf")
        table.create_dataset("Type", data="HalfDiffIsotropicNonreciprocal", dtype=TEXT)
        table.create_dataset("Data", data=TABLE)
        lookup(typed(summands, "0", "com.orvane.LambertDiffuseModel"), "Color", ["kd"])
        lookup(typed(summands, "1", "com.orvane.CookTorranceSpecularModel"), "Lobes", ["lobe0"])


def refract(d, n_a, n_b):
    """Refracted direction and reflectance through the plane z = 0."""
    eta = n_a / n_b
    c = d[2]
    k = 1.0 - (1.0 - c * c) * eta * eta
    t = np.sqrt(k)
    refracted = np.array([eta * d[0], eta * d[1], eta * d[2] - (eta * c + t)])
    f = 0.5 * ((t * n_a - c * n_b) ** 2 / (c * n_b + t * n_a) ** 2
               + (c * n_a - t * n_b) ** 2 / (t * n_b + c * n_a) ** 2)
    return refracted, f


def lobes(a, b):
    h = (a + b) / np.linalg.norm(a + b)
    c = h @ a
    g = min(1.0, 2 * h[2] * a[2] / c, 2 * h[2] * b[2] / c)
    s, alpha, f0 = LOBE
    d = np.exp((h[2] ** 2 - 1) / (alpha ** 2 * h[2] ** 2)) / (alpha ** 2 * h[2] ** 4)
    f = f0 + (1 - f0) * (1 - c) ** 5
    return KD / np.pi * b[2] + s * d * f * g / (np.pi * a[2])


def through_coat(view, light):
    tl, fl = refract(light, 1.0, ETA)
    tv, fv = refract(view, 1.0, ETA)
    return lobes(-tv, -tl) * (1 - fl) * (1 - fv) * light[2] / (-tl[2])


def table_colour(view, light):
    h = (view + light) / np.linalg.norm(view + light)
    m = np.array([0.0, 0.0, -1.0])
    t = m - (h @ m) * h
    t /= np.linalg.norm(t)
    bt = np.cross(h, t)
    bt /= np.linalg.norm(bt)
    d = np.array([light @ t, light @ bt, light @ h])
    theta_h = np.arccos(np.clip(h[2], -1, 1))
    theta_d = np.arccos(np.clip(d[2], -1, 1))
    phi_d = np.arctan2(d[1], d[0])
    if phi_d < 0:
        phi_d += 2 * np.pi
    nh, nd, npd, _ = SHAPE
    xh = theta_h * (nh - 1) / (np.pi / 2)
    xd = theta_d * (nd - 1) / (np.pi / 2)
    xp = phi_d * npd / (2 * np.pi)
    ih, idd, ip = int(xh), int(xd), int(xp)
    fh, fd, fp = xh - ih, xd - idd, xp - ip
    ih1, id1, ip1 = min(ih + 1, nh - 1), min(idd + 1, nd - 1), (ip + 1) % npd
    colour = np.zeros(3)
    for a, wa in ((ih, 1 - fh), (ih1, fh)):
        for b, wb in ((idd, 1 - fd), (id1, fd)):
            for c, wc in ((ip, 1 - fp), (ip1, fp)):
                colour += wa * wb * wc * TABLE[a, b, c].astype(np.float64)
    return colour


def rotate_hue(rgb, degrees):
    r, g, b = rgb
    mx, mn = max(rgb), min(rgb)
    delta = mx - mn
    if mx == mn:
        hue = 0.0
    elif r == mx:
        hue = (g - b) * 60 / delta
    elif g == mx:
        hue = ((b - r) / delta + 2) * 60
    else:
        hue = ((r - g) / delta + 4) * 60
    s = 0.0 if mx == 0 else delta / mx
    v = mx
    if hue < 0:
        hue += 360
    hue = np.fmod(hue + degrees, 360) / 60
    i = int(hue)
    f = hue - i
    p, q, t = (1 - s) * v, (1 - s * f) * v, (1 - s * (1 - f)) * v
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


def direction(theta, phi):
    return np.array([np.sin(theta) * np.cos(phi), np.sin(theta) * np.sin(phi), np.cos(theta)])


def main():
    write_material(sys.argv[1])
    random = np.random.RandomState(47)
    with open(sys.argv[2], "w") as out:
        for _ in range(50):
            view = direction(random.uniform(0.05, 1.3), random.uniform(0, 2 * np.pi))
            light = direction(random.uniform(0.05, 1.3), random.uniform(0, 2 * np.pi))
            value = through_coat(view, light) * table_colour(view, light)
            value = rotate_hue(list(value), HUE)
            out.write(" ".join("%.9g" % x for x in list(view) + list(light) + list(value)) + "\n")


if __name__ == "__main__":
    main()
