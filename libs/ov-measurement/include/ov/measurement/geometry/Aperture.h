#pragma once

#include <ov/color/MatrixT.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/geometry/RandomSampling.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ov::measurement::geometry {

/// The measured area of the sample: the spot of a spot geometry, the area of
/// an image or of one pixel. Millimetres in the sample plane (x, y), z = 0 on
/// the surface. Apertures are immutable and shared through shared pointers
/// to const.
///
/// The forms without an engine draw from a process-wide engine of their own
/// that is not guarded: they must not run on several threads at once.
class OV_MEASUREMENT_EXPORT Aperture {
public:
    struct SurfaceSample {
        /// The sampled point; each class says what it is relative to.
        ov::MatrixT<double, 2, 1> position;
        /// 1 / count for every sample of one call.
        double weight = 0.0;
    };

    virtual ~Aperture();

    virtual std::wstring getName() const = 0;
    /// Same shape and size within 0.001 mm; names and centres don't count.
    virtual bool isSameAperture(const Aperture& other) const = 0;
    virtual double getDiameterMM() const = 0;
    /// The point in millimetres at the relative position (u, v), each in
    /// [0, 1] across the aperture's bounding box.
    virtual ov::MatrixT<double, 3, 1> getLocationMM(double u, double v) const = 0;
    ov::MatrixT<double, 3, 1> getLocationMM(const ov::MatrixT<double, 2, 1>& uv) const;

    virtual std::vector<SurfaceSample> getSurfaceSamples(std::size_t count) const;
    virtual std::vector<SurfaceSample> getSurfaceSamples(
        std::size_t count, RandomEngine& engine) const = 0;
    /// The first of the samples asked for one sample; throws
    /// std::out_of_range for an aperture that has no surface to sample.
    virtual SurfaceSample getSurfaceSample() const;
    virtual SurfaceSample getSurfaceSample(RandomEngine& engine) const;

protected:
    Aperture() = default;
    Aperture(const Aperture&) = default;
    Aperture& operator=(const Aperture&) = default;
};

} // namespace ov::measurement::geometry
