#!/usr/bin/env python3
"""Writes what the CPU decoder base must compute, evaluated independently
with numpy from the formulas of the preview and BRDF-table operations.

Usage: decoder_reference.py <output file>

The file holds lines "<name> <count>" each followed by that many values:
  preview-top-left, preview-bottom-left: the light vectors (x, y, z per
    pixel, row by row) of a 128 x 64 preview of a decoder whose texture
    origin is TOP_LEFT or BOTTOM_LEFT;
  brdf-table: the 512 x 256 table (row-major) of a decoder that answers 1
    in every channel, at the base resolution (16, 16, 32, 16, 64).
"""
import sys

import numpy as np


def preview_lights(width, height, bottom_left):
    side = min(width, height)
    off_x = (width - side) // 2
    off_y = (height - side) // 2
    i, j = np.meshgrid(np.arange(height, dtype=np.float64), np.arange(width, dtype=np.float64),
                       indexing="ij")
    x = 2.0 * (j - off_x + 0.5) / side - 1.0
    yy = (i - off_y + 0.5) / side
    y = 2.0 * yy - 1.0 if bottom_left else 1.0 - 2.0 * yy
    light = np.stack([-x, -y, np.ones_like(x)], axis=-1)
    light /= np.linalg.norm(light, axis=-1, keepdims=True)
    return light.reshape(-1)


def brdf_table_of_ones(view_theta=16, view_phi=16, half_theta=32, half_phi=16):
    """Every evaluation gives 1, so each sample adds max(eps, l.z) (eps when
    l.z <= 0) and the mean over the samples is that one value."""
    f = np.float32
    eps = f(2.0 ** -23)
    half_pi = f(1.5707964)
    two_pi = f(6.2831855)
    table = np.zeros((half_theta * half_phi, view_theta * view_phi), dtype=np.float32)
    for a in range(view_theta):
        theta_v = f(f(a + 0.5) / f(view_theta)) * half_pi
        for b in range(view_phi):
            phi_v = f(f(b + 0.5) / f(view_phi)) * two_pi
            column = a * view_phi + b
            view = np.array([np.sin(theta_v) * np.cos(phi_v), np.sin(theta_v) * np.sin(phi_v),
                             np.cos(theta_v)], dtype=np.float32)
            row = 0
            for c in range(half_phi):
                phi_h = f(f(c + 0.5) / f(half_phi)) * two_pi + phi_v
                if phi_h > two_pi:
                    phi_h -= two_pi
                for d in range(half_theta):
                    theta_h = np.arccos(f(f(d + 0.5) / f(half_theta)))
                    h = np.array([np.sin(theta_h) * np.cos(phi_h),
                                  np.sin(theta_h) * np.sin(phi_h), np.cos(theta_h)],
                                 dtype=np.float32)
                    e = f(np.dot(h, view))
                    if e < 0:
                        h, e = -h, -e
                    light = f(2.0) * e * h - view
                    length = np.linalg.norm(light)
                    if length != 0:
                        light = light / length
                    table[row, column] = max(eps, light[2]) if light[2] > 0 else eps
                    row += 1
    return table.reshape(-1)


def main(path):
    sections = [
        ("preview-top-left", preview_lights(128, 64, False)),
        ("preview-bottom-left", preview_lights(128, 64, True)),
        ("brdf-table", brdf_table_of_ones()),
    ]
    with open(path, "w", encoding="ascii") as out:
        for name, values in sections:
            out.write(f"{name} {len(values)}\n")
            out.write("\n".join(f"{v:.9g}" for v in values))
            out.write("\n")


if __name__ == "__main__":
    main(sys.argv[1])
