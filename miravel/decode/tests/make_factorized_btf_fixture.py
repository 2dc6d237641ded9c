#!/usr/bin/env python3
"""Writes the factorised-BTF material file and what its decoders must compute,
evaluated independently with numpy.

Usage: make_factorized_btf_fixture.py <material file> <reference file>

The material file (h5py, 1.8 object format) holds material "fbtf" with one
representation per case below (its index is the node's name): the
measurement tables "Views" and "Lights" and the pixel size. The tests add
the factor chunks, the hemisphere tables and the synthesis table from the
reference file through the material-file layer, then load the decoders.

The reference file holds lines "<name> <count>" followed by that many
values; for case c:
  c-shape: kind (0 Dfmf, 1 Dpvf), width, height, views, lights, SqrtY,
    flipped (loaded bottom-left), synthesis (0/1), chunk count;
  c-chunk<i>: rows of U, rows of SxV, rank, then U and SxV row by row;
  c-view-lut, c-light-lut: four cells of a 2 x 2 grid, each three indices
    and three weights;
  c-synthesis: table width, height, tile width, tile height, tiles across,
    tiles down, then the entries;
  c-queries: u, v, view (x, y, z), light (x, y, z) per query;
  c-expected: Y, U, V per query before the colour matrix;
  c-measured: camera id, lamp id, then (Y, U, V) per stored texel.
"""
import sys

import h5py
import numpy as np

LIBVER = ("v108", "v108")
REPRESENTATIONS = "com.orvane.Enumeration<com.orvane.Representation>"
TEXT = h5py.string_dtype("utf-8")
VIEWS = 3
LIGHTS = 4
RNG = np.random.default_rng(46)

# name, kind, width, height, sqrtY, flipped, synthesis
CASES = [
    ("dfmf", 0, 4, 3, False, False, False),
    ("dfmf-sqrty", 0, 4, 3, True, True, False),
    ("dpvf", 1, 4, 3, False, False, False),
    ("dpvf-sqrty", 1, 5, 2, True, True, False),
    ("dfmf-synthesis", 0, 6, 6, False, False, True),
]
# The synthesis case: 2 x 2 texel tiles, an atlas of 2 x 2 tiles, a 3 x 3 table.
TILE = 2
ATLAS_TILES = (2, 2)
SYNTHESIS = [3, 0, 2, 1, 1, 3, 0, 2, 1]


def typed(parent, name, key):
    group = parent.create_group(name, track_order=True)
    group.attrs.create("lumf.type", key, dtype=h5py.string_dtype("ascii"))
    return group


def table(group, name, id_column, count, polar_step):
    dtype = np.dtype([(id_column, np.int32), ("Theta", np.float32), ("Phi", np.float32)])
    rows = [(i + 1, polar_step * (i + 1), 1.3 * i) for i in range(count)]
    group.create_dataset(name, data=np.array(rows, dtype=dtype))


def random_cells(count):
    cells = []
    for _ in range(4):
        indices = RNG.integers(0, count, 3)
        weights = RNG.uniform(0.1, 1.0, 3)
        weights /= weights.sum()
        cells.append((indices, weights.astype(np.float32)))
    return cells


def cell_of(cells, direction):
    """The 2 x 2 grid of the parabolic map, nothing outside it."""
    scale = np.float32(0.5) / (np.float32(1.0) + np.float32(direction[2]))
    u = np.float32(direction[0]) * scale + np.float32(0.5)
    v = np.float32(direction[1]) * scale + np.float32(0.5)
    column, row = int(np.float32(2.0) * u), int(np.float32(2.0) * v)
    if column < 0 or row < 0 or column >= 2 or row >= 2:
        return np.zeros(3, dtype=int), np.zeros(3)
    return cells[row * 2 + column]


def nearest(uv, width, height, flipped):
    u, v = uv[0], (-uv[1] if flipped else uv[1])
    x = int((u - np.floor(u)) * width + 0.5) % width
    y = int((v - np.floor(v)) * height + 0.5) % height
    return x, y


def direction():
    """A direction of the upper hemisphere away from the grid's centre lines."""
    while True:
        d = RNG.normal(size=3)
        d[2] = abs(d[2])
        d /= np.linalg.norm(d)
        u = d[0] / (1 + d[2]) * 0.5 + 0.5
        v = d[1] / (1 + d[2]) * 0.5 + 0.5
        if d[2] > 0.2 and abs(u - 0.5) > 0.03 and abs(v - 0.5) > 0.03:
            return d.astype(np.float32)


def position(width, height):
    """A uv at a texel, off the rounding boundaries, perhaps outside [0, 1)."""
    x, y = RNG.integers(0, width), RNG.integers(0, height)
    shift = RNG.integers(-1, 2, 2)
    return np.array([(x + RNG.uniform(-0.3, 0.3)) / width + shift[0],
                     (y + RNG.uniform(-0.3, 0.3)) / height + shift[1]], dtype=np.float32)


def write_section(out, name, values):
    values = np.asarray(values, dtype=np.float64).reshape(-1)
    out.write(f"{name} {values.size}\n")
    out.write(" ".join(repr(float(v)) for v in values) + "\n")


