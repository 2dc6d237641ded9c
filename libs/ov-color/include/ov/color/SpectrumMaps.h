#pragma once

#include <ov/color/EigenTypes.h>
#include <ov/color/Spectrum.h>

#include <vector>

/// Eigen views of a spectrum's plain storage, and the conversions between
/// that storage and Eigen vectors.
namespace ov {

/// The elements as an Eigen column vector, without a copy; valid while the
/// vector is neither resized nor destroyed.
inline Eigen::Map<VectorXf> asEigen(std::vector<float>& vector)
{
    return { vector.data(), static_cast<Eigen::Index>(vector.size()) };
}

inline Eigen::Map<const VectorXf> asEigen(const std::vector<float>& vector)
{
    return { vector.data(), static_cast<Eigen::Index>(vector.size()) };
}

/// A copy of the elements of an Eigen vector (row or column).
template <typename Derived>
std::vector<float> toFloatVector(const Eigen::DenseBase<Derived>& vector)
{
    std::vector<float> elements(static_cast<std::size_t>(vector.size()));
    for (Eigen::Index i = 0; i < vector.size(); ++i)
        elements[static_cast<std::size_t>(i)] = vector.derived().coeff(i);
    return elements;
}

/// A spectrum from Eigen vectors of wavelengths and values.
template <typename Wavelengths, typename Values>
Spectrum makeSpectrum(
    const Eigen::DenseBase<Wavelengths>& wavelengths, const Eigen::DenseBase<Values>& values)
{
    return { toFloatVector(wavelengths), toFloatVector(values) };
}

} // namespace ov
