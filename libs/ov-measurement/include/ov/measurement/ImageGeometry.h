#pragma once

#include <ov/color/MatrixT.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/PlaneTypes.h>
#include <ov/measurement/archive/RecordFwd.h>

namespace ov::measurement {

/// The base of the geometries of imaging instruments: a grid of pixels over
/// a rectangle of the sample surface, every pixel a measurement spot of its
/// own. Row 0 is the top row: it lies at the high end of the rectangle's y.
class OV_MEASUREMENT_EXPORT ImageGeometry : public Geometry {
public:
    /// The height in pixels.
    std::uint64_t getRows() const override;
    /// The width in pixels.
    std::uint64_t getColumns() const override;
    /// A new rectangle of one pixel, named "Pixel <column>, <row>"; throws
    /// std::out_of_range outside the image.
    geometry::AperturePtr getAperture(std::uint64_t row, std::uint64_t column) const override;
    /// The rectangle the whole image covers.
    geometry::AperturePtr getAperture() const override;

    /// The spot geometry of one pixel; the column comes first.
    virtual ov::not_null<std::shared_ptr<SpotGeometry>> getSinglePixelGeometry(
        std::uint64_t column, std::uint64_t row) const = 0;
    virtual bool isSimilarImageGeometry(const Geometry& other) const = 0;

    std::uint64_t getWidthPixel() const { return m_sizePixel.width; }
    std::uint64_t getHeightPixel() const { return m_sizePixel.height; }
    const ov::SizeT<std::uint64_t>& getSizePixel() const { return m_sizePixel; }
    double getWidthMM() const;
    double getHeightMM() const;
    ov::SizeT<double> getSizeMM() const;
    const geometry::RectangularAperturePtr& getImageAperture() const { return m_imageAperture; }
    /// Pixels per millimetre across and down.
    ov::MatrixT<double, 2, 1> getPixelPerMM() const;

    /// Equal pixel counts and the same image aperture (size within 0.001 mm).
    bool hasSameImageDimensions(const ImageGeometry& other) const;
    /// This geometry restricted to the other's area, which must lie inside
    /// this one's (edges included) at the same resolution (within 0.001 pixels
    /// per mm); throws std::runtime_error otherwise. For the very same area
    /// the result is this object itself (std::bad_weak_ptr if it is not owned
    /// by a shared pointer).
    ov::not_null<std::shared_ptr<const ImageGeometry>> croppedTo(const ImageGeometry& other) const;
    /// Not supported: always throws std::runtime_error.
    ov::not_null<std::shared_ptr<const ImageGeometry>> croppedAndScaledTo(
        const ImageGeometry& other) const;

protected:
    ImageGeometry(const ov::SizeT<std::uint64_t>& sizePixel,
        geometry::RectangularAperturePtr imageAperture, const std::wstring& name,
        const Illumination& illumination);
    /// 0 x 0 pixels over a blank rectangle; for the archive reader.
    explicit ImageGeometry(const ov::serialization::UnarchivingKey& key);
    ImageGeometry(const ImageGeometry&) = default;
    ImageGeometry& operator=(const ImageGeometry&) = default;

private:
    friend struct ov::measurement::archive::Record<ImageGeometry>;
    ov::SizeT<std::uint64_t> m_sizePixel;
    geometry::RectangularAperturePtr m_imageAperture;
};

} // namespace ov::measurement
