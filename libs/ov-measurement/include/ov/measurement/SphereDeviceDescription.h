#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/Illumination.h>

namespace ov::measurement {

/// An integrating-sphere instrument: d/8 reflectance with the specular
/// component included or excluded, total and direct transmission. Knows the
/// sphere's radius and the radius of its sample port (mm; nothing here
/// computes with them) and builds the standard sphere geometries.
class OV_MEASUREMENT_EXPORT SphereDeviceDescription : public FixedGeometryDeviceDescription {
public:
    using SphereGeometryPtr = ov::not_null<std::shared_ptr<const SphereGeometry>>;
    using BidirectionalSpotGeometryPtr
        = ov::not_null<std::shared_ptr<const BidirectionalSpotGeometry>>;

    using FixedGeometryDeviceDescription::FixedGeometryDeviceDescription;
    ~SphereDeviceDescription() override;

    double getSphereRadiusMM() const { return m_sphereRadiusMM; }
    void setSphereRadiusMM(double radiusMM) { m_sphereRadiusMM = radiusMM; }
    double getSphereOpeningRadiusMM() const { return m_sphereOpeningRadiusMM; }
    void setSphereOpeningRadiusMM(double radiusMM) { m_sphereOpeningRadiusMM = radiusMM; }

    /// A 15 mm disc named after its diameter, whatever the key.
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;

    /// d/8 with a 10° cone about the specular direction left out: "d/8/spex".
    static SphereGeometryPtr createD8Spex(
        const geometry::AperturePtr& aperture, Illumination illumination);
    /// d/8 with the specular component included: "d/8/spin".
    static SphereGeometryPtr createD8Spin(
        const geometry::AperturePtr& aperture, Illumination illumination);
    /// Total transmission, viewed along the normal: "transl/0".
    static SphereGeometryPtr createT0(
        const geometry::AperturePtr& aperture, Illumination illumination);
    /// Light straight from below, seen straight from above: the light that
    /// passes the sample unscattered. A BidirectionalSpotGeometry "direct/0".
    static ov::not_null<std::shared_ptr<const SpotGeometry>> createDirectTransmissionGeometry(
        const geometry::AperturePtr& aperture, Illumination illumination);

    using FixedGeometryDeviceDescription::emplaceGeometry;
    /// Admits only parallel transmission geometries such as the direct
    /// transmission geometry; throws std::runtime_error "invalid geometry
    /// type" for any other, leaving the list unchanged.
    BidirectionalSpotGeometryPtr emplaceGeometry(BidirectionalSpotGeometryPtr geometry);
    SphereGeometryPtr emplaceGeometry(SphereGeometryPtr geometry);

private:
    double m_sphereRadiusMM = 75.0;
    double m_sphereOpeningRadiusMM = 20.0;
};

} // namespace ov::measurement
