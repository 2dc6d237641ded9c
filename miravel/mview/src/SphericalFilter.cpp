#include <miravel/mview/SphericalFilter.h>

#include <miravel/utils/GuardedParallelFor.h>
#include <miravel/utils/Texture.h>

#include <ov/base/Error.h>
#include <ov/base/ProgressListener.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

struct SphereDirection {
    double x, y, z;
};

SphereDirection crossOf(const SphereDirection& a, const SphereDirection& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

/// One axis of a bilinear lookup: the two texels and the weight of the second.
struct Tap {
    std::uint64_t i0, i1;
    double f;
};

Tap tapAxis(double position, std::uint64_t size, bool wrap)
{
    const double floor = std::floor(position);
    const auto n = static_cast<std::int64_t>(size);
    auto i0 = static_cast<std::int64_t>(floor);
    double f = position - floor;
    if (wrap) {
        // Lookups fall at most half a texel outside; the remainder, an
        // integer division, is only needed for positions further out.
        if (i0 < 0 || i0 >= n) {
            i0 %= n;
            if (i0 < 0)
                i0 += n;
        }
        return { std::uint64_t(i0), std::uint64_t(i0 + 1 < n ? i0 + 1 : 0), f };
    }
    if (i0 < 0)
        return { 0, 0, 0.0 };
    if (i0 >= n)
        return { std::uint64_t(n - 1), std::uint64_t(n - 1), 0.0 };
    return { std::uint64_t(i0), std::uint64_t(std::min(n - 1, i0 + 1)), f };
}

/// Slice 0 of a picture as plain numbers, taken once, so that the many
/// lookups of a filter do not go back to the picture object for each texel.
struct PixelView {
    const float* pixels;
    std::uint64_t width, height, channels;

    explicit PixelView(const utils::Texture<float>& picture)
        : pixels(picture.texel(0, 0, 0))
        , width(picture.getWidth())
        , height(picture.getHeight())
        , channels(picture.getChannels())
    {
    }

    const float* texel(std::uint64_t x, std::uint64_t y) const
    {
        return pixels + (y * width + x) * channels;
    }
};

void sampleBilinear(
    const PixelView& picture, double x, double y, bool wrapX, bool wrapY, float* out)
{
    const Tap tx = tapAxis(x, picture.width, wrapX);
    const Tap ty = tapAxis(y, picture.height, wrapY);
    const float* v00 = picture.texel(tx.i0, ty.i0);
    const float* v10 = picture.texel(tx.i1, ty.i0);
    const float* v01 = picture.texel(tx.i0, ty.i1);
    const float* v11 = picture.texel(tx.i1, ty.i1);
    for (std::uint64_t c = 0; c < picture.channels; ++c)
        out[c] = static_cast<float>((v11[c] * tx.f + v01[c] * (1 - tx.f)) * ty.f
            + (v00[c] * (1 - tx.f) + v10[c] * tx.f) * (1 - ty.f));
}

/// Kernel shape: weight before the solid angle, largest angle, ring step and
/// the factor on the normalised mean.
class Kernel {
public:
    explicit Kernel(const SphericalKernelSettings& settings)
        : m_settings(settings)
    {
        switch (settings.kind) {
        case SphericalKernel::Diffuse:
            m_maxAngle = std::numbers::pi / 2, m_step = std::numbers::pi / 180,
            m_scale = std::numbers::pi;
            break;
        case SphericalKernel::GGX:
            m_maxAngle = std::numbers::pi / 2, m_step = std::numbers::pi / 180, m_scale = 1;
            break;
        case SphericalKernel::Gaussian:
            m_maxAngle = std::min(
                std::min(3 * settings.gauss.sigma, std::numbers::pi / 2), std::numbers::pi);
            m_step = 0.2 * settings.gauss.sigma;
            m_scale = 1;
            break;
        }
    }

    double weight(double angle, double cosAngle) const
    {
        switch (m_settings.kind) {
        case SphericalKernel::Diffuse:
            return std::max(cosAngle, 0.0);
        case SphericalKernel::GGX: {
            if (cosAngle <= 0)
                return 0;
            const double p = m_settings.ggxAlphaSquared;
            const double half = std::cos((angle + std::numbers::pi / 2) * 0.5);
            const double x = half * half;
            double d = 1;
            if (x < 1) {
                const double ratio = p / (x * p + 1 - x);
                d = ratio * ratio;
            }
            const double g = cosAngle / (cosAngle + std::sqrt(cosAngle * cosAngle * (1 - p) + p));
            return d * g;
        }
        case SphericalKernel::Gaussian: {
            const double t = angle * m_settings.gauss.inverseSigma;
            return std::exp(-0.5 * t * t) * m_settings.gauss.inverseNorm;
        }
        }
        return 0;
    }

    double maxAngle() const { return m_maxAngle; }
    double step() const { return m_step; }
    double scale() const { return m_scale; }

private:
    SphericalKernelSettings m_settings;
    double m_maxAngle = 0;
    double m_step = 1;
    double m_scale = 1;
};

/// The pyramid level whose texels are about `spacing` radians apart, so
/// that neighbouring samples of a ring read neighbouring texels.
std::size_t pyramidLevelFor(const LatLongPyramid& source, double spacing)
{
    const auto& top = source.front();
    const double texels = std::min(spacing / std::numbers::pi * double(top.getHeight()),
        spacing / (2 * std::numbers::pi) * double(top.getWidth()));
    const int last = static_cast<int>(source.size()) - 1;
    return std::size_t(std::clamp(static_cast<int>(std::floor(std::log2(texels) + 0.5)), 0, last));
}

/// Where one sample of a ring lies in the plane across the output
/// direction: its offsets along the tangent and along the bitangent.
struct RingSample {
    double tangent, bitangent;
};

/// One ring of samples at a fixed angle from the output direction. Nothing
/// in it depends on that direction, so it is computed once per filtered
/// picture and shared by all workers.
struct KernelRing {
    /// Offset of every sample along the output direction.
    double cosAngle;
    /// Kernel weight times the solid angle of one sample.
    double weight;
    /// The pyramid level the samples read.
    std::size_t level;
    std::vector<RingSample> samples;
};

/// The kernel's rings in integration order, and the sum of the weights of
/// all their samples, which normalises every output value.
struct KernelRings {
    std::vector<KernelRing> rings;
    double totalWeight = 0;
};

/// `count` samples around a ring of sine `sinAngle`; the sample angle is
/// advanced by `deltaPhi` rather than multiplied out, and the results depend
/// on that rounding.
std::vector<RingSample> ringSamples(int count, double deltaPhi, double sinAngle)
{
    std::vector<RingSample> samples(static_cast<std::size_t>(count));
    double samplePhi = 0;
    for (auto& sample : samples) {
        sample = { std::cos(samplePhi) * sinAngle, std::sin(samplePhi) * sinAngle };
        samplePhi += deltaPhi;
    }
    return samples;
}

KernelRings kernelRings(const Kernel& kernel, const LatLongPyramid& source)
{
    KernelRings result;
    const double step = kernel.step();
    const int rings = static_cast<int>(std::ceil(kernel.maxAngle() / step));
    for (int k = 0; k < rings; ++k) {
        const double ringAngle = (k + 0.1) * step;
        const double sinRing = std::sin(ringAngle);
        const double cosRing = std::cos(ringAngle);
        const int samples = static_cast<int>(std::ceil(2 * std::numbers::pi / (step / sinRing)));
        if (samples <= 0)
            continue;
        const double deltaPhi = 2 * std::numbers::pi / samples;
        const double solidAngle = sinRing * step * deltaPhi;
        const double weight = kernel.weight(ringAngle, cosRing) * solidAngle;
        if (!std::isfinite(weight))
            continue;
        // Summed sample by sample, as the weights are applied, so that the
        // normalisation matches the sums exactly.
        for (int j = 0; j < samples; ++j)
            result.totalWeight += weight;
        result.rings.push_back({ cosRing, weight, pyramidLevelFor(source, std::min(step, deltaPhi)),
            ringSamples(samples, deltaPhi, sinRing) });
    }
    return result;
}

/// An output direction `normal` with two directions across it.
struct TangentFrame {
    SphereDirection normal, tangent, bitangent;
};

TangentFrame frameAround(double theta, double phi)
{
    const SphereDirection n { std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
        std::cos(theta) };
    SphereDirection t;
    if (std::fabs(n.x) > std::fabs(n.y)) {
        const double length = std::sqrt(n.z * n.z + n.x * n.x);
        t = { -n.z / length, 0, n.x / length };
    } else {
        const double length = std::sqrt(n.z * n.z + n.y * n.y);
        t = { 0, n.z / length, -n.y / length };
    }
    return { n, t, crossOf(n, t) };
}

/// Integrates the kernel around one output direction; `sums` and `value`
/// hold one entry per channel.
class KernelIntegrator {
public:
    KernelIntegrator(const KernelRings& rings, double scale, const LatLongPyramid& source)
        : m_rings(rings)
        , m_scale(scale)
        , m_levels(source.begin(), source.end())
        , m_channels(source.front().getChannels())
        , m_sums(m_channels)
        , m_value(m_channels)
    {
    }

    void integrate(double theta, double phi, float* out)
    {
        const auto [n, t, b] = frameAround(theta, phi);
        std::fill(m_sums.begin(), m_sums.end(), 0.0);
        for (const KernelRing& ring : m_rings.rings) {
            const PixelView& picture = m_levels[ring.level];
            for (const RingSample& sample : ring.samples) {
                const double c = sample.tangent;
                const double s = sample.bitangent;
                const SphereDirection d { c * t.x + s * b.x + ring.cosAngle * n.x,
                    c * t.y + s * b.y + ring.cosAngle * n.y,
                    c * t.z + s * b.z + ring.cosAngle * n.z };
                accumulate(picture, ring.weight, d);
            }
        }
        for (std::size_t c = 0; c < m_channels; ++c)
            out[c] = static_cast<float>(m_sums[c] * m_scale / m_rings.totalWeight);
    }

private:
    void accumulate(const PixelView& picture, double weight, const SphereDirection& d)
    {
        const double theta = std::acos(std::clamp(d.z, -1.0, 1.0));
        double phi = std::atan2(d.y, d.x);
        if (phi < 0)
            phi += 2 * std::numbers::pi;
        sampleBilinear(picture, double(picture.width) * phi / (2 * std::numbers::pi) - 0.5,
            double(picture.height) * theta / std::numbers::pi - 0.5, true, false, m_value.data());
        for (std::size_t c = 0; c < m_channels; ++c)
            if (std::isfinite(m_value[c]))
                m_sums[c] += double(m_value[c]) * weight;
    }

    const KernelRings& m_rings;
    double m_scale;
    std::vector<PixelView> m_levels;
    std::size_t m_channels;
    std::vector<double> m_sums;
    std::vector<float> m_value;
};

} // namespace

