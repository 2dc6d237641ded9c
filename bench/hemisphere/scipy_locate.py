"""Peer timing for the hemisphere lookup-table build: reads sample points and
cell centres (text, one "x y" per line, the samples first, their count on the
first line), and prints the best of three runs, in seconds, of a Delaunay
triangulation of the samples with find_simplex and the barycentric weights of
every centre."""
import sys
import time

import numpy as np
from scipy.spatial import Delaunay

with open(sys.argv[1]) as source:
    sample_count = int(source.readline())
    values = np.loadtxt(source, dtype=np.float64).reshape(-1, 2)
samples, centres = values[:sample_count], values[sample_count:]


def locate():
    triangulation = Delaunay(samples)
    simplices = triangulation.find_simplex(centres)
    transforms = triangulation.transform[simplices]
    return np.einsum("nij,nj->ni", transforms[:, :2], centres - transforms[:, 2])


best = float("inf")
for _ in range(3):
    start = time.perf_counter()
    locate()
    best = min(best, time.perf_counter() - start)
print("%.6f" % best)
