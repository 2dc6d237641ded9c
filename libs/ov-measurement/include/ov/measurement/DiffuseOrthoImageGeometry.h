#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/ImageGeometry.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/geometry/SampleSource.h>

namespace ov::measurement {

/// A whole image lit diffusely from the hemisphere and seen from one
/// direction for every pixel (an orthographic view): the geometry of
/// imaging sphere instruments.
class OV_MEASUREMENT_EXPORT DiffuseOrthoImageGeometry final : public ImageGeometry {
public:
    using Direction = geometry::Direction;

    DiffuseOrthoImageGeometry(const ov::SizeT<std::uint64_t>& sizePixel,
        geometry::RectangularAperturePtr aperture, geometry::IdealDiffuseIlluminationPtr emitter,
        geometry::SingleDirectionPtr view, const std::wstring& name,
        const Illumination& illumination);
    /// Blank image, a zero view and a diffuse emitter without cone, for the
    /// archive reader to fill.
    explicit DiffuseOrthoImageGeometry(const ov::serialization::UnarchivingKey& key);

    /// An image of `sizePixel` over a rectangle of `sizeMM` centred on the
    /// origin, lit from the whole upper hemisphere. The name is kept as given.
    static ov::not_null<std::shared_ptr<DiffuseOrthoImageGeometry>> fromCartesianCoordinates(
        const ov::SizeT<std::uint64_t>& sizePixel, const ov::SizeT<double>& sizeMM,
        const Direction& view, const std::wstring& name, const Illumination& illumination);

    Direction getViewDirection() const;

    /// True: one emitter and one view for every pixel.
    bool hasSpatiallyConstantEmitter() const override;
    bool hasSpatiallyConstantPickup() const override;
    geometry::SampleSourcePtr getEmitter(std::uint64_t row, std::uint64_t column) const override;
    geometry::SampleSourcePtr getEmitter() const override;
    geometry::SampleSourcePtr getPickup(std::uint64_t row, std::uint64_t column) const override;
    geometry::SampleSourcePtr getPickup() const override;
    /// Same class, illumination, view (within 1e-6 of a dot product of 1)
    /// and image dimensions; emitters and names don't count.
    bool isSameGeometry(const Geometry& other) const override;
    ov::not_null<std::shared_ptr<Geometry>> clone() const override;

    /// A SphereGeometry of the pixel's aperture with this geometry's emitter,
    /// view, name and illumination; the column comes first. Throws
    /// std::out_of_range outside the image.
    ov::not_null<std::shared_ptr<SpotGeometry>> getSinglePixelGeometry(
        std::uint64_t column, std::uint64_t row) const override;
    /// As isSameGeometry without the image dimensions.
    bool isSimilarImageGeometry(const Geometry& other) const override;

private:
    friend struct ov::measurement::archive::Record<DiffuseOrthoImageGeometry>;
    geometry::SingleDirectionPtr m_view;
    geometry::IdealDiffuseIlluminationPtr m_emitter;
};

} // namespace ov::measurement