void sampleLatLongBilinear(
    const utils::Texture<float>& picture, double x, double y, bool wrapX, bool wrapY, float* out)
{
    sampleBilinear(PixelView(picture), x, y, wrapX, wrapY, out);
}

void buildLatLongPyramid(LatLongPyramid& pyramid, ov::ProgressListener* progress)
{
    if (pyramid.size() < 2 || pyramid[1].getElementCount() != 0)
        return;
    const std::size_t levels = pyramid.size();
    for (std::size_t i = 1; i < levels; ++i) {
        const auto& previous = pyramid[i - 1];
        const std::uint64_t w = previous.getWidth();
        const std::uint64_t h = previous.getHeight();
        previous.downsampleBox(w > 3 ? w / 2 : 1, h > 3 ? h / 2 : 1, pyramid[i]);
        if (progress)
            progress->setProgress(double(i) / double(levels - 1));
    }
}

void sphericalFilter(const SphericalKernelSettings& kernelSettings, const LatLongPyramid& source,
    utils::Texture<float>& target, ov::ProgressListener* progress)
{
    if (source.empty() || target.getDepth() != 1 || source.front().getDepth() != 1)
        throw ov::ErrorOf<std::runtime_error>("Spherical Filter: Not applicable to 3D images");
    if (target.getChannels() != source.front().getChannels())
        throw ov::ErrorOf<std::runtime_error>("Spherical Filter: Input and out #channels mismatch");
    const Kernel kernel(kernelSettings);
    const KernelRings rings = kernelRings(kernel, source);
    const std::uint64_t width = target.getWidth();
    const std::uint64_t height = target.getHeight();
    utils::guardedParallelFor(
        std::int64_t(height), "Filter Texture", 1, [&](std::int64_t row, int thread) {
            KernelIntegrator integrator(rings, kernel.scale(), source);
            const double theta = std::numbers::pi * (double(row) + 0.5) / double(height);
            for (std::uint64_t column = 0; column < width; ++column)
                integrator.integrate(theta,
                    2 * std::numbers::pi * (double(column) + 0.5) / double(width),
                    target.texel(column, std::uint64_t(row), 0));
            if (thread == 0 && progress)
                progress->setProgress(double(row + 1) / double(height));
        });
}

} // namespace MIRAVEL::mview
