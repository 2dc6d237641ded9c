#!/usr/bin/env python3
"""Writes src/PreintegratedTables.cpp, the albedo tables of the GGX energy
compensation and of the Charlie sheen lobe. Run on demand from miravel/brdf:

    /usr/bin/python3 tools/make_preintegrated_tables.py > src/PreintegratedTables.cpp

(Debian's python3, which has numpy).

Grids (entry i of an axis of n entries sits at i / (n - 1)):
- T_dir [sqrt r][mu], 32 x 32: the directional albedo of the height-correlated
  GGX lobe without Fresnel (F = 1) at view cosine mu, alpha = r = (sqrt r)^2.
- T_avg [sqrt r], 32: the published list, as given.
- E_spec [F0][sqrt r][mu], 16 x 16 x 16: the same lobe with Schlick Fresnel.
- A_spec [F0][sqrt r], 16 x 16: 2 * integral of E_spec(mu) mu dmu (64-point
  Gauss-Legendre in mu).
- A_sheen [s][mu], 16 x 16: the directional albedo of the Charlie sheen lobe
  D / ((1 + Lambda(mu_v) + Lambda(mu_l)) 4 mu_v), integrated over the lights.

Method. The GGX albedo is integrated over half vectors drawn by the inverse
of the GGX distribution (tan^2 theta_h = alpha^2 u / (1 - u)) on a stratified
1024 x 512 grid of (u, phi): the estimate is the mean of
G F (v.h) / (mu_v cos theta_h) over half vectors whose light lies above the
horizon. G is the continuous height-correlated form
2 / (sqrt(1 + s_v a2) + sqrt(1 + s_l a2)), s = 1/mu^2 - 1, so the view along
the normal (s_v = 0) and a view cosine of 0 (taken as 1e-4) are its limits;
alpha = 0 gives the mirror, E = F(mu). The sheen albedo uses a midpoint grid of
1024 x 512 in (mu_l, phi); its row s = 0 is taken at s = 0.02, where the lobe
is already as narrow as a float grid resolves (the sheen parameter itself is
never below 0.07).
"""
import numpy as np

LOBE_N = 32
SPEC_N = 16
SHEEN_N = 16

T_AVG = [0.9998809, 0.9998751, 0.9997491, 0.999271, 0.9982444, 0.996493, 0.9937197, 0.9898085,
         0.984401, 0.9773834, 0.9684954, 0.9576434, 0.9448006, 0.9298767, 0.9122511, 0.8930473,
         0.8712664, 0.8477541, 0.8217689, 0.7944937, 0.7658798, 0.7352253, 0.704158, 0.6725652,
         0.6399821, 0.6076095, 0.5751849, 0.5431709, 0.5113316, 0.4805565, 0.4514365, 0.4227598]


def ggx_moments(alpha, mus, nu=1024, nphi=512):
    """For each view cosine: the mean of w = G (v.h) / (mu_v cos theta_h) and
    of w (1 - v.h)^5, so that E(F0) = F0 m0 + (1 - F0) m5."""
    u = (np.arange(nu) + 0.5) / nu
    phi = (np.arange(nphi) + 0.5) / nphi * 2 * np.pi
    uu, pp = np.meshgrid(u, phi, indexing="ij")
    cos_h = 1.0 / np.sqrt(1.0 + alpha * alpha * uu / (1.0 - uu))
    sin_h = np.sqrt(np.maximum(1.0 - cos_h * cos_h, 0.0))
    hx, hy, hz = sin_h * np.cos(pp), sin_h * np.sin(pp), cos_h
    a2 = alpha * alpha
    m0 = []
    m5 = []
    for mu in mus:
        mu = max(mu, 1e-4)
        vx, vz = np.sqrt(1.0 - mu * mu), mu
        vh = vx * hx + vz * hz
        lz = 2.0 * vh * hz - vz
        ok = (vh > 0) & (lz > 0)
        lzc = np.where(ok, lz, 1.0)
        s_v = 1.0 / (mu * mu) - 1.0
        s_l = 1.0 / (lzc * lzc) - 1.0
        g = 2.0 / (np.sqrt(1.0 + s_v * a2) + np.sqrt(1.0 + s_l * a2))
        w = np.where(ok, g * vh / (mu * cos_h), 0.0)
        m0.append(w.mean())
        m5.append((w * np.clip(1.0 - vh, 0.0, 1.0) ** 5).mean())
    return np.array(m0), np.array(m5)


