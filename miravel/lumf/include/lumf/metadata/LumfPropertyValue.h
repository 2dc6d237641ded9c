#pragma once

#include <lumf/metadata/FloatMultiArray.h>
#include <lumf/metadata/ShapedFloatArray.h>

#include <ov/base/MatrixT.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace lumf {

/// One value of the metadata document and of the property tree. Operations
/// switch on the index, so the order of the alternatives is fixed:
///   0 bool, 1 int, 2 float, 3 int vector, 4 float vector, 5 2-D float array,
///   6 3-D float array, 7 shaped float array, 8 text, 9 text list,
///   10 3 x 3 float matrix, 11 3-float vector ("Vec3f"), 12 2-int vector.
/// A default value is bool false. A value left without an alternative makes
/// every operation on it throw std::bad_variant_access.
using LumfPropertyValue
    = std::variant<bool, std::int32_t, float, std::vector<std::int32_t>, std::vector<float>,
        FloatArray2D, FloatArray3D, ShapedFloatArray, std::wstring, std::vector<std::wstring>,
        ov::MatrixT<float, 3, 3>, ov::MatrixT<float, 3, 1>, ov::MatrixT<std::int32_t, 2, 1>>;

/// Indices of the alternatives, for code that switches on them.
namespace PropertyValueIndex {
inline constexpr std::size_t boolean = 0;
inline constexpr std::size_t integer = 1;
inline constexpr std::size_t decimal = 2;
inline constexpr std::size_t intVector = 3;
inline constexpr std::size_t floatVector = 4;
inline constexpr std::size_t array2D = 5;
inline constexpr std::size_t array3D = 6;
inline constexpr std::size_t shapedArray = 7;
inline constexpr std::size_t text = 8;
inline constexpr std::size_t textList = 9;
inline constexpr std::size_t matrix3x3 = 10;
inline constexpr std::size_t vec3f = 11;
inline constexpr std::size_t vec2i = 12;
} // namespace PropertyValueIndex

/// A value of the metadata document with the flags it was stored under.
struct DocProperty {
    LumfPropertyValue value;
    /// At load: the dataset's "lumf.flags" has bit 0 or bit 1 set.
    bool anyFlag = false;
    /// Bit 1 (value 2) of the flags is clear.
    bool flag2Clear = true;
    /// Edited since loading.
    bool changed = false;
};

} // namespace lumf
