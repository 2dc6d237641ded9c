/*
 * Reduces each conversion between radiance and another quantity to one factor, computed at
 * construction and then applied by multiplication. The classes come in pairs whose factors are
 * reciprocals, so converting there and back restores a value up to rounding. Gloss factors rest on
 * the reflectance of the gloss standard, reflectance factors on the emitter's flux for an ideal
 * Lambertian surface.
 */
#include <ov/measurement/SampleConversion.h>

#include "GlossStandard.h"

#include <ov/color/SpectrumMaps.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/SpotGeometry.h>

namespace ov::measurement {

namespace {

float glossToRadianceFactor(const geometry::SingleDirection& light)
{
    // The standard glass defines 100 gloss units, so one unit is a hundredth of its reflectance.
    // For light along the normal that is about 0.0488 / 100 = 0.000488.
    return gloss_standard::reflectance(light.getDirection()) / 100.0f;
}

float glossToRadianceFactor(const GlossGeometry& geometry)
{
    const Geometry& base = geometry;
    // Throws unless the pickup sits in the mirror direction; the overload taking a light direction
    // makes no such check. The light is a reference to the emitter itself and is used up within
    // this statement.
    return glossToRadianceFactor(
        gloss_standard::checkedLight(*base.getEmitter(), *base.getPickup()));
}

float inverseFlux(const geometry::SampleSource& emitter)
{
    // Divides in double precision and rounds to float once, at the end.
    return static_cast<float>(1.0 / emitter.getIdealLambertianRadiantFlux());
}

float flux(const geometry::SampleSource& emitter)
{
    return static_cast<float>(emitter.getIdealLambertianRadiantFlux());
}

} // namespace

void SampleConversion::convert(ov::Spectrum& spectrum) const
{
    ov::asEigen(spectrum.values) *= m_factor;
}

ov::Spectrum SampleConversion::converted(const ov::Spectrum& spectrum) const
{
    // Scales a copy, so the caller's spectrum and its wavelengths stay unchanged.
    ov::Spectrum result = spectrum;
    convert(result);
    return result;
}

GlossValueToRadiance::GlossValueToRadiance(const GlossGeometry& geometry)
    : SampleConversion(glossToRadianceFactor(geometry))
{
}

GlossValueToRadiance::GlossValueToRadiance(const geometry::SingleDirection& light)
    : SampleConversion(glossToRadianceFactor(light))
{
}

RadianceToGlossValue::RadianceToGlossValue(const GlossGeometry& geometry)
    : SampleConversion(1.0f / glossToRadianceFactor(geometry))
{
}

RadianceToGlossValue::RadianceToGlossValue(const geometry::SingleDirection& light)
    : SampleConversion(1.0f / glossToRadianceFactor(light))
{
}

RadianceToReflectanceFactor::RadianceToReflectanceFactor(const geometry::SampleSource& emitter)
    : SampleConversion(inverseFlux(emitter))
{
}

RadianceToReflectanceFactor::RadianceToReflectanceFactor(const SpotGeometry& geometry)
    : SampleConversion(inverseFlux(*geometry.getEmitter()))
{
}

ReflectanceFactorToRadiance::ReflectanceFactorToRadiance(const geometry::SampleSource& emitter)
    : SampleConversion(flux(emitter))
{
}

ReflectanceFactorToRadiance::ReflectanceFactorToRadiance(const SpotGeometry& geometry)
    : SampleConversion(flux(*geometry.getEmitter()))
{
}

} // namespace ov::measurement