def sheen_lambda(mu, s):
    t = (1.0 - s) ** 2
    u = 1.0 - t

    def l(x):
        return ((21.5473 * u + 25.3245 * t) / (1.0 + (3.82987 * u + 3.32435 * t)
                * x ** (0.19823 * u + 0.16801 * t)) + (-1.27393 * t - 1.9776 * u) * x
                + (-4.32054 * u - 4.85967 * t))

    mu = np.clip(mu, 0.0, 1.0)
    return np.where(mu < 0.5, np.exp(l(mu)), np.exp(2.0 * l(0.5) - l(1.0 - mu)))


def sheen_albedo(s, mu_v, nmu=1024, nphi=512):
    mu_v = max(mu_v, 1e-4)
    mu = (np.arange(nmu) + 0.5) / nmu
    phi = (np.arange(nphi) + 0.5) / nphi * 2 * np.pi
    mm, pp = np.meshgrid(mu, phi, indexing="ij")
    sl = np.sqrt(1.0 - mm * mm)
    lx, ly, lz = sl * np.cos(pp), sl * np.sin(pp), mm
    vx, vz = np.sqrt(1.0 - mu_v * mu_v), mu_v
    hx, hy, hz = lx + vx, ly, lz + vz
    length = np.sqrt(hx * hx + hy * hy + hz * hz)
    mu_h = np.clip(hz / length, 0.0, 1.0)
    inv = 1.0 / s
    d = (2.0 + inv) * np.sqrt(np.maximum(1.0 - mu_h * mu_h, 0.0)) ** inv * 0.15915494
    value = d / (1.0 + sheen_lambda(mu_v, s) + sheen_lambda(mm, s)) / (4.0 * mu_v)
    return value.mean() * 2.0 * np.pi


def grid(n):
    return [i / (n - 1) for i in range(n)]


def lobe_energy():
    rows = []
    for q in grid(LOBE_N):
        m0, _ = ggx_moments(q * q, grid(LOBE_N))
        rows.append(m0)
    return np.array(rows)


def specular_albedo():
    nodes, weights = np.polynomial.legendre.leggauss(64)
    mus_avg = 0.5 * (nodes + 1.0)
    e = np.zeros((SPEC_N, SPEC_N, SPEC_N))
    a = np.zeros((SPEC_N, SPEC_N))
    for j, q in enumerate(grid(SPEC_N)):
        m0, m5 = ggx_moments(q * q, grid(SPEC_N))
        a0, a5 = ggx_moments(q * q, mus_avg)
        for i, f0 in enumerate(grid(SPEC_N)):
            e[i, j, :] = f0 * m0 + (1.0 - f0) * m5
            ea = f0 * a0 + (1.0 - f0) * a5
            a[i, j] = np.sum(weights * 0.5 * 2.0 * ea * mus_avg)
    return e, a


def sheen_table():
    table = np.zeros((SHEEN_N, SHEEN_N))
    for i, s in enumerate(grid(SHEEN_N)):
        for k, mu in enumerate(grid(SHEEN_N)):
            table[i, k] = sheen_albedo(max(s, 0.02), mu)
    return table


def emit(name, values):
    flat = [f"{v:.7g}" for v in np.asarray(values, dtype=np.float64).ravel()]
    lines = []
    for start in range(0, len(flat), 8):
        lines.append("    " + ", ".join(flat[start:start + 8]) + ",")
    return f"const float {name}[] = {{\n" + "\n".join(lines) + "\n};\n"


def main():
    t_dir = lobe_energy()
    e_spec, a_spec = specular_albedo()
    a_sheen = sheen_table()
    print("// Written by tools/make_preintegrated_tables.py; do not edit.")
    print("// clang-format off")
    print('#include "PreintegratedTables.h"\n')
    print("namespace MIRAVEL::brdf::energy::tables {\n")
    print(emit("lobeEnergy", t_dir))
    print(emit("averageLobeEnergy", T_AVG))
    print(emit("averageSpecularAlbedo", a_spec))
    print(emit("specularAlbedo", e_spec))
    print(emit("sheenAlbedo", a_sheen))
    print("} // namespace MIRAVEL::brdf::energy::tables")
    print("// clang-format on")


if __name__ == "__main__":
    main()
