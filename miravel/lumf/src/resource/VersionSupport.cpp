// Which file-format versions can hold the colour records. It lives with the
// material-file layer, which owns the version type.

#include <lumf/LumfVersion.h>
#include <lumf/resource/CanonicalSpectralProjectionSpec.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>

#include <ov/color/ColorTransform.h>

namespace lumf::resource {

namespace {

// No version holds these features: the version only names the file.
bool unsupported(const LumfVersion& version, std::wstring* reason, const wchar_t* why)
{
    // Assigned, not appended: when several checks report, the last reason replaces the earlier
    // ones.
    if (reason)
        *reason = L"Lumf " + version.toString(false) + why;
    // The constant result lets a caller report and refuse in one return statement.
    return false;
}

} // namespace

bool CanonicalSpectralProjectionSpec::isSupportedByVersion(
    const LumfVersion& version, std::wstring* reason) const
{
    if (!observerParameters.empty())
        return unsupported(version, reason, L" does not support CIE-observer-specific parameters.");
    if (illuminantNormalization.size() != 0) {
        // Written all the same; only the normalisation is lost.
        unsupported(version, reason,
            L" does not support explicit specification of illuminant normalization (as used "
            L"for reflectance specs with CIE observer).");
    }
    // Reached with the reason already filled when a normalisation is present, so callers must go
    // by the result and not by whether the reason is empty.
    return true;
}

bool SpectralProjectionSpec::isSupportedByVersion(
    const LumfVersion& version, std::wstring* reason) const
{
    // A missing canonical spec is refused without a reason being written.
    if (!canonical || !canonical->isSupportedByVersion(version, reason))
        return false;
    if (!linearTransform || linearTransform->isIdentityTransform())
        return true;
    // With three channels a transform passes if chromaticities describe it or the canonical spec
    // is standard XYZ. With any other count, four for instance, chromaticities do not help and the
    // last refusal applies.
    if (getNumChannels() == 3) {
        if (hasChromaticities() || canonical->isStandardXYZ())
            return true;
        return unsupported(version, reason,
            L" requires the given linear transform to be specified via chromaticities rather "
            L"than via matrix.");
    }
    return unsupported(
        version, reason, L" does not support linear transforms for non-trichromatic color spaces.");
}

bool SpectralReconstructionSpec::isSupportedByVersion(
    const LumfVersion& version, std::wstring* reason) const
{
    if (directTransforms.empty())
        return true;
    const auto rows = basisSpectra.values.rows();
    // No basis spectra at all does not speak against a trichromatic space, so zero rows pass as
    // well as three.
    bool trichromatic = rows == 0 || rows == 3;
    // One failing entry decides for the whole map: input counts of 3, 4 and 3 give false, as does
    // a null transform.
    for (const auto& entry : directTransforms)
        trichromatic
            = trichromatic && entry.second && entry.second->getNumberOfInputChannels() == 3;
    if (trichromatic)
        return true;
    return unsupported(version, reason,
        L" does not support direct transform maps for non-trichromatic color spaces.");
}

} // namespace lumf::resource
