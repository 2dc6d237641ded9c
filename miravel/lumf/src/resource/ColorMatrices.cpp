/*
 * Reduces a set of named colour matrices to at most one system transform and one transform to XYZ.
 * Matrices that lead into another known colour space are carried on to XYZ with the matrix of that
 * space. The first definition of each result wins; later ones are only checked against it, and a
 * conflict or an unknown name is logged and skipped. The order in which the matrices are applied
 * therefore decides which one becomes the reference.
 */
#include <lumf/resource/ColorMatrices.h>

#include <lumf/resource/ColorSpaceString.h>
#include <lumf/resource/TrichromaticSpace.h>

#include "ColorSpecLog.h"

#include <ov/color/ColorSpace.h>
#include <ov/color/ColorTransform.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace lumf::resource {

namespace {

// Colour spaces that agree to 0.5 / 10000 count as the same.
constexpr float consistencyResolution = 10000.0f;

std::string upperCase(std::string text)
{
    // The character goes through unsigned char because std::toupper is undefined for negative
    // values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Stored row by row as row vectors, which is the column-vector matrix's own
// column-by-column order.
ov::ColorMatrix toMatrix(const ColorMatrixValues& values)
{
    ov::ColorMatrix matrix;
    std::copy(values.begin(), values.end(), matrix.data());
    return matrix;
}

ov::ColorMatrix matrixOf(const ov::MatrixColorTransform& transform)
{
    ov::ColorMatrix matrix;
    transform.getTrichromaticMatrix(matrix);
    return matrix;
}

// Expects a name that is already in upper case.
bool isSystemName(const std::string& upper)
{
    return upper == "SYSTEM" || upper == "CRGB" || upper == "CCRGB";
}

void applyColorMatrix(const std::string& name, const ov::ColorMatrix& matrix,
    const std::string& prefix, ColorMatrixTransforms& result)
{
    const std::string upper = upperCase(name);
    if (isSystemName(upper)) {
        // An exact repetition passes silently; any other redefinition is reported and the first
        // matrix stays.
        if (!result.system)
            result.system = ov::MatrixColorTransform::makeFromTransformMatrix(matrix);
        else if (!(matrixOf(*result.system) == matrix))
            detail::logWarning(prefix + "Color matrix '" + name
                + "': Inconsistent redefinition of system color matrix. Ignored.");
        return;
    }
    ov::ColorMatrix toXyz = matrix;
    if (upper != "XYZ") {
        // Strict parsing rejects a name with extra pieces, so a partly understood name does not
        // select a space.
        const std::optional<TrichromaticSpace> space = parseColorSpaceString(name, true);
        if (!space) {
            detail::logWarning(prefix + "Color matrix name '" + name + "' unknown. Ignored.");
            return;
        }
        // The matrix leads into the named space; its own matrix on to XYZ.
        if (!ov::fuzzy_equal(
                space->colorSpace, TrichromaticSpace::XYZ().colorSpace, consistencyResolution))
            toXyz = space->rgbToXyz * matrix;
    }
    if (!result.xyz) {
        result.xyz = ov::MatrixColorTransform::makeFromTransformMatrix(toXyz);
        return;
    }
    // A later matrix is accepted silently if it is exactly equal or describes the same colour
    // space within the resolution. In both cases the existing transform is kept.
    const ov::ColorMatrix existing = matrixOf(*result.xyz);
    if (existing == toXyz
        || ov::fuzzy_equal(ov::ColorSpace::fromMatrixToXYZ(toXyz),
            ov::ColorSpace::fromMatrixToXYZ(existing), consistencyResolution))
        return;
    detail::logWarning(prefix + "Color matrix '" + name
        + "': Inconsistent definition w.r.t. XYZ color matrix. Ignored.");
}

} // namespace

ColorMatrixTransforms applyColorMatrices(
    const std::map<std::string, ColorMatrixValues>& matrices, const std::string& prefix)
{
    ColorMatrixTransforms result;
    // The map is sorted by name, so "CIE" or "Rec" names would come before "XYZ". Applying "XYZ"
    // first makes the explicit definition the reference for the others.
    const auto xyz = matrices.find("XYZ");
    if (xyz != matrices.end())
        applyColorMatrix(xyz->first, toMatrix(xyz->second), prefix, result);
    for (const auto& [name, values] : matrices)
        if (name != "XYZ")
            applyColorMatrix(name, toMatrix(values), prefix, result);
    return result;
}

} // namespace lumf::resource
