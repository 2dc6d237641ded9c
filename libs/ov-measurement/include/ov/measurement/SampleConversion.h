#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/GeometryFwd.h>

namespace ov {
struct Spectrum;
}

namespace ov::measurement {

/// A scale factor that turns one measured quantity into another: radiance
/// as stored in samples into reflectance factors or gloss units, and back.
/// Only the subclasses below make conversions; each derives its factor from
/// a measurement geometry. Plain values, free to copy and share.
class OV_MEASUREMENT_EXPORT SampleConversion {
public:
    float factor() const { return m_factor; }

    void convert(float& value) const { value *= m_factor; }
    float converted(float value) const { return value * m_factor; }
    /// Scales the values; the wavelengths stay.
    void convert(ov::Spectrum& spectrum) const;
    ov::Spectrum converted(const ov::Spectrum& spectrum) const;

protected:
    explicit SampleConversion(float factor)
        : m_factor(factor)
    {
    }

private:
    float m_factor;
};

/// Gloss units to radiance: R / 100, with R the Fresnel reflectance of the
/// black-glass gloss standard (refractive index 1.567) for the light
/// direction, so that 100 gloss units are the radiance the standard
/// reflects.
class OV_MEASUREMENT_EXPORT GlossValueToRadiance : public SampleConversion {
public:
    /// Throws std::runtime_error "invalid gloss geometry" unless emitter and
    /// pickup are single directions with the pickup in the emitter's mirror
    /// direction (within about 1.15 degrees).
    explicit GlossValueToRadiance(const GlossGeometry& geometry);
    /// From the light direction, unchecked.
    explicit GlossValueToRadiance(const geometry::SingleDirection& light);
};

/// The reciprocal of GlossValueToRadiance, with the same checks.
class OV_MEASUREMENT_EXPORT RadianceToGlossValue : public SampleConversion {
public:
    explicit RadianceToGlossValue(const GlossGeometry& geometry);
    explicit RadianceToGlossValue(const geometry::SingleDirection& light);
};

/// Radiance to reflectance factor: 1 / the ideal Lambertian radiant flux of
/// the light source.
class OV_MEASUREMENT_EXPORT RadianceToReflectanceFactor : public SampleConversion {
public:
    explicit RadianceToReflectanceFactor(const geometry::SampleSource& emitter);
    /// Under the geometry's emitter.
    explicit RadianceToReflectanceFactor(const SpotGeometry& geometry);
};

/// Reflectance factor to radiance: the ideal Lambertian radiant flux of the
/// light source.
class OV_MEASUREMENT_EXPORT ReflectanceFactorToRadiance : public SampleConversion {
public:
    explicit ReflectanceFactorToRadiance(const geometry::SampleSource& emitter);
    /// Under the geometry's emitter.
    explicit ReflectanceFactorToRadiance(const SpotGeometry& geometry);
};

} // namespace ov::measurement
