/*
 * Converts width and rotation textures of a specular lobe, texel by texel, from one lobe
 * parameterisation into another. The first converter starts from separate widths along two axes,
 * the second from covariance lobes, whose principal widths and major axis it derives from the
 * eigenvalues. Both return false before touching the output when the semantic or target does not
 * apply or an input has the wrong shape. A null input is accepted and replaced by default values.
 */
#include <miravel/brdf/ParameterTextureConversion.h>
#include <miravel/brdf/WardTerms.h>

#include <lumf/node/ResourceSemantics.h>

#include <ov/image/Image.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::brdf::conversion {

namespace {

constexpr int rotationTarget = 1;
constexpr float smallestNormal = 1.1754944e-38f;
// 2^-24: below it the major axis is taken as vertical.
constexpr float axisEpsilon = 5.9604645e-8f;
constexpr float halfPi = 1.5707964f;
constexpr float pi = 3.1415927f;

// A null image counts as matching, since the converters replace it by defaults.
bool hasShape(const ov::Image<float>* image, std::size_t width, std::size_t height,
    std::size_t depth, std::size_t channels)
{
    return !image
        || (image->getWidth() == width && image->getHeight() == height && image->getDepth() == depth
            && image->getChannels() == channels);
}

std::size_t texels(std::size_t width, std::size_t height, std::size_t depth)
{
    return width * height * depth;
}

/// The covariance of texel i, (1, 1, 1) without a lobe texture.
ward::Covariance covarianceAt(const ov::Image<float>* lobes, std::size_t i)
{
    if (!lobes)
        return { 1.0f, 1.0f, 1.0f };
    return ward::covarianceOf(lobes->getData() + 3 * i);
}

/// The major axis (x, y) and its angle f.
struct MajorAxis {
    float x, y, angle;
};
// Takes the eigenvector of the larger eigenvalue of ((a, -b), (-b, c)), unnormalised. Its x is not
// negative, as the root is at least |a - c|, and it vanishes for b = 0 and a <= c, where the angle
// becomes pi/2. For a = 0.04, b = 0, c = 0.01 it is (0.06, 0) with angle 0.
MajorAxis majorAxis(const ward::Covariance& k)
{
    const float x = (k.a - k.c) + std::sqrt((k.a - k.c) * (k.a - k.c) + 4.0f * k.b * k.b);
    const float y = -2.0f * k.b;
    return { x, y, x > axisEpsilon ? std::atan2(y, x) : halfPi };
}

} // namespace

bool isWidthOrRotation(int semantic)
{
    return semantic == lumf::SpecularLobes || semantic == lumf::SpecularAnisoRotation;
}

bool convertWidthTexture(bool anisotropic, int target, int semantic, ov::Image<float>& out,
    std::size_t width, std::size_t height, std::size_t depth, const ov::Image<float>* source)
{
    if (target != rotationTarget || !anisotropic)
        return false;
    const std::size_t count = texels(width, height, depth);
    if (semantic == lumf::SpecularLobes) {
        if (!hasShape(source, width, height, depth, 2))
            return false;
        out.resize({ width, height, depth, 2 });
        const float fallback = lumf::getResourceSemanticDefault(lumf::SpecularLobes, false);
        float* o = out.getData();
        for (std::size_t i = 0; i < count; ++i) {
            const float ax = source ? source->getData()[2 * i] : fallback;
            const float ay = source ? source->getData()[2 * i + 1] : fallback;
            // Widths 0.1 and 0.4 give the mean 0.2 and the anisotropy 1 - 0.1 / 0.2 = 0.5; swapped
            // they give -0.5, so the sign tells which axis is wider. A vanishing mean cannot be
            // divided by and yields 1.
            const float mean = std::sqrt(std::max(ax * ay, 0.0f));
            float anisotropy
                = mean > smallestNormal ? std::max(1.0f - std::min(ax, ay) / mean, 0.0f) : 1.0f;
            if (ay < ax)
                anisotropy = -anisotropy;
            o[2 * i] = mean;
            o[2 * i + 1] = anisotropy;
        }
        return true;
    }
    if (semantic == lumf::SpecularAnisoRotation) {
        if (!hasShape(source, width, height, depth, 1))
            return false;
        out.resize({ width, height, depth, 2 });
        float* o = out.getData();
        for (std::size_t i = 0; i < count; ++i) {
            const float phi = source ? source->getData()[i] : 0.0f;
            // The doubled angle gives phi and phi + pi the same texel, as half a turn leaves an
            // ellipse unchanged.
            o[2 * i] = std::cos(2.0f * phi);
            o[2 * i + 1] = std::sin(2.0f * phi);
        }
        return true;
    }
    return false;
}

bool convertCovarianceTexture(int target, int semantic, ov::Image<float>& out, std::size_t width,
    std::size_t height, std::size_t depth, const ov::Image<float>* source,
    const ov::Image<float>* lobeSource)
{
    const std::size_t count = texels(width, height, depth);
    if (semantic == lumf::SpecularLobes) {
        if (!hasShape(source, width, height, depth, 3))
            return false;
        out.resize({ width, height, depth, 2 });
        float* o = out.getData();
        for (std::size_t i = 0; i < count; ++i) {
            const ward::Covariance k = covarianceAt(source, i);
            // l is the difference of the two eigenvalues, so the larger width comes first. Without
            // a source, (1, 1, 1) gives l = 2 and the widths sqrt(2) and 0; the clamp keeps
            // rounding from putting a negative value under the second root.
            const float l = std::sqrt((k.a - k.c) * (k.a - k.c) + 4.0f * k.b * k.b);
            o[2 * i] = std::sqrt((k.a + k.c + l) * 0.5f);
            o[2 * i + 1] = std::sqrt(std::max((k.a + k.c - l) * 0.5f, 0.0f));
        }
        return true;
    }
    if (semantic != lumf::SpecularAnisoRotation)
        return false;
    if (!hasShape(source, width, height, depth, 1)
        || !hasShape(lobeSource, width, height, depth, 3))
        return false;
    if (target == rotationTarget) {
        out.resize({ width, height, depth, 2 });
        float* o = out.getData();
        for (std::size_t i = 0; i < count; ++i) {
            const MajorAxis axis = majorAxis(covarianceAt(lobeSource, i));
            if (source) {
                const float phi = source->getData()[i];
                o[2 * i] = std::cos(phi + axis.angle);
                o[2 * i + 1] = std::sin(phi + axis.angle);
            } else if (axis.x > axisEpsilon) {
                // The normalised axis already holds the cosine and sine of its angle, so no
                // trigonometry is needed here.
                const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y);
                o[2 * i] = length != 0.0f ? axis.x / length : axis.x;
                o[2 * i + 1] = length != 0.0f ? axis.y / length : axis.y;
            } else {
                o[2 * i] = 0.0f;
                o[2 * i + 1] = 1.0f;
            }
        }
        return true;
    }
    out.resize({ width, height, depth, 1 });
    float* o = out.getData();
    for (std::size_t i = 0; i < count; ++i) {
        const MajorAxis axis = majorAxis(covarianceAt(lobeSource, i));
        const float phi = source ? source->getData()[i] : 0.0f;
        // Wraps the angle into (-pi/2, pi/2]. fmod keeps the sign of its dividend, hence the two
        // cases: a sum of 2.0 gives g = 0.429 and the result -1.142, while -2.0 gives g = -0.429
        // and 1.142.
        const float g = std::fmod(axis.angle + phi + halfPi, pi);
        o[i] = g > 0.0f ? g - halfPi : g + halfPi;
    }
    return true;
}

} // namespace MIRAVEL::brdf::conversion
