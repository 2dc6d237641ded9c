/*
 * Checks the rule that a transform's factory methods take, as their first argument, the shared
 * pointer that owns the very object they are called on. One transform of each kind is built, then
 * each is given a different object, a null pointer and finally its own pointer. Transforms that
 * are also matrix transforms go through the matrix forms of the same calls.
 */
#include <ov/color/GenericMatrixColorTransform.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/SpectralResampleColorTransform.h>
#include <ov/color/TrichromaticColorTransform.h>
#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ov;

struct SelfPointerCase {
    std::string name;
    ColorTransformPtr transform;
};

std::vector<SelfPointerCase> transforms()
{
    RowMajorMatrixXf square(2, 2);
    // The determinant is 2 * 1 - 1 * 1 = 1, so this matrix has an inverse and makeInverse has no
    // numerical reason to fail.
    square << 2, 1, 1, 1;
    const VectorXf wavelengths = getRegularWavelengths(400, 700, WavelengthInterval(10));
    return {
        { "identity", std::make_shared<const IdentityColorTransform>(3) },
        { "trichromatic",
            std::make_shared<const TrichromaticColorTransform>(ColorMatrix::identity()) },
        { "generic", std::make_shared<const GenericMatrixColorTransform>(square) },
        { "spectral",
            std::make_shared<const SpectralResampleColorTransform>(
                wavelengths, wavelengths, nullptr) },
    };
}

// A transform handed another transform as its `self` would return or cast
// that other object in its own place: every such call stops instead.
TEST(SelfPointer, OtherTransformAsSelfIsRefused)
{
    // Its 3 channels do not fit the 2 of "generic" or the 31 of "spectral". Composing with the
    // right self must not throw even then; what it returns is not examined.
    const MatrixColorTransformPtr next = std::make_shared<const IdentityColorTransform>(3);
    // Same class and channel count as the "identity" case, so being alike is not enough: the
    // pointer must be to the same object.
    const ColorTransformPtr other = std::make_shared<const IdentityColorTransform>(3);
    for (const SelfPointerCase& c : transforms()) {
        EXPECT_THROW(c.transform->makeInverse(other), std::invalid_argument) << c.name;
        EXPECT_THROW(c.transform->makeComposedWith(other, next), std::invalid_argument) << c.name;
        EXPECT_THROW(c.transform->makeInverse(nullptr), std::invalid_argument) << c.name;
        EXPECT_NO_THROW(c.transform->makeInverse(c.transform)) << c.name;
        EXPECT_NO_THROW(c.transform->makeComposedWith(c.transform, next)) << c.name;

        // The cast gives null for a transform that is no matrix transform, and the matrix calls
        // below are then skipped.
        const auto matrix = std::dynamic_pointer_cast<const MatrixColorTransform>(c.transform);
        if (!matrix)
            continue;
        const auto otherMatrix = std::static_pointer_cast<const MatrixColorTransform>(other);
        EXPECT_THROW(matrix->makeMatrixInverse(otherMatrix), std::invalid_argument) << c.name;
        EXPECT_THROW(matrix->makeMatrixComposedWith(otherMatrix, next), std::invalid_argument)
            << c.name;
        EXPECT_NO_THROW(matrix->makeMatrixInverse(matrix)) << c.name;
    }
}

} // namespace
