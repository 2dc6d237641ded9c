/*
 * Evaluates real spherical harmonics and uses them to project pictures, fit samples, rebuild
 * pictures and tabulate two quarter-turn rotations. Coefficients lie in one flat array, with band
 * l and order m at index l*l + l + m. The constructor fills the factorial table first, because
 * basis reaches it through normalisation, and then integrates the rotation tables that
 * buildRotationMatrix later unpacks. Latitude-longitude pictures have the polar angle theta along
 * rows and the azimuth phi along columns, taken at pixel centres.
 */
#include <miravel/mview/SphericalHarmonics.h>

#include <miravel/utils/ParseInteger.h>

#include <ov/base/Error.h>
#include <ov/image/Image.h>

#include <Eigen/Geometry>
#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

// Gives theta in [0, pi] and phi from 0 up to 2 pi. Theta comes from z alone, so v has to be of
// unit length.
template <typename T> void anglesOf(const Eigen::Matrix<T, 3, 1>& v, T& theta, T& phi)
{
    // Rounding can leave z of a turned unit vector a hair above 1, where acos would return NaN.
    theta = std::acos(std::clamp(v.z(), T(-1), T(1)));
    phi = std::atan2(v.y(), v.x());
    // atan2 answers in [-pi, pi]: for v = (0, -1, 0) it gives -pi/2, which becomes 3 pi/2 here.
    if (phi < 0)
        phi += 2 * std::numbers::pi_v<T>;
}

} // namespace

