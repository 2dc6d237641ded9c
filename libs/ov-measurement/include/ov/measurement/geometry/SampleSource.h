#pragma once

#include <ov/color/MatrixT.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/geometry/RandomSampling.h>

#include <cstddef>
#include <vector>

namespace ov::measurement::geometry {

/// A direction in the measurement frame: right-handed, z is the sample normal
/// on the side from which a reflectance measurement lights and views; it
/// points away from the surface towards the light or the detector. Expected
/// to have unit length; never normalised.
using Direction = ov::MatrixT<double, 3, 1>;

/// How light reaches a measured spot (emitter) or how the detector sees it
/// (pickup), as a distribution of directions. Sources are immutable and
/// shared between geometries through shared pointers to const.
///
/// The forms without an engine draw from one process-wide engine that is not
/// guarded: they must not run on several threads at once. Concurrent callers
/// pass engines of their own.
class OV_MEASUREMENT_EXPORT SampleSource {
public:
    struct DirectionSample {
        Direction direction;
        /// Share of this direction; the weights of one call add up to 1.
        double weight = 0.0;
    };

    virtual ~SampleSource();

    /// `count` samples drawn with the default engine.
    virtual std::vector<DirectionSample> getDirectionSamples(std::size_t count) const;
    virtual std::vector<DirectionSample> getDirectionSamples(
        std::size_t count, RandomEngine& engine) const = 0;
    /// The first of the samples asked for one sample.
    virtual DirectionSample getDirectionSample() const;
    virtual DirectionSample getDirectionSample(RandomEngine& engine) const;

    /// The factor that turns a reflectance factor into radiance under this
    /// source.
    virtual double getIdealLambertianRadiantFlux() const = 0;

protected:
    SampleSource() = default;
    SampleSource(const SampleSource&) = default;
    SampleSource& operator=(const SampleSource&) = default;

    /// A point uniform over the disc of `radius` about the origin.
    static ov::MatrixT<double, 2, 1> sampleDisk(double radius, RandomEngine& engine);
};

} // namespace ov::measurement::geometry
