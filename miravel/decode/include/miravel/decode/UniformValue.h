#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace MIRAVEL::decode {

/// A uniform value a decoder hands to its GLSL code: an int, a float, or a
/// flat list of ints or floats (element 0 first).
using UniformValue = std::variant<int, float, std::vector<int>, std::vector<float>>;

/// Uniform values by uniform name (compared bytewise).
using UniformMap = std::map<std::string, UniformValue>;

} // namespace MIRAVEL::decode