template <typename T>
SphericalHarmonics<T>::SphericalHarmonics(int levels, int rotationSamples)
    : m_levels(levels)
    , m_numCoefficients(levels * levels)
    , m_factorials(static_cast<std::size_t>(2 * levels + 1), T(1))
{
    // Entry i holds i!. The largest index basis needs is 2 * (levels - 1); a float can hold
    // factorials up to 34!.
    for (std::size_t i = 1; i < m_factorials.size(); ++i)
        m_factorials[i] = m_factorials[i - 1] * static_cast<T>(i);
    if (rotationSamples <= 0 || levels < 2)
        return;

    using Vector = Eigen::Matrix<T, 3, 1>;
    using Rotation = Eigen::Matrix<T, 3, 3>;
    // -90 degrees about x: (x, y, z) -> (x, z, -y); +90: (x, -z, y).
    const Rotation minus90
        = Eigen::AngleAxis<T>(std::numbers::pi_v<T> / 2, -Vector::UnitX()).toRotationMatrix();
    const Rotation plus90
        = Eigen::AngleAxis<T>(std::numbers::pi_v<T> / 2, Vector::UnitX()).toRotationMatrix();

    // Band l takes (2l + 1)^2 entries and band 0 is left out: three levels need 9 + 25 = 34.
    std::size_t packed = 0;
    for (int l = 1; l < levels; ++l)
        packed += static_cast<std::size_t>((2 * l + 1) * (2 * l + 1));
    // Double sums, since n * n small terms added up in float would lose digits.
    std::vector<double> minusSums(packed, 0.0), plusSums(packed, 0.0);

    const int n = rotationSamples;
    // Area of one theta-phi cell. Times sin(theta) it becomes a solid angle, so the weights add up
    // to about 4 pi.
    const T cell = (2 * std::numbers::pi_v<T> / n) * (std::numbers::pi_v<T> / n);
    std::vector<T> here(static_cast<std::size_t>(m_numCoefficients));
    std::vector<T> minusRotated(here.size()), plusRotated(here.size());
    for (int a = 0; a < n; ++a) {
        const T theta = (a + T(0.5)) * std::numbers::pi_v<T> / n;
        const T weight = std::sin(theta) * cell;
        for (int b = 0; b < n; ++b) {
            const T phi = (b + T(0.5)) * 2 * std::numbers::pi_v<T> / n;
            const Vector omega(
                std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            T thetaMinus, phiMinus, thetaPlus, phiPlus;
            anglesOf<T>(minus90 * omega, thetaMinus, phiMinus);
            anglesOf<T>(plus90 * omega, thetaPlus, phiPlus);
            // Every basis value once per direction; the band sums reuse them.
            for (int l = 1; l < levels; ++l)
                for (int m = -l; m <= l; ++m) {
                    const std::size_t index = static_cast<std::size_t>(l * l + l + m);
                    here[index] = basis(l, m, theta, phi);
                    minusRotated[index] = basis(l, m, thetaMinus, phiMinus);
                    plusRotated[index] = basis(l, m, thetaPlus, phiPlus);
                }
            // Walks k outside and i inside, the order buildRotationMatrix reads back. An entry
            // integrates Y(l, k) at omega times Y(l, i) at the turned omega, which is the share of
            // Y(l, k) in the turned Y(l, i). Rotation does not mix bands, so pairs from different
            // bands are not computed.
            std::size_t entry = 0;
            for (int l = 1; l < levels; ++l)
                for (int k = -l; k <= l; ++k)
                    for (int i = -l; i <= l; ++i, ++entry) {
                        const T y = here[static_cast<std::size_t>(l * l + l + k)] * weight;
                        minusSums[entry]
                            += y * minusRotated[static_cast<std::size_t>(l * l + l + i)];
                        plusSums[entry] += y * plusRotated[static_cast<std::size_t>(l * l + l + i)];
                    }
        }
    }
    m_rotationXMinus90.assign(minusSums.begin(), minusSums.end());
    m_rotationXPlus90.assign(plusSums.begin(), plusSums.end());
}

// Needs 0 <= m <= l, as both l - m and l + m index the factorial table; basis passes -m for
// negative orders. For l = 1, m = 0 the result is sqrt(3 / (4 pi)), about 0.4886.
template <typename T> T SphericalHarmonics<T>::normalisation(int l, int m) const
{
    return std::sqrt((2 * l + 1)
        / (4 * std::numbers::pi_v<T>)*m_factorials[static_cast<std::size_t>(l - m)]
        / m_factorials[static_cast<std::size_t>(l + m)]);
}

// Climbs from P(m, m) to P(l, m) by recurrence at fixed m, with the sign (-1)^m included. For l =
// 2, m = 0, x = 0.5 it starts with pmm = 1 and pmm1 = 0.5, and one step gives (3 * 0.5 * 0.5 - 1)
// / 2 = -0.125.
template <typename T> T SphericalHarmonics<T>::legendre(int l, int m, T x) const
{
    if (l < m)
        return 0;
    T pmm = 1;
    // The product form keeps digits that 1 - x * x would lose when x is close to 1 or -1.
    const T root = std::sqrt((1 - x) * (1 + x));
    for (int i = 1; i <= m; ++i)
        pmm *= -(2 * i - 1) * root;
    if (l == m)
        return pmm;
    T pmm1 = x * (2 * m + 1) * pmm;
    for (int ll = m + 2; ll <= l; ++ll) {
        const T next = ((2 * ll - 1) * x * pmm1 - (ll + m - 1) * pmm) / (ll - m);
        pmm = pmm1;
        pmm1 = next;
    }
    return pmm1;
}

// Cosine for positive orders, sine for negative ones; sqrt(2) keeps their norm at 1. In band 1 the
// orders -1, 0, 1 come to about -0.4886 y, 0.4886 z and -0.4886 x, the minus signs coming from
// legendre.
template <typename T> T SphericalHarmonics<T>::basis(int l, int m, T theta, T phi) const
{
    const T x = std::cos(theta);
    if (m == 0)
        return normalisation(l, 0) * legendre(l, 0, x);
    const T sqrt2 = std::sqrt(T(2));
    if (m > 0)
        return sqrt2 * normalisation(l, m) * std::cos(m * phi) * legendre(l, m, x);
    return sqrt2 * normalisation(l, -m) * std::sin(-m * phi) * legendre(l, -m, x);
}

// The result is block diagonal and takes the basis values at a direction to those at the turned
// direction: row i is the turned function, column k its component.
template <typename T>
void SphericalHarmonics<T>::buildRotationMatrix(
    Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic>& out, const std::vector<T>& packedBands) const
{
    out.setZero(m_numCoefficients, m_numCoefficients);
    // Band 0 is constant over the sphere, so a rotation leaves it alone.
    out(0, 0) = 1;
    std::size_t entry = 0;
    for (int l = 1; l < m_levels; ++l) {
        const int centre = l * l + l;
        // Places past the end of packedBands stay zero, so the empty tables of an object built
        // without rotation samples are accepted.
        for (int k = -l; k <= l; ++k)
            for (int i = -l; i <= l; ++i, ++entry)
                if (entry < packedBands.size())
                    out(centre + i, centre + k) = packedBands[entry];
    }
}

// Integrates picture times basis over the sphere and replaces the old coefficients. A picture of
// constant 1 gives a first coefficient near 4 pi * 0.2821 = 3.545 and the others near 0.
template <>
void SphericalHarmonics<float>::projectLatLong(
    std::vector<float>& coefficients, const ov::Image<float>& picture, int channel) const
{
    if (picture.getElementCount() == 0)
        throw ov::ErrorOf<std::runtime_error>(
            "Empty image given to SphericalHarmonics::projectLatLong");
    const std::size_t count = static_cast<std::size_t>(m_numCoefficients);
    std::vector<double> sums(count, 0.0);
    std::vector<float> values(count);
    const std::uint64_t width = picture.getWidth();
    const std::uint64_t height = picture.getHeight();
    const float cell = (2 * std::numbers::pi_v<float> / float(width))
        * (std::numbers::pi_v<float> / float(height));
    for (std::uint64_t r = 0; r < height; ++r) {
        const float theta = (float(r) + 0.5f) * std::numbers::pi_v<float> / float(height);
        const float weight = cell * std::sin(theta);
        for (std::uint64_t c = 0; c < width; ++c) {
            const float value
                = picture.getData()[picture.getElementIndex(c, r, 0, std::uint64_t(channel))];
            // One NaN or infinity would spoil the sums for the whole picture. The skipped pixel
            // counts as black; the other weights are not rescaled.
            if (!std::isfinite(value))
                continue;
            const float phi = (float(c) + 0.5f) * 2 * std::numbers::pi_v<float> / float(width);
            for (int l = 0; l < m_levels; ++l)
                for (int m = -l; m <= l; ++m)
                    values[std::size_t(l * l + l + m)] = basis(l, m, theta, phi);
            for (std::size_t k = 0; k < count; ++k)
                sums[k] += double(values[k]) * double(weight) * double(value);
        }
    }
    coefficients.assign(sums.begin(), sums.end());
}

// Least-squares fit with one row per sample and one column per coefficient. If the two inputs
// differ in length, the surplus of the longer one is ignored.
template <>
void SphericalHarmonics<float>::fitSamples(std::vector<float>& coefficients,
    const std::vector<std::array<float, 3>>& directions, const std::vector<float>& values) const
{
    const Eigen::Index samples = Eigen::Index(std::min(directions.size(), values.size()));
    Eigen::MatrixXf system(samples, m_numCoefficients);
    Eigen::VectorXf targets(samples);
    for (Eigen::Index s = 0; s < samples; ++s) {
        const std::array<float, 3>& d = directions[std::size_t(s)];
        float theta = 0, phi = 0;
        anglesOf<float>(Eigen::Vector3f(d[0], d[1], d[2]), theta, phi);
        for (int l = 0; l < m_levels; ++l)
            for (int m = -l; m <= l; ++m)
                system(s, l * l + l + m) = basis(l, m, theta, phi);
        targets(s) = values[std::size_t(s)];
    }
    // With fewer samples than coefficients many solutions fit equally well; the SVD picks the one
    // of smallest norm.
    const Eigen::VectorXf solution
        = system.jacobiSvd(Eigen::ComputeThinU | Eigen::ComputeThinV).solve(targets);
    coefficients.assign(solution.data(), solution.data() + solution.size());
}

// Sums the series at the pixel centres projectLatLong uses. Coefficients missing from a short
// vector count as zero, and just the given channel is written.
template <>
void SphericalHarmonics<float>::evaluateLatLong(
    const std::vector<float>& coefficients, ov::Image<float>& picture, int channel) const
{
    const std::uint64_t width = picture.getWidth();
    const std::uint64_t height = picture.getHeight();
    const std::size_t count = std::min(coefficients.size(), std::size_t(m_numCoefficients));
    for (std::uint64_t r = 0; r < height; ++r) {
        const float theta = ((float(r) + 0.5f) / float(height)) * std::numbers::pi_v<float>;
        for (std::uint64_t c = 0; c < width; ++c) {
            const float phi = 2 * (((float(c) + 0.5f) / float(width)) * std::numbers::pi_v<float>);
            float sum = 0;
            for (int l = 0; l < m_levels; ++l)
                for (int m = -l; m <= l; ++m) {
                    const std::size_t k = std::size_t(l * l + l + m);
                    if (k < count)
                        sum += coefficients[k] * basis(l, m, theta, phi);
                }
            picture.getData()[picture.getElementIndex(c, r, 0, std::uint64_t(channel))] = sum;
        }
    }
}

// The picture and sample methods have bodies here for float alone, and those specialisations must
// stand before this instantiation.
template class SphericalHarmonics<float>;
template class SphericalHarmonics<double>;

// Prints four decimals and drops a fraction made of zeros: 0.5 becomes 0.5000, but 1 becomes 1.
std::string formatShaderNumber(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(4) << value;
    std::string text = out.str();
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        const std::optional<int> fraction = MIRAVEL::utils::parseInteger(text.substr(point + 1));
        if (!fraction || *fraction == 0)
            text.erase(point);
    }
    // -0.00001 prints as -0.0000 and is cut to -0. The symbolic zero test compares text, so the
    // sign has to go.
    if (text == "-0")
        text = "0";
    return text;
}

} // namespace MIRAVEL::mview
