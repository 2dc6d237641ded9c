/*
 * Creates colour specifications from matrices, trichromatic spaces or wavelength lists, and starts
 * the transforms between them. Matrices and spaces end in a NonSpectralColorSpec around a
 * projection, wavelengths in a SpectralColorSpec. The built-in specifications are made once and
 * shared.
 */
#include <lumf/resource/ColorSpec.h>

#include <lumf/resource/SpectralColorSpec.h>
#include <lumf/resource/SpectralProjectionSpec.h>

#include <ov/color/ColorSpace.h>

#include <boost/make_shared.hpp>

namespace lumf::resource {

namespace {

NonSpectralColorSpecPtr makeBuiltIn(const TrichromaticSpace& space, const std::string& specName)
{
    return boost::make_shared<const NonSpectralColorSpec>(
        specName, SpectralProjectionSpec::fromTrichromaticSpace(space, false));
}

} // namespace

ColorSpec::ColorSpec(std::string specName)
    : name(std::move(specName))
{
}

// A null target gives a null transform; otherwise makeTransformTo does the work.
ov::ColorTransformPtr ColorSpec::transformTo(
    ColorSpecPtr target, unsigned mode, bool canonicalizeIfNeeded) const
{
    if (!target)
        return {};
    return makeTransformTo(*target, mode, canonicalizeIfNeeded);
}

// Works only while a shared pointer owns the object, as shared_from_this requires.
ColorSpecPtr ColorSpec::self() const
{
    // shared_from_this gives the cache entry; the object is this colour specification.
    return boost::static_pointer_cast<const ColorSpec>(shared_from_this());
}

ColorSpecPtr ColorSpec::fromTrichromaticMatrix(
    const ov::ColorMatrix& matrix, bool isRgbToXyz, const std::string& specName)
{
    // A matrix to XYZ also defines a colour space, so the specification can take the name of that
    // space. Any other matrix is kept as a plain transform under specName.
    if (isRgbToXyz)
        return fromTrichromaticSpace(
            TrichromaticSpace { matrix, ov::ColorSpace::fromMatrixToXYZ(matrix) }, true, specName);
    return boost::make_shared<const NonSpectralColorSpec>(
        specName, SpectralProjectionSpec::fromTransformMatrix(matrix));
}

ColorSpecPtr ColorSpec::fromTrichromaticSpace(
    const TrichromaticSpace& space, bool useMatrix, const std::string& specName)
{
    // The name of the space itself takes precedence; specName is used only if it has none.
    const std::optional<std::string> ownName = space.colorSpace.getName();
    return boost::make_shared<const NonSpectralColorSpec>(ownName ? *ownName : specName,
        SpectralProjectionSpec::fromTrichromaticSpace(space, useMatrix));
}

ColorSpecPtr ColorSpec::makeSpectral(const ov::VectorXf& wavelengths, const std::string& specName)
{
    return boost::make_shared<const SpectralColorSpec>(specName, wavelengths);
}

ColorSpecPtr ColorSpec::fromSpectralWavelengthList(
    const std::vector<float>& wavelengths, const std::string& specName)
{
    return boost::make_shared<const SpectralColorSpec>(specName, wavelengths);
}

// Made on the first call; the returned reference stays valid because the static pointer keeps the
// object alive.
const NonSpectralColorSpecPtr& ColorSpec::sharedSRGB_E()
{
    static const NonSpectralColorSpecPtr spec
        = makeBuiltIn(TrichromaticSpace::sRGB_EqualEnergy(), "sRGB,E");
    return spec;
}

const NonSpectralColorSpecPtr& ColorSpec::sharedXYZ_E()
{
    static const NonSpectralColorSpecPtr spec = makeBuiltIn(TrichromaticSpace::XYZ(), "XYZ,E");
    return spec;
}

// Hands out the shared instance under the base type, so repeated calls give the same object.
ColorSpecPtr ColorSpec::sRGB_E()
{
    return sharedSRGB_E();
}

ColorSpecPtr ColorSpec::XYZ_E()
{
    return sharedXYZ_E();
}

LumfVersion ColorSpec::requiredVersionForSpectral()
{
    return getMinimumVersionForFeature(spectralResourceFeature);
}

} // namespace lumf::resource
