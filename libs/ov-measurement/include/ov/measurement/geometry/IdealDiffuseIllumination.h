#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/geometry/SampleSource.h>

#include <cstdint>
#include <optional>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov::measurement::geometry {

/// Light from the whole hemisphere on one side of the sample, optionally with
/// a cone of directions left out (integrating sphere, with or without gloss
/// trap).
class OV_MEASUREMENT_EXPORT IdealDiffuseIllumination final : public SampleSource {
public:
    enum Orientation : std::int32_t {
        Upper = 0, ///< the reflection side, z > 0
        Lower = 1, ///< the transmission side
    };

    /// A cone of directions about a central direction (stored unchanged).
    class DirectionCone {
    public:
        DirectionCone(const Direction& centralDirection, double apexAngleDegrees);
        explicit DirectionCone(const ov::serialization::UnarchivingKey&);

        const Direction& getCentralDirection() const { return m_centralDirection; }
        /// The apex angle in degrees.
        double getApexAngle() const;
        /// True when the direction lies strictly inside: its dot product
        /// with the central direction exceeds the cosine of half the apex.
        bool inCone(const Direction& direction) const;

    private:
        friend class IdealDiffuseIllumination;
        friend struct ov::measurement::archive::Record<DirectionCone>;

        Direction m_centralDirection;
        double m_cosHalfApex = 1.0;
    };

    /// Throws std::invalid_argument when `cone` leaves (practically) no
    /// direction of the sampled hemisphere z >= 0, so sampling would never
    /// end. The constructor calls it; so must whoever fills a blank object.
    static void requireSampleableCone(const std::optional<DirectionCone>& cone);

    /// Throws as requireSampleableCone.
    explicit IdealDiffuseIllumination(
        Orientation hemisphere, const std::optional<DirectionCone>& excludedCone = std::nullopt);
    /// No cone; the hemisphere is left for the archive reader.
    explicit IdealDiffuseIllumination(const ov::serialization::UnarchivingKey&);

    Orientation getHemisphere() const { return m_hemisphere; }
    bool hasExcludedDirections() const { return m_excludedCone.has_value(); }
    /// The excluded cone; without one a cone of apex angle 0 about (0, 0, 1).
    DirectionCone getExcludedDirectionCone() const;

    using SampleSource::getDirectionSamples;
    /// `count` directions uniform over the solid angle of z >= 0 (whatever
    /// the hemisphere) outside the excluded cone, each of weight 1 / count.
    std::vector<DirectionSample> getDirectionSamples(
        std::size_t count, RandomEngine& engine) const override;

    /// 1.
    double getIdealLambertianRadiantFlux() const override;

protected:
    bool directionExcluded(const Direction& direction) const;

private:
    friend struct ov::measurement::archive::Record<IdealDiffuseIllumination>;
    Orientation m_hemisphere = Upper;
    std::optional<DirectionCone> m_excludedCone;
};

} // namespace ov::measurement::geometry
