#pragma once

#include <ov/measurement/AnnularGeometry.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/ImageGeometry.h>

namespace ov::measurement {

/// A whole image under ring light: every pixel has the same ring and view,
/// and its own rectangular aperture.
class OV_MEASUREMENT_EXPORT AnnularImageGeometry final : public AnnularGeometry,
                                                         public ImageGeometry {
public:
    AnnularImageGeometry(const ov::SizeT<std::uint64_t>& sizePixel,
        geometry::RectangularAperturePtr aperture, IdealAnnularIlluminationPtr ring,
        geometry::SingleDirectionPtr view, const std::wstring& name,
        const Illumination& illumination);
    explicit AnnularImageGeometry(const ov::serialization::UnarchivingKey& key);

    /// An image of `sizePixel` over a rectangle of `sizeMM` centred on the
    /// origin; angles as AnnularSpotGeometry::fromAngles. An empty name
    /// becomes the angle text.
    static ov::not_null<std::shared_ptr<AnnularImageGeometry>> fromAngles(
        const ov::SizeT<std::uint64_t>& sizePixel, const ov::SizeT<double>& sizeMM,
        double lightAngle, double viewAngle, const std::wstring& name,
        const Illumination& illumination);

    /// The name without regard to case, or an angle text of its angles.
    using Geometry::isKnownBy;
    bool isKnownBy(const GeometryName& name) const override;
    /// True: one ring and one view for every pixel.
    bool hasSpatiallyConstantEmitter() const override;
    bool hasSpatiallyConstantPickup() const override;
    geometry::SampleSourcePtr getEmitter(std::uint64_t row, std::uint64_t column) const override;
    geometry::SampleSourcePtr getEmitter() const override;
    geometry::SampleSourcePtr getPickup(std::uint64_t row, std::uint64_t column) const override;
    geometry::SampleSourcePtr getPickup() const override;
    /// Same class, illumination, directions and image dimensions.
    bool isSameGeometry(const Geometry& other) const override;
    ov::not_null<std::shared_ptr<Geometry>> clone() const override;

    /// An AnnularSpotGeometry of the pixel's aperture with this geometry's
    /// ring, view, name and illumination; the column comes first. Throws
    /// std::out_of_range outside the image.
    ov::not_null<std::shared_ptr<SpotGeometry>> getSinglePixelGeometry(
        std::uint64_t column, std::uint64_t row) const override;
    /// As isSameGeometry without the image dimensions.
    bool isSimilarImageGeometry(const Geometry& other) const override;
};

} // namespace ov::measurement
