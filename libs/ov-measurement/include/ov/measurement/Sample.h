#pragma once

#include <ov/image/Image.h>
#include <ov/measurement/ColorSpecification.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/MeasurementFwd.h>
#include <ov/measurement/PlaneTypes.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/options/OptionsFwd.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov::measurement {

/// One measured result: the values an instrument recorded for one geometry
/// and what they mean in colour terms.
///
/// A spot sample has one pixel, an image sample rows x columns pixels (one
/// per pixel of its ImageGeometry). The value image is columns wide, rows
/// high, of depth 1, with one channel per channel of the colour
/// specification; channel k of pixel (r, c) is element
/// (r * columns + c) * channels + k. The constructors trust their callers to
/// pass values, specifications and geometries that fit together.
///
/// The geometry, the auxiliary options and the specification (never changed
/// once set) are shared with copies; image and name are copied. Samples are built by one thread and
/// then shared read-only as pointers to const.
class OV_MEASUREMENT_EXPORT Sample {
public:
    using AuxiliaryDataList = std::vector<ov::options::OptionPtr>;

    /// An image sample; the image is taken over, not copied.
    Sample(ov::Image<float> value, ColorSpecification specification, ImageGeometryPtr geometry);
    /// A spot sample with one channel per element of the row.
    Sample(
        const ov::RowVectorXf& value, ColorSpecification specification, SpotGeometryPtr geometry);
    /// A trichromatic spot sample.
    Sample(const ov::MatrixT<float, 3, 1>& value, const ov::MatrixT<float, 3, 3>& conversionToXYZ,
        SpotGeometryPtr geometry);
    /// A spectral spot sample: the spectrum's values, its wavelengths as
    /// specification.
    Sample(const ov::Spectrum& spectrum, SpotGeometryPtr geometry);
    /// An integral spot sample of one value.
    Sample(float value, const ov::Spectrum& systemResponse, SpotGeometryPtr geometry);
    /// A blank sample for the archive reader: placeholder geometry, empty
    /// wavelengths, empty image.
    explicit Sample(const ov::serialization::UnarchivingKey& key);

    Sample(const Sample&) = default;
    Sample& operator=(const Sample&) = default;
    /// The geometry pointer is copied (it has no empty state); the rest moves.
    Sample(Sample&&) = default;
    Sample& operator=(Sample&&) = default;
    virtual ~Sample();

    /// The image to show; here a copy of the value image.
    virtual ov::Image<float> getPreview() const;
    virtual ov::not_null<std::shared_ptr<Sample>> clone() const = 0;

    const Geometry& getGeometry() const { return *m_geometry; }
    const GeometryPtr& getSharedGeometryPtr() const { return m_geometry; }
    const ColorSpecification& getColorSpecification() const;

    const ov::Image<float>& getValue() const { return m_value; }
    /// The channels of one pixel. Throws std::out_of_range
    /// "no value for (row, column)" outside the image.
    ov::RowVectorXf getValue(std::size_t row, std::size_t column) const;
    std::size_t getRows() const;
    std::size_t getColumns() const;

    /// Set only for the matching kind of specification.
    std::optional<ov::VectorXf> getWavelengths() const;
    std::optional<ov::MatrixT<float, 3, 3>> getConversionToXYZ() const;
    std::optional<ov::Spectrum> getSystemResponse() const;
    bool isSpectral() const;
    bool isTrichromatic() const;
    bool isIntegral() const;
    /// More than one pixel.
    bool isSpatial() const;
    /// Exactly one pixel.
    bool isUniform() const;

    /// The explicit name, or else the geometry's name.
    std::wstring getName() const;
    bool hasExplicitName() const { return m_name.has_value(); }
    void setName(const std::wstring& name);

    const AuxiliaryDataList& getAuxiliaryDataList() const { return m_auxiliaryData; }
    AuxiliaryDataList& getAuxiliaryDataList() { return m_auxiliaryData; }
    void setAuxiliaryDataList(const AuxiliaryDataList& list);

    /// The measured area in millimetres: a rectangular aperture's rectangle,
    /// otherwise the square of the aperture's diameter centred on the origin.
    ov::RectT<double> getMeasurementSpot() const;

    /// Cuts an image sample down to the area of `target`, which must lie
    /// inside the current area, at the same resolution and on whole pixels.
    /// Throws std::runtime_error otherwise (and for spot samples); the sample
    /// is then unchanged.
    void cropToGeometry(const ImageGeometry& target);

private:
    friend struct ov::measurement::archive::Record<Sample>;
    Sample(GeometryPtr geometry, ColorSpecification specification, ov::Image<float> value);

    GeometryPtr m_geometry;
    // Never changed once set, so copies share it; held by pointer so that
    // this header needs no Eigen.
    std::shared_ptr<const ColorSpecification> m_colorSpecification;
    ov::Image<float> m_value;
    std::optional<std::wstring> m_name;
    AuxiliaryDataList m_auxiliaryData;
};

} // namespace ov::measurement
