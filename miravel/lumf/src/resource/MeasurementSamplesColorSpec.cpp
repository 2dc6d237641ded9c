/*
 * Translates between ColorSpec objects and the measurement library's ColorSpecification, a variant
 * holding a wavelength list (index 0), a matrix to XYZ (index 1) or one response spectrum (index
 * 2). Towards the variant, the spec is tested as spectral, then as three-channel, then as a single
 * response, and whatever fits none of these throws. The way back switches on the index and builds
 * the matching spec. Matrices equivalent to sRGB_E or XYZ_E come back as those shared objects.
 */
#include <lumf/resource/MeasurementSamples.h>

#include "WavelengthMatching.h"

#include <lumf/MaterialFileError.h>

#include <lumf/resource/CanonicalSpectralProjectionSpec.h>
#include <lumf/resource/Resource.h>
#include <lumf/resource/SpectralColorSpec.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>

#include <ov/color/ColorTransform.h>

#include <boost/make_shared.hpp>

#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace lumf::resource {

namespace {

[[noreturn]] void throwUnsupportedSpec()
{
    throw lumf::MaterialFileErrorOf<std::runtime_error>("unsupported sample color spec");
}

/// The single weighted response of a non-spectral specification, if it has
/// exactly one.
std::optional<ov::Spectrum> singleResponseOf(const ColorSpec& spec)
{
    const auto* nonSpectral = dynamic_cast<const NonSpectralColorSpec*>(&spec);
    // Each pointer on the way to the canonical projection may be null, and a null one means "no
    // single response" rather than an error; the caller decides whether to throw.
    if (!nonSpectral || !nonSpectral->projection || !nonSpectral->projection->canonical)
        return std::nullopt;
    const ov::SpectrumArray& responses = nonSpectral->projection->canonical->weightedResponses;
    // Zero rows fail this test as well as two or more, so the row(0) access below has a row to
    // read.
    if (responses.values.rows() != 1)
        return std::nullopt;
    const auto row = responses.values.row(0);
    return ov::Spectrum { std::vector<float>(
                              responses.wavelengths.begin(), responses.wavelengths.end()),
        std::vector<float>(row.begin(), row.end()) };
}

/// The spectrum both as the only response of the projection and as the only
/// basis spectrum of the reconstruction, so that values go into and out of
/// the space through the same curve.
ColorSpecPtr makeSystemResponseSpec(const ov::Spectrum& response)
{
    ov::SpectrumArray responseRow;
    responseRow.wavelengths = Eigen::Map<const ov::VectorXf>(
        response.wavelengths.data(), static_cast<Eigen::Index>(response.wavelengths.size()));
    // One row with one column per sample: 31 samples give a 1 x 31 matrix, that is, one response
    // and not 31 of them.
    responseRow.values = Eigen::Map<const ov::RowMajorMatrixXf>(
        response.values.data(), 1, static_cast<Eigen::Index>(response.values.size()));

    const auto canonical = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        responseRow, ov::Spectrum {}, ov::VectorXf {});
    const auto projection = boost::make_shared<const SpectralProjectionSpec>(
        canonical, ov::MatrixColorTransformPtr {});
    const auto reconstruction
        = boost::make_shared<const SpectralReconstructionSpec>(responseRow, false);
    return boost::make_shared<const NonSpectralColorSpec>(
        "System Response", projection, reconstruction);
}

/// A matrix that describes a built-in specification gives that very object,
/// so that equal spaces stay one object across conversions.
ColorSpecPtr makeTrichromaticSpec(const ov::ColorMatrix& toXyz)
{
    // The comparison needs a ColorSpec, not a bare matrix, so the custom spec is built first and
    // dropped again when a built-in one is equivalent.
    const ColorSpecPtr custom = ColorSpec::fromTrichromaticMatrix(toXyz, true, "custom");
    for (const ColorSpecPtr& builtIn : { ColorSpec::sRGB_E(), ColorSpec::XYZ_E() })
        if (custom->isEquivalent(*builtIn))
            return builtIn;
    return custom;
}

} // namespace

ov::measurement::ColorSpecification sampleColorSpecificationFromColorSpec(const ColorSpec& spec)
{
    // This test has to come before the channel count: a spectral spec with exactly three
    // wavelengths would otherwise be taken for a trichromatic one and lose its wavelengths.
    if (const auto* spectral = dynamic_cast<const SpectralColorSpec*>(&spec))
        return ov::measurement::ColorSpecification(std::in_place_index<0>, spectral->wavelengths);
    if (spec.getNumChannels() == 3) {
        const ov::ColorTransformPtr toXyz
            = spec.makeTransformTo(*ColorSpec::XYZ_E(), detail::kWavelengthMatching, true);
        ov::ColorMatrix matrix;
        // Both a missing transform and one that cannot be expressed as a matrix lead to the throw
        // below. A three-channel spec never goes on to the single response test.
        if (toXyz && toXyz->getTrichromaticMatrix(matrix))
            return ov::measurement::ColorSpecification(std::in_place_index<1>, matrix);
        throwUnsupportedSpec();
    }
    // Reached by specs that are neither spectral nor three-channel; the spectrum is moved out of
    // the local optional into the variant.
    if (std::optional<ov::Spectrum> response = singleResponseOf(spec))
        return ov::measurement::ColorSpecification(std::in_place_index<2>, std::move(*response));
    throwUnsupportedSpec();
}

ov::measurement::ColorSpecification sampleColorSpecificationOfResource(const Resource& resource)
{
    const ColorSpecPtr& spec = resource.getColorSpec();
    if (!spec)
        throwUnsupportedSpec();
    return sampleColorSpecificationFromColorSpec(*spec);
}

ColorSpecPtr colorSpecFromSampleColorSpecification(
    const ov::measurement::ColorSpecification& specification)
{
    switch (specification.index()) {
    case 0:
        return ColorSpec::makeSpectral(std::get<0>(specification), "spectral");
    case 1:
        return makeTrichromaticSpec(std::get<1>(specification));
    case 2:
        return makeSystemResponseSpec(std::get<2>(specification));
    default:
        // Catches an index outside 0 to 2, such as the variant_npos of a variant left without a
        // value.
        throw std::bad_variant_access();
    }
}

} // namespace lumf::resource
