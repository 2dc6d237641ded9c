#pragma once

#include <ov/color/ColorFwd.h>
#include <ov/color/Colorimetry.h>
#include <ov/color/EigenTypes.h>
#include <ov/color/Export.h>
#include <ov/color/StridedRange.h>

namespace ov {

/// Maps one colour representation to another, element by element, over
/// interleaved float data (pixels, spectra).
///
/// Transforms are immutable and shared through pointers to const; one
/// transform may serve any number of threads. Operations that need the
/// transform's own shared pointer take it as `self`, which must point to this
/// object.
class OV_COLOR_EXPORT ColorTransform {
public:
    virtual ~ColorTransform() = default;

    virtual std::size_t getNumberOfInputChannels() const = 0;
    virtual std::size_t getNumberOfOutputChannels() const = 0;

    /// Transforms every whole element of `input` into `output`, which must
    /// hold as many elements. Values of a stride beyond the channel count are
    /// neither read nor written; input and output may be the same buffer with
    /// the same stride. Throws std::runtime_error "Stride of given range is too
    /// small" (before touching anything) when a stride is below its channel
    /// count.
    virtual void apply(StridedRange<const float*> input, StridedOpenRange<float*> output) const = 0;

    /// Writes the 3 x 3 matrix (for column vectors) when the transform is one.
    virtual bool getTrichromaticMatrix(ColorMatrix& matrix) const;

    /// The inverse transform, or empty when there is none.
    virtual ColorTransformPtr makeInverse(const ColorTransformPtr& self) const = 0;

    /// This transform followed by `next`, or empty when they do not fit.
    virtual ColorTransformPtr makeComposedWith(
        const ColorTransformPtr& self, const MatrixColorTransformPtr& next) const = 0;

    /// True for an `IdentityColorTransform` only (not for a matrix transform
    /// that happens to hold an identity matrix).
    bool isIdentityTransform() const;

    /// Runs `transform` over the ranges. False, with nothing written, when the
    /// transform is empty, a range does not hold whole elements, the element
    /// counts differ, or the transform throws a std::exception.
    static bool apply(const ColorTransformPtr& transform, StridedRange<const float*> input,
        StridedRange<float*> output);

    /// @name Factories
    /// @{
    /// An identity for equal sets, else a resampling transform.
    static ColorTransformPtr makeSpectralToSpectral(
        const VectorXf& sourceWavelengths, const VectorXf& targetWavelengths);
    /// Spectra on `sourceWavelengths` to CIE 1931 XYZ, normalised so that a
    /// spectrum of ones gives Y = 1.
    static ColorTransformPtr makeSpectralToCIEXYZ_1931(const VectorXf& sourceWavelengths);
    /// @}

protected:
    ColorTransform() = default;
    ColorTransform(const ColorTransform&) = default;
    ColorTransform& operator=(const ColorTransform&) = default;
};

/// A transform given by a matrix. `getTransformMatrix` is row-major with one
/// row per input and one column per output: a row of inputs times the matrix
/// gives the outputs, so chains multiply left to right in running order.
class OV_COLOR_EXPORT MatrixColorTransform : public ColorTransform {
public:
    ColorTransformPtr makeInverse(const ColorTransformPtr& self) const override;
    ColorTransformPtr makeComposedWith(
        const ColorTransformPtr& self, const MatrixColorTransformPtr& next) const override;

    virtual RowMajorMatrixXf getTransformMatrix() const = 0;
    virtual MatrixColorTransformPtr makeMatrixInverse(
        const MatrixColorTransformPtr& self) const = 0;
    virtual MatrixColorTransformPtr makeMatrixComposedWith(
        const MatrixColorTransformPtr& self, const MatrixColorTransformPtr& next) const = 0;

    /// @name Factories
    /// @{
    /// The cheapest transform for a row-major matrix: an identity when it is
    /// one (within 1e-5), a trichromatic transform when 3 x 3, else generic.
    static MatrixColorTransformPtr makeFromTransformMatrix(const RowMajorMatrixXf& matrix);
    /// The same for a 3 x 3 matrix applied to column vectors.
    static MatrixColorTransformPtr makeFromTransformMatrix(const ColorMatrix& matrix);
    /// pre, then A, then B, then post as one matrix; pre and post may be
    /// empty. Empty when the sizes do not chain.
    static MatrixColorTransformPtr makeComposed(const MatrixColorTransformPtr& pre,
        const RowMajorMatrixXf& a, const RowMajorMatrixXf& b, const MatrixColorTransformPtr& post);
    /// @}
};

} // namespace ov
