#pragma once

#include <lumf/node/ColorSpecNodes.h>

#include <ov/color/ColorFwd.h>

#include <map>
#include <string>

namespace lumf::resource {

/// What the named colour matrices of a colour-spec node say: the transform
/// into CIE XYZ and the "system" transform, each empty when no matrix gives
/// it.
struct ColorMatrixTransforms {
    ov::MatrixColorTransformPtr xyz;
    ov::MatrixColorTransformPtr system;
};

/// Evaluates "XYZ" first, then the other matrices in name order. Names
/// compare without case: "system", "cRGB" and "ccRGB" give the system
/// matrix, "XYZ" and strict colour-space strings a matrix into XYZ (through
/// that space). Unknown names and matrices that contradict earlier ones are
/// ignored with a warning that starts with `prefix` on the "Lumf" channel.
/// Thread-safe; throws nothing of its own.
ColorMatrixTransforms applyColorMatrices(
    const std::map<std::string, ColorMatrixValues>& matrices, const std::string& prefix);

} // namespace lumf::resource
