#pragma once

#include <ov/image/ImageFwd.h>

#include <ov/image/Half.h>

#include <array>
#include <string>
#include <vector>

namespace MIRAVEL::mview {

/// True when `line`, split at runs of `separators`, holds exactly one
/// whole 32-bit integer and three decimal floats, each field consumed
/// completely (leading white space and at most one "+" allowed).
bool parseToneCurveLine(const std::string& line, const std::string& separators, int& level,
    std::array<float, 3>& values);

/// The stepwise inverse of rising measured curves: texel i of 2048 holds,
/// per channel, the fraction of full drive whose output is the largest
/// not above i / 2047 * maximum (no interpolation between levels).
void buildToneCurveLUT(
    ov::Image<Imath::half>& image, const std::vector<std::vector<float>>& channels, float maximum);

/// Parses the built-in curve into `image` and returns its largest value.
float buildBuiltInToneCurveLUT(ov::Image<Imath::half>& image);

} // namespace MIRAVEL::mview