def case(out, reps, index, name, kind, width, height, sqrt_y, flipped, synthesis):
    node = typed(reps, str(index), "com.orvane.Dpvf" if kind else "com.orvane.Dfmf")
    table(node, "Views", "CameraID", VIEWS, 0.3)
    table(node, "Lights", "LampID", LIGHTS, 0.25)
    info = typed(node, "com.orvane.MetaData", "com.orvane.RepresentationInfo")
    for key, value in (("WidthPixel", width), ("HeightPixel", height)):
        info.create_dataset(key, data=np.array([value], dtype=np.int32))
    if sqrt_y:
        node.create_dataset("Variant", data="SqrtY", dtype=TEXT)

    if synthesis:
        stored = TILE * ATLAS_TILES[0] * TILE * ATLAS_TILES[1]
    else:
        stored = width * height
    if kind == 0:
        shapes = [(VIEWS * LIGHTS, stored, 8), (VIEWS * LIGHTS, stored, 6),
                  (VIEWS * LIGHTS, stored, 6)]
    else:
        shapes = [(LIGHTS, stored, rank) for _ in range(VIEWS) for rank in (8, 5, 6)]
    # Positive Y keeps the square-root encoding meaningful.
    chunks = []
    for p, (rows_u, rows_sxv, rank) in enumerate(shapes):
        low = 0.05 if p % 3 == 0 else -0.5
        chunks.append((RNG.uniform(low, 0.5, (rows_u, rank)).astype(np.float32),
                       RNG.uniform(low, 0.5, (rows_sxv, rank)).astype(np.float32)))
    view_cells = random_cells(VIEWS)
    light_cells = random_cells(LIGHTS)

    write_section(out, f"{name}-shape", [kind, width, height, VIEWS, LIGHTS, int(sqrt_y),
                                         int(flipped), int(synthesis), len(chunks)])
    for i, (u, sxv) in enumerate(chunks):
        write_section(out, f"{name}-chunk{i}",
                      np.concatenate([[u.shape[0], sxv.shape[0], u.shape[1]], u.ravel(),
                                      sxv.ravel()]))
    for label, cells in (("view", view_cells), ("light", light_cells)):
        write_section(out, f"{name}-{label}-lut",
                      np.concatenate([np.concatenate([c[0], c[1]]) for c in cells]))
    if synthesis:
        write_section(out, f"{name}-synthesis",
                      [3, 3, TILE, TILE, ATLAS_TILES[0], ATLAS_TILES[1]] + SYNTHESIS)

    def texel_row(uv):
        x, y = nearest(uv, width, height, flipped)
        if not synthesis:
            return y * width + x
        t = SYNTHESIS[(y // TILE) * 3 + x // TILE]
        ax = x % TILE + TILE * (t % ATLAS_TILES[0])
        ay = y % TILE + TILE * (t // ATLAS_TILES[0])
        return ay * TILE * ATLAS_TILES[0] + ax

    def plane(p, view, light, s):
        if kind == 0:
            u, sxv = chunks[p]
            k = u.shape[1] if p == 0 else 4
            row = view * LIGHTS + light
        else:
            u, sxv = chunks[3 * view + p]
            k = u.shape[1]
            row = light
        return float(np.dot(u[row, :k].astype(np.float64), sxv[s, :k].astype(np.float64)))

    queries, expected = [], []
    for q in range(12):
        uv = position(width, height)
        view = direction()
        # The light straight along +x lies on the grid's rim: it reads the
        # outside cell and contributes nothing.
        light = np.array([1.0, 0.0, 0.0], dtype=np.float32) if q == 11 else direction()
        s = texel_row(uv)
        vi, vw = cell_of(view_cells, view)
        li, lw = cell_of(light_cells, light)
        total = np.zeros(3)
        for a in range(3):
            inner = np.zeros(3)
            for b in range(3):
                yuv = np.array([plane(p, vi[a], li[b], s) for p in range(3)])
                if sqrt_y:
                    yuv[0] *= yuv[0]
                    yuv[1:] *= yuv[0]
                inner += lw[b] * yuv
            total += vw[a] * inner
        queries.append(np.concatenate([uv, view, light]))
        expected.append(total)
    write_section(out, f"{name}-queries", np.array(queries))
    write_section(out, f"{name}-expected", np.array(expected))

    camera, lamp = 2, 3
    measured = [camera, lamp]
    for s in range(stored):
        measured += [plane(p, camera - 1, lamp - 1, s) for p in range(3)]
    write_section(out, f"{name}-measured", measured)


def main(material_path, reference_path):
    with h5py.File(material_path, "w", libver=LIBVER, track_order=True) as f, \
            open(reference_path, "w", encoding="ascii") as out:
        for part, value in (("major", 1), ("minor", 9), ("revision", 0)):
            f.attrs.create("lumf.version." + part, value, dtype=np.int32)
        materials = typed(f, "com.orvane.Materials", "com.orvane.Collection<com.orvane.Material>")
        material = typed(materials, "fbtf", "com.orvane.Material")
        reps = typed(material, "com.orvane.Representations", REPRESENTATIONS)
        for index, entry in enumerate(CASES):
            case(out, reps, index, *entry)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
