#!/usr/bin/python3
"""Draws the environment list's point-light picture (128 x 128 RGBA PNG) into
Resources/Environments.

The project's own picture: a warm white disc with a soft glow and eight short
rays on a transparent ground, meant for the list's dark grey tile. Run once;
the PNG is committed.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from png_writer import write_png  # noqa: E402

SIZE = 128
FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "Environments")


def main():
    y, x = np.mgrid[0:SIZE, 0:SIZE] + 0.5
    dx, dy = x - SIZE / 2, y - SIZE / 2
    radius = np.hypot(dx, dy)
    angle = np.arctan2(dy, dx)
    disc = np.clip(18.5 - radius, 0.0, 1.0)
    glow = np.exp(-((radius / 30.0) ** 2)) * 0.6
    ray_band = np.clip(3.0 - np.abs(np.sin(4.0 * angle)) * radius, 0.0, 1.0)
    rays = ray_band * ((radius > 26) & (radius < 46)) * np.clip(46 - radius, 0.0, 1.0)
    alpha = np.clip(np.maximum(np.maximum(disc, glow), rays), 0.0, 1.0)
    colour = np.stack([np.full_like(alpha, 255.0), np.full_like(alpha, 236.0),
                       np.full_like(alpha, 180.0)], axis=-1)
    colour[..., 1] += disc * 19.0
    colour[..., 2] += disc * 50.0
    rgba = np.concatenate([np.clip(colour, 0, 255), alpha[..., None] * 255.0], axis=-1)
    os.makedirs(FOLDER, exist_ok=True)
    write_png(os.path.join(FOLDER, "PointLight.png"), np.round(rgba).astype(np.uint8))


if __name__ == "__main__":
    main()
