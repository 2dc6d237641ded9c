/*
 * Turns measured or rendered channels into encoded display colours. One entry point aims at a
 * target colour space, either by exact spectral integration or by a cheaper route through the
 * target's RGB; the other goes by way of XYZ. Each picks a transform and, where needed, a matrix,
 * then leaves the writing to the encoder. A source without a transform is read as linear sRGB with
 * white E and reported by a false result. Standard exceptions end in the log and also give false.
 */
#include <lumf/resource/DisplayConversion.h>

#include "LumfLog.h"

#include <lumf/resource/Illuminants.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <ov/color/ColorTransform.h>
#include <ov/color/RGBConversion.h>
#include <ov/color/SpectrumArray.h>

#include <exception>
#include <string>

namespace lumf::resource {

namespace {

/// Observer and method indexes of the exact path: CIE 1931 2°, "Default".
constexpr int kCIE1931Observer = 0;
constexpr int kDefaultMethod = 0;
/// Training spectra for deriving a reconstruction where the exact path needs one.
constexpr int kTrainingSetKind = 1;

void logFallback()
{
    LUMF_LOG(warning)
        << L"transform to ColorSpaceNonlinear: invalid/unsupported source color spec; falling "
           L"back to sRGB,E assumption (if applicable)";
}

void logFailure(const std::exception& error)
{
    const std::string text = error.what();
    std::wstring wide;
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 233, where a signed
    // char would be widened to a negative value.
    for (const char c : text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    LUMF_LOG(error) << L"transform to ColorSpaceNonlinear: " << wide;
}

ov::ColorTransformPtr transformToProjection(
    const ColorSpecPtr& source, const SpectralProjectionSpec& projection, unsigned matching)
{
    return source ? source->makeTransformToProjection(projection, matching)
                  : ov::ColorTransformPtr {};
}

// The mode exactForSpectral takes the exact path only for spectral sources, exactForAll for each
// valid one. Any other mode, or a null or invalid source, goes to the RGB route.
bool takesExactPath(const ColorSpec* source, const TargetColorSpace& target)
{
    if (!source || !source->isValid())
        return false;
    return target.mode == TargetColorSpace::exactForAll
        || (target.mode == TargetColorSpace::exactForSpectral && source->isSpectral());
}

/// The spectral integration under the target's illuminant; false, writing
/// nothing, when the colour specification has no transform into it.
bool encodeExactly(const ColorSpaceNonlinear& encoding, ov::StridedRange<const float*> input,
    ov::StridedOpenRange<float*> output, const ColorSpec& source, const TargetColorSpace& target,
    unsigned matching)
{
    const CanonicalSpectralProjectionSpecPtr canonical = makeCanonicalProjectionForSpace(
        kCIE1931Observer, {}, kDefaultMethod, target, target.whitePoint);
    // Stays null when the source is already canonical, in which case the source itself is used
    // below. The pointer must outlive the reference taken from it.
    const ColorSpecPtr canonicalSource = source.isCanonical(false)
        ? ColorSpecPtr {}
        : source.canonicalize(ov::SpectrumArray {}, kTrainingSetKind, false);
    const ColorSpec& from = canonicalSource ? *canonicalSource : source;
    const SpectralProjectionSpec projection(canonical, ov::MatrixColorTransformPtr {});
    const ov::ColorTransformPtr transform = from.makeTransformToProjection(projection, matching);
    // Returning before encode leaves the output untouched, so the caller can still try the RGB
    // route.
    if (!transform)
        return false;
    encoding.encode(input, output, transform, nullptr, target.whitePoint);
    return true;
}

/// The channels as RGB of the target's primaries under white E, read as
/// RGB under the target's own white; without a transform, as linear sRGB
/// with white E.
bool encodeAsTargetRGB(const ColorSpaceNonlinear& encoding, ov::StridedRange<const float*> input,
    ov::StridedOpenRange<float*> output, const ColorSpecPtr& source, const TargetColorSpace& target,
    unsigned matching)
{
    const ov::Chromaticity whiteE = whitePointOfIlluminant(Illuminant(Illuminant::E));
    const SpectralProjectionSpec projection(CanonicalSpectralProjectionSpec::getDefault(),
        target.primaries[0], target.primaries[1], target.primaries[2], whiteE,
        ov::MatrixColorTransformPtr {});
    // The source may be null here; that gives a null transform and leads to the fallback.
    const ov::ColorTransformPtr transform = transformToProjection(source, projection, matching);
    // With a transform this matrix is used as it is: the channels arrive as RGB under E and are
    // read as RGB under the target's white, so equal channels land on that white.
    ov::ColorMatrix toXyz = ov::conversion_to_XYZ(target.primaries, target.whitePoint);
    if (!transform) {
        logFallback();
        const ov::ColorMatrix targetUnderE
            = TrichromaticSpace::fromPrimaries(target.primaries, whiteE).rgbToXyz;
        // sRGB,E to XYZ, back to the target's RGB under E, then that RGB read
        // under the target's white: applied right to left.
        toXyz = toXyz * ov::inverse(targetUnderE) * TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz;
    }
    encoding.encode(input, output, transform, &toXyz, target.whitePoint);
    // False here does not mean nothing was written: the output holds the colours of the sRGB
    // assumption.
    return static_cast<bool>(transform);
}

} // namespace

bool transformToColorSpaceNonlinear(const ColorSpaceNonlinear& encoding,
    ov::StridedRange<const float*> input, ov::StridedOpenRange<float*> output,
    const ColorSpecPtr& source, const TargetColorSpace& target, unsigned wavelengthMatching)
{
    try {
        // The && makes the exact path a first attempt: if it finds no transform, control falls
        // through to the RGB route.
        if (takesExactPath(source.get(), target)
            && encodeExactly(encoding, input, output, *source, target, wavelengthMatching))
            return true;
        return encodeAsTargetRGB(encoding, input, output, source, target, wavelengthMatching);
    } catch (const std::exception& error) {
        logFailure(error);
        return false;
    }
}

// No target is involved, so the source's own white, if given, is handed to the encoder. True means
// the source's transform was used; false means either the fallback colours or an exception.
bool transformToColorSpaceNonlinearViaXYZ(const ColorSpaceNonlinear& encoding,
    ov::StridedRange<const float*> input, ov::StridedOpenRange<float*> output,
    const ColorSpecPtr& source, const std::optional<ov::Chromaticity>& sourceWhite,
    unsigned wavelengthMatching)
{
    try {
        const ov::ColorTransformPtr transform
            = transformToProjection(source, *SpectralProjectionSpec::XYZ(), wavelengthMatching);
        // The matrix stays null when the transform already delivers XYZ. Only the sRGB fallback
        // needs one to get there.
        const ov::ColorMatrix* matrix = nullptr;
        if (!transform) {
            logFallback();
            matrix = &TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz;
        }
        encoding.encode(input, output, transform, matrix, sourceWhite);
        return static_cast<bool>(transform);
    } catch (const std::exception& error) {
        logFailure(error);
        return false;
    }
}

} // namespace lumf::resource
