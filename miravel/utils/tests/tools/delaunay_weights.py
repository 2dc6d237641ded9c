"""Reference point location in a Delaunay triangulation: reads sample points
and query points (text, one "x y" per line, the samples first, their count on
the first line) and prints per query point its simplex (-1 outside the hull),
the simplex's three sample indices and the barycentric weights of the point."""
import sys

import numpy as np
from scipy.spatial import Delaunay

with open(sys.argv[1]) as source:
    sample_count = int(source.readline())
    values = np.loadtxt(source, dtype=np.float64).reshape(-1, 2)
samples, queries = values[:sample_count], values[sample_count:]
triangulation = Delaunay(samples)
simplices = triangulation.find_simplex(queries)
for query, simplex in zip(queries, simplices):
    if simplex < 0:
        print(-1, 0, 0, 0, 0, 0, 0)
        continue
    transform = triangulation.transform[simplex]
    partial = transform[:2].dot(query - transform[2])
    weights = (partial[0], partial[1], 1.0 - partial.sum())
    print(simplex, *triangulation.simplices[simplex], *("%.9g" % w for w in weights))
