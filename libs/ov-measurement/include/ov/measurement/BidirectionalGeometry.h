#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/GeometryFwd.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/geometry/SampleSource.h>

#include <array>
#include <string>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov::measurement {

/// The part of every geometry that lights the sample from one direction and
/// views it from one direction, with the two text forms that name such
/// geometries:
/// - theta-aspecular, degrees: "45as15", "r15as-45" (a leading "r" swaps
///   light and view), "45as15az90" (with an azimuth);
/// - polar, radians: "view theta, view phi, light theta, light phi".
///
/// The first base of its subclasses, which reach Geometry through their
/// second base.
class OV_MEASUREMENT_EXPORT BidirectionalGeometry {
public:
    using Direction = geometry::Direction;

    BidirectionalGeometry(geometry::SingleDirectionPtr light, geometry::SingleDirectionPtr view);
    /// Zero light and view directions, for the archive reader to replace.
    explicit BidirectionalGeometry(const ov::serialization::UnarchivingKey&);
    virtual ~BidirectionalGeometry();

    virtual geometry::SampleSourcePtr getEmitter() const;
    virtual geometry::SampleSourcePtr getPickup() const;

    Direction getLightDirection() const;
    Direction getViewDirection() const;

    /// View theta, view phi, light theta, light phi in radians; phi in
    /// [0, 2 pi).
    std::array<double, 4> getPolarCoordinates() const;
    /// "%.6f, %.6f, %.6f, %.6f" of the polar coordinates.
    std::wstring getPolarCoordinateString() const;
    /// Theta, aspecular angle and azimuth in degrees.
    std::array<double, 3> getThetaAspecularCoordinates() const;
    /// "%gas%g", followed by "az%g" when the azimuth is not 0; never "r...".
    std::wstring getThetaAspecularCoordinateString() const;

    /// Both directions within 1e-6 of a dot product of 1; with
    /// allowReciprocal, light and view may also be exchanged.
    bool hasSameDirections(const BidirectionalGeometry& other, bool allowReciprocal) const;
    /// Light, view and normal lie in one plane.
    bool isCoplanar() const;
    /// Light and view are parallel or opposite.
    bool isParallel() const;
    /// Light and view point to opposite sides: dot(light, view) < 0.
    bool isForTransmission() const;
    /// The text, in either form, names directions within 0.1 degree of these.
    bool isKnownBy(const std::wstring& text) const;
    bool isKnownBy(const GeometryName& name) const;

    /// False, outputs untouched, unless the text is four comma-separated
    /// numbers (radians; empty tokens ignored).
    static bool convertPolarCoordinateStringToCartesian(
        const std::wstring& text, Direction& light, Direction& view);
    /// False, outputs untouched, unless the text is a theta-aspecular form.
    static bool convertThetaAspecularStringToCartesian(
        const std::wstring& text, Direction& light, Direction& view);
    static void convertThetaAspecularToCartesian(
        double theta, double aspecular, double azimuth, Direction& light, Direction& view);
    /// The inverse of convertThetaAspecularToCartesian; the azimuth comes
    /// back in [0, 180).
    static std::array<double, 3> getThetaAspecularCoordinates(Direction light, Direction view);

protected:
    BidirectionalGeometry(const BidirectionalGeometry&) = default;
    BidirectionalGeometry& operator=(const BidirectionalGeometry&) = default;

    const geometry::SingleDirectionPtr& light() const { return m_light; }
    const geometry::SingleDirectionPtr& view() const { return m_view; }

private:
    friend struct ov::measurement::archive::Record<BidirectionalGeometry>;
    geometry::SingleDirectionPtr m_light;
    geometry::SingleDirectionPtr m_view;
};

} // namespace ov::measurement
