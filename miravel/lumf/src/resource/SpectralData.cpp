/*
 * Compares spectral data sets and brings pairs of them onto one wavelength set. Comparison is
 * either exact or made after quantisation, with shapes checked first in both cases. Alignment is
 * one template for spectrum arrays and single spectra; small overloads give it the wavelengths of
 * either type as a vector.
 */
#include "SpectralData.h"

#include "Quantization.h"

#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

namespace lumf::resource::detail {

namespace {

const ov::VectorXf& wavelengthsOf(const ov::SpectrumArray& spectra)
{
    return spectra.wavelengths;
}
ov::VectorXf wavelengthsOf(const ov::Spectrum& spectrum)
{
    return toVector(spectrum.wavelengths);
}

template <typename First, typename Second> void align(First& first, Second& second)
{
    // Copies, not references: the resampling below changes the data sets these lists come from.
    const ov::VectorXf a = wavelengthsOf(first);
    const ov::VectorXf b = wavelengthsOf(second);
    const ov::CommonWavelengths common(a, b);
    // The set that is a subset stays untouched and only the other one is resampled; both change
    // only in the last branch.
    if (common.isFirstSubsetOfSecond()) {
        ov::resample(second, a);
    } else if (common.isSecondSubsetOfFirst()) {
        ov::resample(first, b);
    } else {
        ov::resample(first, common.getCommonWavelengths());
        ov::resample(second, common.getCommonWavelengths());
    }
}

} // namespace

ov::VectorXf toVector(const std::vector<float>& values)
{
    // The map merely views the vector's memory; conversion to the return type copies the floats,
    // so the result does not depend on `values`.
    return Eigen::Map<const ov::VectorXf>(values.data(), static_cast<Eigen::Index>(values.size()));
}

bool exactlyEqual(const ov::SpectrumArray& a, const ov::SpectrumArray& b)
{
    // The shape tests must stay in front, since Eigen compares arrays element by element only at
    // equal sizes.
    return a.wavelengths.size() == b.wavelengths.size() && a.values.rows() == b.values.rows()
        && a.values.cols() == b.values.cols()
        && (a.wavelengths.array() == b.wavelengths.array()).all()
        && (a.values.array() == b.values.array()).all();
}

bool equivalent(const ov::SpectrumArray& a, const ov::SpectrumArray& b)
{
    // Equal rows and columns are needed, not just equal counts: the values are compared as flat
    // memory, where a 2 x 3 and a 3 x 2 matrix would look alike.
    return a.wavelengths.size() == b.wavelengths.size() && a.values.rows() == b.values.rows()
        && a.values.cols() == b.values.cols()
        && quantizedEqual(a.wavelengths.data(), b.wavelengths.data(),
            static_cast<std::size_t>(a.wavelengths.size()), wavelengthScale)
        && quantizedEqual(a.values.data(), b.values.data(),
            static_cast<std::size_t>(a.values.size()), valueScale);
}

bool equivalent(const ov::Spectrum& a, const ov::Spectrum& b)
{
    return a.wavelengths.size() == b.wavelengths.size() && a.values.size() == b.values.size()
        && quantizedEqual(
            a.wavelengths.data(), b.wavelengths.data(), a.wavelengths.size(), wavelengthScale)
        && quantizedEqual(a.values.data(), b.values.data(), a.values.size(), valueScale);
}

void bringToCommonWavelengths(ov::SpectrumArray& first, ov::SpectrumArray& second)
{
    align(first, second);
}

void bringToCommonWavelengths(ov::SpectrumArray& first, ov::Spectrum& second)
{
    align(first, second);
}

} // namespace lumf::resource::detail
