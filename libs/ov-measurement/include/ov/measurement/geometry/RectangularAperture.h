#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/PlaneTypes.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/geometry/Aperture.h>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov::measurement::geometry {

/// An axis-aligned rectangle of the sample surface.
class OV_MEASUREMENT_EXPORT RectangularAperture final : public Aperture {
public:
    /// An empty name becomes "%.1f x %.1f mm" of width and height
    /// (10 by 7.5: "10.0 x 7.5 mm").
    RectangularAperture(const ov::SizeT<double>& sizeMM, const ov::PointT<double>& centerMM,
        const std::wstring& name);
    /// Centred on the origin.
    RectangularAperture(const ov::SizeT<double>& sizeMM, const std::wstring& name);
    /// Size and centre 0, empty name; filled by the archive reader.
    explicit RectangularAperture(const ov::serialization::UnarchivingKey&);

    std::wstring getName() const override { return m_name; }
    const ov::SizeT<double>& getSizeMM() const { return m_sizeMM; }
    double getWidthMM() const { return m_sizeMM.width; }
    double getHeightMM() const { return m_sizeMM.height; }
    const ov::PointT<double>& getCenterMM() const { return m_centerMM; }
    /// Corner of lowest x and y, then width and height.
    ov::RectT<double> getRectangleMM() const;
    /// The diagonal.
    double getDiameterMM() const override;
    /// Another rectangle whose width and height each differ by less than
    /// 0.001 mm.
    bool isSameAperture(const Aperture& other) const override;
    /// (w u - w/2 + cx, h v - h/2 + cy, 0).
    using Aperture::getLocationMM;
    ov::MatrixT<double, 3, 1> getLocationMM(double u, double v) const override;

    using Aperture::getSurfaceSamples;
    /// Positions in mm relative to the centre, uniform over the rectangle.
    std::vector<SurfaceSample> getSurfaceSamples(
        std::size_t count, RandomEngine& engine) const override;

private:
    friend struct ov::measurement::archive::Record<RectangularAperture>;
    ov::SizeT<double> m_sizeMM;
    ov::PointT<double> m_centerMM;
    std::wstring m_name;
};

} // namespace ov::measurement::geometry
