#pragma once

#include <utility>

// Pre-integrated lobe tables: per cluster and view angle each quantity is a
// quadratic in the lobe width over the cluster's width range, built from
// three kernel calls, so that a pixel only evaluates a quadratic.
// Anisotropic records add where the two-width value lies between the
// isotropic values at the cluster's two widths a and b.

namespace MIRAVEL::fitting {

/// The GGX widths (alpha, not alpha squared) of one cluster.
struct LobeWidthRange {
    float lo = 0.0f;
    float hi = 0.0f;
};

struct QuadraticLobeRecord {
    float valueLo = 0.0f;
    float valueHi = 0.0f;
    /// -4 (valueMid - (valueLo + valueHi) / 2).
    float curvature = 0.0f;
};

struct AnisotropicLobeRecord : QuadraticLobeRecord {
    /// For (alphaX, alphaY) = (a, b), along the view plane a.
    float fractionAB = 0.5f;
    /// For (alphaX, alphaY) = (b, a).
    float fractionBA = 0.5f;
};

struct IsotropicAlbedoEntry {
    QuadraticLobeRecord albedo;
    QuadraticLobeRecord grazing;
    bool hasGrazing = false;
};

struct AnisotropicAlbedoEntry {
    AnisotropicLobeRecord albedo;
    AnisotropicLobeRecord grazing;
    bool hasGrazing = false;
};

struct IsotropicScaleBiasEntry {
    QuadraticLobeRecord scale;
    QuadraticLobeRecord bias;
};

struct AnisotropicScaleBiasEntry {
    AnisotropicLobeRecord scale;
    AnisotropicLobeRecord bias;
};

/// The quadrature step (radians) of a range: max(lo / 0.15, 1) degrees.
double lobeTableStep(const LobeWidthRange& range);

/// Whether a separable lobe's entry gets a grazing record: hi > 0.1 and a
/// view more than 75 degrees from the normal.
bool hasGrazingRecord(bool separable, const LobeWidthRange& range, double cosView);

/// The quadratic at alpha, clamped between the end values; the middle of the
/// range for an empty range.
float evaluateQuadraticRecord(
    const QuadraticLobeRecord& record, float alpha, const LobeWidthRange& range);

/// The pixel's two values for widths (p, q), in the order of p and q.
std::pair<float, float> lookupAnisotropicRecord(
    const AnisotropicLobeRecord& record, float p, float q, const LobeWidthRange& range);

// Builders. V is the view (sin thetaV, 0, cos thetaV); s the quadrature
// step, derived by lobeTableStep where the builder is not handed one.

void buildIsotropicAlbedoEntry(IsotropicAlbedoEntry& entry, const double* view, float f0,
    const LobeWidthRange& range, bool separable, bool normalizedFresnel);

void buildAnisotropicAlbedoRecord(AnisotropicLobeRecord& record, double step, const double* view,
    float f0, const LobeWidthRange& range, float a, float b, bool separable,
    bool normalizedFresnel);

void buildAnisotropicGrazingRecord(AnisotropicLobeRecord& record, double step, const double* view,
    float f0, const LobeWidthRange& range, float a, float b, bool normalizedFresnel);

void buildAnisotropicScaleRecord(AnisotropicLobeRecord& record, double step, const double* view,
    float f0, const LobeWidthRange& range, float a, float b, float fresnelAverageScale,
    bool separable, bool multipleScattering);

void buildAnisotropicBiasRecord(AnisotropicLobeRecord& record, double step, const double* view,
    float f0, const LobeWidthRange& range, float a, float b, float fresnelAverageScale,
    bool separable, bool multipleScattering);

void buildIsotropicScaleBiasEntry(IsotropicScaleBiasEntry& entry, const double* view, float f0,
    const LobeWidthRange& range, bool separable, bool multipleScattering,
    float fresnelAverageScale);

} // namespace MIRAVEL::fitting
