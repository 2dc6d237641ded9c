/*
 * Holds the base behaviour shared by colour transforms: conservative defaults, a checked entry
 * point for applying one to bounded buffers, and the bridge from general transforms to matrix
 * transforms. The checked entry point reports problems through its return value, while the virtual
 * apply it calls may throw.
 */
#include <ov/color/ColorTransform.h>

#include <ov/color/IdentityColorTransform.h>

#include "TransformSupport.h"

#include <exception>
#include <typeinfo>

namespace ov {

// Default for transforms that have no 3x3 matrix; the argument is left untouched.
bool ColorTransform::getTrichromaticMatrix(ColorMatrix&) const
{
    return false;
}

bool ColorTransform::isIdentityTransform() const
{
    // Tests the exact dynamic type, not the values: a matrix transform that happens to hold an
    // identity matrix answers false.
    return typeid(*this) == typeid(IdentityColorTransform);
}

bool ColorTransform::apply(const ColorTransformPtr& transform, StridedRange<const float*> input,
    StridedRange<float*> output)
{
    if (!transform)
        return false;
    // Both spans must hold whole elements: a partial last element would be
    // read or written past the end of its buffer.
    const auto wholeElements = [](const auto& range, std::size_t& count) {
        // A zero stride has to be refused before the division below, and a reversed range before
        // its difference is cast to an unsigned size.
        if (range.stride == 0 || range.end < range.begin)
            return false;
        const auto span = static_cast<std::size_t>(range.end - range.begin);
        count = span / range.stride;
        // Ten floats with a stride of 3 make three elements and a remainder of 1, so the range is
        // refused.
        return span % range.stride == 0;
    };
    std::size_t inputCount = 0, outputCount = 0;
    if (!wholeElements(input, inputCount) || !wholeElements(output, outputCount)
        || inputCount != outputCount)
        return false;
    try {
        transform->apply(input, StridedOpenRange<float*> { output.begin, output.stride });
    } catch (const std::exception&) {
        // Output elements written before the exception stay written, so false does not mean the
        // output is unchanged.
        return false;
    }
    return true;
}

ColorTransformPtr MatrixColorTransform::makeInverse(const ColorTransformPtr& self) const
{
    // self must be the shared pointer to this very object, which is a MatrixColorTransform; that
    // is what makes the static cast below valid.
    transform_support::requireSelf(self.get(), this);
    return makeMatrixInverse(std::static_pointer_cast<const MatrixColorTransform>(self));
}

ColorTransformPtr MatrixColorTransform::makeComposedWith(
    const ColorTransformPtr& self, const MatrixColorTransformPtr& next) const
{
    transform_support::requireSelf(self.get(), this);
    return makeMatrixComposedWith(std::static_pointer_cast<const MatrixColorTransform>(self), next);
}

} // namespace ov
