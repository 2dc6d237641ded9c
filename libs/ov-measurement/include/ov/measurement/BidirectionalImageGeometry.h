#pragma once

#include <ov/measurement/BidirectionalGeometry.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/ImageGeometry.h>

namespace ov::measurement {

/// A whole image lit from one direction and seen from one direction, the
/// same for every pixel: the geometry of imaging multi-angle instruments.
class OV_MEASUREMENT_EXPORT BidirectionalImageGeometry final : public BidirectionalGeometry,
                                                               public ImageGeometry {
public:
    BidirectionalImageGeometry(const ov::SizeT<std::uint64_t>& sizePixel,
        geometry::RectangularAperturePtr aperture, geometry::SingleDirectionPtr light,
        geometry::SingleDirectionPtr view, const std::wstring& name,
        const Illumination& illumination);
    explicit BidirectionalImageGeometry(const ov::serialization::UnarchivingKey& key);

    /// An image of `sizePixel` over a rectangle of `sizeMM` centred on the
    /// origin. The name is kept as given, also when it is empty.
    static ov::not_null<std::shared_ptr<BidirectionalImageGeometry>> fromCartesianCoordinates(
        const ov::SizeT<std::uint64_t>& sizePixel, const ov::SizeT<double>& sizeMM,
        const Direction& light, const Direction& view, const std::wstring& name,
        const Illumination& illumination);

    /// The name without regard to case, or a theta-aspecular or polar text
    /// of its directions.
    using Geometry::isKnownBy;
    bool isKnownBy(const GeometryName& name) const override;
    /// True: one light and one view for every pixel.
    bool hasSpatiallyConstantEmitter() const override;
    bool hasSpatiallyConstantPickup() const override;
    geometry::SampleSourcePtr getEmitter(std::uint64_t row, std::uint64_t column) const override;
    geometry::SampleSourcePtr getEmitter() const override;
    geometry::SampleSourcePtr getPickup(std::uint64_t row, std::uint64_t column) const override;
    geometry::SampleSourcePtr getPickup() const override;
    /// Same class, illumination, directions (not exchanged) and image
    /// dimensions; names don't count.
    bool isSameGeometry(const Geometry& other) const override;
    ov::not_null<std::shared_ptr<Geometry>> clone() const override;

    /// A BidirectionalSpotGeometry of the pixel's aperture with this
    /// geometry's directions, name and illumination; the column comes first.
    /// Throws std::out_of_range outside the image.
    ov::not_null<std::shared_ptr<SpotGeometry>> getSinglePixelGeometry(
        std::uint64_t column, std::uint64_t row) const override;
    /// As isSameGeometry without the image dimensions.
    bool isSimilarImageGeometry(const Geometry& other) const override;
};

} // namespace ov::measurement
