#!/usr/bin/env python3
"""Writes the material file of the SVBRDF decoder tests and, beside it, the
reference values of an independent numpy evaluation.

Usage: make_svbrdf_fixture.py <material file> <reference file>

Written by h5py in the 1.8 object format. Materials:
  plain   an SVBRDF: Lambert diffuse from a 4 x 4 texture of 8 x 8 mm, an
          isotropic one-lobe GGX with Schlick Fresnel, a uniform specular
          colour, lobe 0.3 and Fresnel 0.04;
  coated  the same under a smooth clear-coat filter of index 1.5;
  layers  Layered representations: 0 of the two above side by side, 1 naming
          itself, 2 and 3 naming each other, 4 without operands, 5 with a
          representation in place of a lookup;
  bad     SVBRDFs a loader must refuse or take with defaults: 0 an unknown
          Fresnel variant, 1 no specular model, 2 a lobe of 5 values and a
          diffuse colour of 2 channels.

The reference file holds one line per material, texel centre and direction
pair: material name, u, v, light (3), view (3), then the three channels.
The evaluation follows the published formulas: the Lambert term, the GGX
distribution with the separable Smith masking, Schlick's Fresnel, and for
the coat the refraction of both directions with the exact dielectric
Fresnel transmittance.
"""
import sys

import h5py
import numpy as np

LIBVER = ("v108", "v108")
REPRESENTATIONS = "com.orvane.Enumeration<com.orvane.Representation>"
OPERATORS = "com.orvane.Collection<com.orvane.ResourceOperator>"
TEXT = h5py.string_dtype("utf-8")

SIZE_MM = 8.0
DIFFUSE = (np.arange(4 * 4 * 3, dtype=np.float64).reshape(4, 4, 3) % 7 + 1) / 10.0
SPECULAR = np.array([0.9, 0.8, 0.7])
LOBE = 0.3
F0 = 0.04
COAT_IOR = 1.5
HORIZON = 0.008726535


def typed(parent, name, key):
    group = parent.create_group(name, track_order=True)
    group.attrs.create("lumf.type", key, dtype=h5py.string_dtype("ascii"))
    return group


def text(group, name, value):
    group.create_dataset(name, data=value, dtype=TEXT)


def lookup(node, semantic, location):
    if "com.orvane.Resources" in node:
        ops = node["com.orvane.Resources"]
    else:
        ops = typed(node, "com.orvane.Resources", OPERATORS)
    op = typed(ops, semantic, "com.orvane.ResourceLookupOperator")
    op.create_dataset("ResourceLocations", data=[location], dtype=TEXT)


def svbrdf(parent, name, fresnel_variant="Schlick1994", specular_model=True):
    node = typed(parent, name, "com.orvane.Svbrdf")
    node.create_dataset("Version", data=np.array([1, 9, 0], dtype=np.int32))
    summands = typed(node, "com.orvane.Operands", REPRESENTATIONS)
    lookup(typed(summands, "0", "com.orvane.LambertDiffuseModel"), "Color", "diffuse")
    if not specular_model:
        return node
    specular = typed(summands, "1", "com.orvane.GGXSpecularModel")
    specular.create_dataset("Fresnel", data=np.array([1], dtype=np.int32))
    text(specular, "FresnelVariant", fresnel_variant)
    lookup(specular, "Color", "specular")
    lookup(specular, "Lobes", "lobe")
    lookup(specular, "Fresnel", "fresnel")
    return node


def material(materials, name, coated):
    m = typed(materials, name, "com.orvane.Material")
    resources = typed(m, "com.orvane.Resources", "com.orvane.ResourceCollection")
    diffuse = typed(resources, "diffuse", "com.orvane.Data")
    diffuse.create_dataset("Data", data=DIFFUSE.astype(np.float32))
    diffuse.create_dataset("Layout", data=["V", "U", "R,G,B"], dtype=TEXT)
    for axis in ("WidthMM", "HeightMM"):
        diffuse.create_dataset(axis, data=np.array([SIZE_MM], dtype=np.float32))
    for key, values in (("specular", SPECULAR), ("lobe", [LOBE]), ("fresnel", [F0])):
        typed(resources, key, "com.orvane.Uniform").create_dataset(
            "Data", data=np.array(values, dtype=np.float32))
    reps = typed(m, "com.orvane.Representations", REPRESENTATIONS)
    if not coated:
        svbrdf(reps, "0")
        return
    coat = typed(reps, "0", "com.orvane.ClearCoatFilter")
    text(coat, "RepresentationClass", "SVBRDF")
    coat.create_dataset("Version", data=np.array([1, 9, 0], dtype=np.int32))
    coat.create_dataset("BinderIOR", data=np.array([COAT_IOR], dtype=np.float32))
    svbrdf(coat, "com.orvane.Input")


MATERIALS = "/com.orvane.Materials/"


def layered(reps, name, sources):
    node = typed(reps, name, "com.orvane.Layered")
    node.create_dataset("Version", data=np.array([1, 9, 0], dtype=np.int32))
    if sources is None:
        return node
    operands = typed(node, "com.orvane.Operands", REPRESENTATIONS)
    for index, source in enumerate(sources):
        lookup_node = typed(operands, str(index), "com.orvane.Lookup<com.orvane.Representation>")
        text(lookup_node, "Source", source)
    return node


