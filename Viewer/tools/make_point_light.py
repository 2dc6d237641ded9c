#!/usr/bin/python3
"""Draws the environment list's point-light picture (128 x 128 RGBA PNG) into
Resources/Environments.

The project's own picture: a warm white disc with a soft glow and eight short
rays on a transparent ground, meant for the list's dark grey tile. Run once;
the PNG is committed.
"""
import os
import struct
import zlib

import numpy as np

SIZE = 128
FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "Environments")


def write_png(path, rgba):
    height, width, _ = rgba.shape
    raw = b"".join(b"\x00" + rgba[y].tobytes() for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                  + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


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
