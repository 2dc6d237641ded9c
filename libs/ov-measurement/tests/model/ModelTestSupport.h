/*
 * Builds the inputs that the model tests share: apertures, spot and gloss geometries, an image
 * geometry, a device, spectra and images. The light sources reduce to one chosen number, the
 * Lambertian flux, so that a test can work out the expected conversion factors by hand. The
 * geometry classes hand out such sources from their emitter and pickup methods, and the device
 * finds geometries by name among those it was given.
 */
#pragma once

// Small geometries, sources and instruments for the measurement model tests.

#include <ov/color/SpectrumMaps.h>
#include <ov/image/Image.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/DeviceDescription.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/ImageGeometry.h>
#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SampleSource.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ov::measurement::model_testing {

inline const StandardIllumination testIllumination(StandardIlluminationBase::M1_Daylight);

// Takes a diameter but passes on half of it, so discAperture(8) makes a disc from the value 4.
inline geometry::AperturePtr discAperture(double diameterMM)
{
    return geometry::AperturePtr(
        ov::make_not_null_shared<geometry::DiscAperture>(diameterMM / 2, L""));
}

/// A multi-angle spot geometry, named as given.
inline ov::not_null<std::shared_ptr<BidirectionalSpotGeometry>> spotGeometry(
    const std::wstring& name, double theta = 45)
{
    // The aspecular angle is fixed at 15 and the last angle at 0, so geometries from this helper
    // differ only in theta and name.
    return BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
        theta, 15, 0, discAperture(8), name, testIllumination);
}

inline ov::not_null<std::shared_ptr<GlossGeometry>> glossGeometry(double angle)
{
    return GlossGeometry::fromGlossAngle(angle, discAperture(8), L"", testIllumination);
}

/// A light source of a chosen ideal Lambertian radiant flux.
class FluxSource final : public geometry::SampleSource {
public:
    explicit FluxSource(double flux)
        : m_flux(flux)
    {
    }

    using SampleSource::getDirectionSamples;
    // Ignores the requested count and the random engine and gives one fixed direction along +z, so
    // results are deterministic.
    std::vector<DirectionSample> getDirectionSamples(
        std::size_t, geometry::RandomEngine&) const override
    {
        return { DirectionSample { geometry::Direction { 0.0, 0.0, 1.0 }, 1.0 } };
    }
    double getIdealLambertianRadiantFlux() const override { return m_flux; }

private:
    double m_flux;
};

inline geometry::SampleSourcePtr fluxSource(double flux)
{
    return geometry::SampleSourcePtr(ov::make_not_null_shared<FluxSource>(flux));
}

/// A spot geometry lit by a source of the given flux.
class FluxSpotGeometry final : public SpotGeometry {
public:
    // One source serves as both emitter and pickup, so both report the same flux.
    FluxSpotGeometry(double flux, const std::wstring& name)
        : SpotGeometry(discAperture(8), name, testIllumination)
        , m_emitter(fluxSource(flux))
    {
    }

    geometry::SampleSourcePtr getEmitter() const override { return m_emitter; }
    geometry::SampleSourcePtr getPickup() const override { return m_emitter; }
    using SpotGeometry::getEmitter;
    using SpotGeometry::getPickup;
    ov::not_null<std::shared_ptr<Geometry>> clone() const override
    {
        // The memberwise copy takes over the source pointer, so a clone shares its emitter with
        // the original.
        return ov::make_not_null_shared<FluxSpotGeometry>(*this);
    }

private:
    geometry::SampleSourcePtr m_emitter;
};

/// An image geometry of `width` x `height` pixels over a rectangle of the
/// given size and centre. Its emitter has flux 2 everywhere, or, when it
/// varies, 1 + row * 10 + column at each pixel (the form without arguments
/// then answers with flux 4).
class TestImageGeometry final : public ImageGeometry {
public:
    TestImageGeometry(std::uint64_t width, std::uint64_t height, ov::SizeT<double> sizeMM,
        ov::PointT<double> centerMM, bool emitterVaries = false,
        const std::wstring& name = L"image")
        : ImageGeometry({ width, height },
            geometry::RectangularAperturePtr(
                ov::make_not_null_shared<geometry::RectangularAperture>(sizeMM, centerMM, L"")),
            name, testIllumination)
        , m_emitterVaries(emitterVaries)
    {
    }