def layered_materials(materials):
    m = typed(materials, "layers", "com.orvane.Material")
    reps = typed(m, "com.orvane.Representations", REPRESENTATIONS)
    own = MATERIALS + "layers/com.orvane.Representations/"
    layered(reps, "0", [MATERIALS + "plain/com.orvane.Representations/0",
                        MATERIALS + "coated/com.orvane.Representations/0"])
    layered(reps, "1", [MATERIALS + "plain/com.orvane.Representations/0", own + "1"])
    layered(reps, "2", [own + "3"])
    layered(reps, "3", [MATERIALS + "plain/com.orvane.Representations/0", own + "2"])
    layered(reps, "4", None)
    direct = layered(reps, "5", [])
    svbrdf(direct["com.orvane.Operands"], "0")


def bad_materials(materials):
    m = typed(materials, "bad", "com.orvane.Material")
    resources = typed(m, "com.orvane.Resources", "com.orvane.ResourceCollection")
    for key, values in (("diffuse", [0.1, 0.2]), ("specular", SPECULAR), ("lobe", [0.3] * 5),
                        ("fresnel", [F0])):
        typed(resources, key, "com.orvane.Uniform").create_dataset(
            "Data", data=np.array(values, dtype=np.float32))
    reps = typed(m, "com.orvane.Representations", REPRESENTATIONS)
    svbrdf(reps, "0", fresnel_variant="Bogus1999")
    svbrdf(reps, "1", specular_model=False)
    svbrdf(reps, "2")


def unit(v):
    return v / np.linalg.norm(v)


def direction_pairs(count):
    rng = np.random.default_rng(45)
    pairs = []
    while len(pairs) < count:
        theta = rng.uniform(0.0, np.radians(75.0), 2)
        phi = rng.uniform(0.0, 2 * np.pi, 2)
        d = np.stack([np.sin(theta) * np.cos(phi), np.sin(theta) * np.sin(phi),
                      np.cos(theta)], axis=1)
        light, view = d[0], d[1]
        half = unit(light + view)
        if half[2] > 0.05 and np.dot(half, view) > 0.05:
            pairs.append((light, view))
    return pairs


def smith_g1(c, a2):
    return 2 * c / (c + np.sqrt(c * c * (1 - a2) + a2))


def base_brdf(diffuse, light, view):
    cl = max(light[2], 0.0)
    cv = max(view[2], 0.0)
    specular = 0.0
    half = light + view
    half = half / np.linalg.norm(half)
    if view[2] >= HORIZON and half[2] >= HORIZON and np.dot(half, view) >= 0:
        a2 = LOBE * LOBE
        x = half[2] ** 2
        k = (a2 / (x * a2 + (1 - x))) ** 2 if x < 1 else 1.0
        g = smith_g1(cv, a2) * smith_g1(cl, a2)
        specular = 0.25 / cv / np.pi * (k / a2) * g
    cos_h = max(np.dot(half, view), 0.0)
    fresnel = (1 - cos_h) ** 5 * (1 - F0) + F0
    return diffuse * cl / np.pi + specular * fresnel * SPECULAR


def refract(d, eta):
    """The direction below a coat of relative index eta and the Fresnel
    reflectance; None under total reflection or from below."""
    ci = d[2]
    c = 1.0 / eta
    k = 1 - c * c * (1 - ci * ci)
    if k < 0 or ci <= 0:
        return None, 1.0
    ct = np.sqrt(k)
    bent = np.array([c * d[0], c * d[1], ct])
    f = 0.5 * ((ct - ci * eta) ** 2 / (ci * eta + ct) ** 2
               + (ci - ct * eta) ** 2 / (ct * eta + ci) ** 2)
    return bent, f


def coated_brdf(diffuse, light, view):
    bent_light, fl = refract(light, COAT_IOR)
    bent_view, fv = refract(view, COAT_IOR)
    if bent_light is None or bent_view is None:
        return np.zeros(3)
    transmission = (1 - np.clip(fl, 0, 1)) * (1 - np.clip(fv, 0, 1)) * light[2] / bent_light[2]
    return base_brdf(diffuse, bent_light, bent_view) * transmission


def write_reference(path):
    pairs = direction_pairs(50)
    with open(path, "w") as out:
        for name, brdf in (("plain", base_brdf), ("coated", coated_brdf)):
            for row in range(4):
                for column in range(4):
                    u, v = (column + 0.5) / 4, (row + 0.5) / 4
                    diffuse = DIFFUSE[row, column].astype(np.float32).astype(np.float64)
                    for light, view in pairs:
                        values = brdf(diffuse, light, view)
                        numbers = [u, v, *light, *view, *values]
                        out.write(name + " " + " ".join("%.9g" % n for n in numbers) + "\n")


def main(material_path, reference_path):
    with h5py.File(material_path, "w", libver=LIBVER, track_order=True) as f:
        for part, value in (("major", 1), ("minor", 9), ("revision", 0)):
            f.attrs.create("lumf.version." + part, value, dtype=np.int32)
        materials = typed(f, "com.orvane.Materials", "com.orvane.Collection<com.orvane.Material>")
        material(materials, "plain", False)
        material(materials, "coated", True)
        layered_materials(materials)
        bad_materials(materials)
    write_reference(reference_path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
