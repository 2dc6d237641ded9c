#pragma once

#include <ov/image/ImageFwd.h>

#include <Eigen/Core>

#include <array>
#include <string>
#include <vector>

namespace MIRAVEL::mview {

/// Real spherical harmonics of `levels` bands (l = 0 .. levels-1, index
/// l * l + l + m), with the Condon-Shortley phase and orthonormal
/// normalisation. On request the per-band matrices that rotate coefficient
/// vectors by -90 and +90 degrees about the x axis, integrated over
/// samples x samples midpoint directions. The double instance serves the
/// shader generator (rotation matrices); the float instance projects
/// lat-long pictures and direction samples and evaluates back, in single
/// precision with double accumulators. A value type.
template <typename T> class SphericalHarmonics {
public:
    /// `rotationSamples` > 0 also computes both rotation lists.
    SphericalHarmonics(int levels, int rotationSamples);

    int getLevels() const { return m_levels; }
    int getNumCoefficients() const { return m_numCoefficients; }

    /// y(l, m) at polar angle theta (from +z) and azimuth phi (from +x).
    T basis(int l, int m, T theta, T phi) const;

    /// The L^2 x L^2 block-diagonal matrix of one packed rotation list.
    void buildRotationMatrix(Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic>& out,
        const std::vector<T>& packedBands) const;

    /// Float instance: the L^2 coefficients of one channel of a lat-long
    /// picture (row 0 at the +z pole); NaN and infinite pixels are skipped.
    /// Throws ov::ErrorOf<std::runtime_error> "Empty image given to
    /// SphericalHarmonics::projectLatLong" for a picture without pixels.
    void projectLatLong(
        std::vector<float>& coefficients, const ov::Image<float>& picture, int channel) const;
    /// Float instance: the least-squares coefficients of values at unit
    /// directions (minimum norm when underdetermined).
    void fitSamples(std::vector<float>& coefficients,
        const std::vector<std::array<float, 3>>& directions,
        const std::vector<float>& values) const;
    /// Float instance: writes the function into one channel of `picture`,
    /// keeping its size and the other channels.
    void evaluateLatLong(
        const std::vector<float>& coefficients, ov::Image<float>& picture, int channel) const;

    /// Per band l >= 1, (2l+1)^2 values with k outer and i inner: the
    /// rotation mapping (x, y, z) to (x, z, -y), and to (x, -z, y).
    const std::vector<T>& getRotationXMinus90() const { return m_rotationXMinus90; }
    const std::vector<T>& getRotationXPlus90() const { return m_rotationXPlus90; }

private:
    T normalisation(int l, int m) const;
    T legendre(int l, int m, T x) const;

    int m_levels;
    int m_numCoefficients;
    std::vector<T> m_factorials;
    std::vector<T> m_rotationXMinus90;
    std::vector<T> m_rotationXPlus90;
};

template <>
void SphericalHarmonics<float>::projectLatLong(
    std::vector<float>& coefficients, const ov::Image<float>& picture, int channel) const;
template <>
void SphericalHarmonics<float>::fitSamples(std::vector<float>& coefficients,
    const std::vector<std::array<float, 3>>& directions, const std::vector<float>& values) const;
template <>
void SphericalHarmonics<float>::evaluateLatLong(
    const std::vector<float>& coefficients, ov::Image<float>& picture, int channel) const;

extern template class SphericalHarmonics<float>;
extern template class SphericalHarmonics<double>;

/// A matrix entry as generated shader code writes it: "%.4f", cut at the
/// point when the digits after it read as 0, and "-0" as "0" (1.0 gives
/// "1", 0.5 "0.5000", -0.00001 "0").
std::string formatShaderNumber(double value);

} // namespace MIRAVEL::mview