    // Has to agree with the per-pixel emitter below, since code that trusts this answer may apply
    // a single factor to the whole image.
    bool hasSpatiallyConstantEmitter() const override { return !m_emitterVaries; }
    bool hasSpatiallyConstantPickup() const override { return true; }
    geometry::SampleSourcePtr getEmitter(std::uint64_t row, std::uint64_t column) const override
    {
        // In a 3 x 2 image, row 1 and column 2 give 1 + 12 = 13. The fluxes are distinct only up
        // to ten columns, because row 0, column 10 and row 1, column 0 both give 11.
        return m_emitterVaries ? fluxSource(1.0 + static_cast<double>(row * 10 + column))
                               : getEmitter();
    }
    geometry::SampleSourcePtr getEmitter() const override
    {
        // Makes a new source on each call, so compare fluxes and not addresses. The value 4 equals
        // no flux a pixel of a 3 x 2 image gets except that of none of them: its pixels have 1, 2,
        // 3, 11, 12 and 13.
        return fluxSource(m_emitterVaries ? 4.0 : 2.0);
    }
    geometry::SampleSourcePtr getPickup(std::uint64_t, std::uint64_t) const override
    {
        return getPickup();
    }
    geometry::SampleSourcePtr getPickup() const override { return fluxSource(1.0); }
    ov::not_null<std::shared_ptr<SpotGeometry>> getSinglePixelGeometry(
        std::uint64_t, std::uint64_t) const override
    {
        // The pixel position is ignored and the flux is 1 throughout, so this geometry does not
        // reflect the varying emitter; tests of per-pixel flux have to use getEmitter(row,
        // column).
        return ov::make_not_null_shared<FluxSpotGeometry>(1.0, getName());
    }
    // Reports no similarity even to itself or its own clone.
    bool isSimilarImageGeometry(const Geometry&) const override { return false; }
    ov::not_null<std::shared_ptr<Geometry>> clone() const override
    {
        return ov::make_not_null_shared<TestImageGeometry>(*this);
    }

private:
    bool m_emitterVaries;
};

/// An instrument with a list of geometries, looked up by name as fixed
/// geometry instruments do.
class TestDevice final : public DeviceDescription {
public:
    explicit TestDevice(std::vector<GeometryPtr> geometries = {})
        : m_geometries(std::move(geometries))
    {
    }

    // Returns the matches in the order the device was given them, or an empty list when no
    // geometry knows the name.
    std::vector<GeometryPtr> getGeometries(const std::wstring& name) const override
    {
        std::vector<GeometryPtr> known;
        std::copy_if(m_geometries.begin(), m_geometries.end(), std::back_inserter(known),
            [&](const GeometryPtr& geometry) { return geometry->isKnownBy(name); });
        return known;
    }
    std::shared_ptr<const Geometry> getGeometry(const std::wstring& name) const override
    {
        const auto known = getGeometries(name);
        // The first match wins if several geometries answer to the name, and an unknown name gives
        // null, which callers must check. The returned pointer shares ownership, so it outlives
        // the local list.
        return known.empty() ? nullptr : known.front().get();
    }

private:
    std::vector<GeometryPtr> m_geometries;
};

// Wavelengths are computed from the index and not summed up, so rounding errors do not accumulate.
// For example, spectrum(400, 100, { a, b, c }) lies at 400, 500 and 600.
inline ov::Spectrum spectrum(float firstWavelength, float step, std::initializer_list<float> values)
{
    ov::Spectrum result;
    result.values.assign(values);
    for (std::size_t i = 0; i < values.size(); ++i)
        result.wavelengths.push_back(firstWavelength + step * static_cast<float>(i));
    return result;
}

/// A float image of the given size whose element i holds `value(i)`.
inline ov::Image<float> filledImage(std::uint64_t width, std::uint64_t height,
    std::uint64_t channels, const std::function<float(std::uint64_t)>& value)
{
    ov::Image<float> image(width, height, 1, channels);
    // Runs over the flat element index, channels included: a 3 x 2 image with two channels calls
    // value for 0 to 11.
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = value(i);
    return image;
}

} // namespace ov::measurement::model_testing
