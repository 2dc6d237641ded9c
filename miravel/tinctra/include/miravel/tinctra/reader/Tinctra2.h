#pragma once

#include <miravel/tinctra/reader/XmlBinding.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Our binding of colour exchange files of version 2 (see
// docs/colour-exchange-schema.md for the XML shape). Element classes follow
// one convention: for a child or value X, get_X gives it (get_X(i) for the
// i-th of a repeated X, counted by size_X), isset_X tells an optional X is
// present, getenum_X gives an enumerated X as its kind number and isnil_X
// tells X is marked nil. A choice keeps the kind of its alternative in
// `choice`. References stay valid while the document lives.

namespace MIRAVEL::tinctra::v2 {

struct Unmarshaller;

class ReflectancePointType {
public:
    ReflectancePointType(double wavelength, double value)
        : m_wavelength(wavelength)
        , m_value(value)
    {
    }
    const double& get_Wavelength() const { return m_wavelength; }
    const double& get_ReflectancePointType() const { return m_value; }

private:
    double m_wavelength;
    double m_value;
};

/// Kinds: 1 `Angle`, 2 `UnknownGeometry`; 0 when the choice is empty.
class GeometryChoiceType {
public:
    int choice = 0;
    const double& get_Angle() const { return m_angle; }
    const std::wstring& get_UnknownGeometry() const { return m_unknownGeometry; }

private:
    friend struct Unmarshaller;
    double m_angle = 0.0;
    std::wstring m_unknownGeometry;
};

class ColorSpaceSpecificationSpectrumSpectralType {
public:
    const GeometryChoiceType& get_GeometryChoice() const { return m_geometryChoice; }
    /// 1 reflectance, 2 transmittance, 3 emissive.
    int getenum_Spectrum() const { return m_spectrum; }
    /// 0 none, 1 incandescent, 2 UV excluded, 3 daylight, 4 polarizing,
    /// 5 custom, 6 unknown.
    int getenum_DeviceFilter() const { return m_deviceFilter; }
    bool isnil_DevicePolarization() const { return !m_devicePolarization.has_value(); }
    bool get_DevicePolarization() const { return m_devicePolarization.value_or(false); }

private:
    friend struct Unmarshaller;
    GeometryChoiceType m_geometryChoice;
    int m_spectrum = 1;
    int m_deviceFilter = 0;
    std::optional<bool> m_devicePolarization;
};

class ColorSpaceSpectralType {
public:
    bool isset_Name() const { return m_name.has_value(); }
    const std::wstring& get_Name() const { return *m_name; }
    std::size_t size_ReflectancePoint() const { return m_points.size(); }
    const ReflectancePointType& get_ReflectancePoint(std::size_t i) const { return m_points.at(i); }
    const ColorSpaceSpecificationSpectrumSpectralType&
    get_ColorSpaceSpecificationSpectrumSpectral() const
    {
        return m_specification;
    }

private:
    friend struct Unmarshaller;
    std::optional<std::wstring> m_name;
    std::vector<ReflectancePointType> m_points;
    ColorSpaceSpecificationSpectrumSpectralType m_specification;
};

/// Kinds: 10 `ColorSpaceSpectral`; the colorimetric spaces, which the import
/// does not read, 11 CIELab, 12 CIEXYZ, 13 density.
class sg_ColorSpace {
public:
    static constexpr int spectralKind = 10;
    int choice = 0;
    const ColorSpaceSpectralType& get_ColorSpaceSpectral() const { return m_spectral; }

private:
    friend struct Unmarshaller;
    ColorSpaceSpectralType m_spectral;
};

class ColorType {
public:
    const std::wstring& get_ColorName() const { return m_colorName; }
    std::size_t size_ChangeHistory() const { return m_changeHistory.size(); }
    const xmlbind::c_datetime& get_ChangeHistory(std::size_t i) const
    {
        return m_changeHistory.at(i);
    }
    std::size_t size_ColorSpace() const { return m_colorSpaces.size(); }
    const sg_ColorSpace& get_ColorSpace(std::size_t i) const { return m_colorSpaces.at(i); }

private:
    friend struct Unmarshaller;
    std::wstring m_colorName;
    std::vector<xmlbind::c_datetime> m_changeHistory;
    std::vector<sg_ColorSpace> m_colorSpaces;
};

class DeviceSettingsType {
public:
    bool isset_Aperture() const { return m_aperture.has_value(); }
    const unsigned& get_Aperture() const { return *m_aperture; }

private:
    friend struct Unmarshaller;
    std::optional<unsigned> m_aperture;
};

class DeviceType {
public:
    const std::wstring& get_Manufacturer() const { return m_manufacturer; }
    const std::wstring& get_Model() const { return m_model; }
    const std::wstring& get_SerialNumber() const { return m_serialNumber; }
    const DeviceSettingsType& get_DeviceSettings() const { return m_settings; }

private:
    friend struct Unmarshaller;
    std::wstring m_manufacturer;
    std::wstring m_model;
    std::wstring m_serialNumber;
    DeviceSettingsType m_settings;
};

/// A colour with the device that measured it.
class ColorAndDeviceType {
public:
    const ColorType& get_Color() const { return m_color; }
    const DeviceType& get_Device() const { return m_device; }

private:
    friend struct Unmarshaller;
    ColorType m_color;
    DeviceType m_device;
};

class StandardType : public ColorAndDeviceType { };
class MeasurementType : public ColorAndDeviceType { };

class StandardAndMeasurementType {
public:
    std::size_t size_Measurement() const { return m_measurements.size(); }
    const MeasurementType& get_Measurement(std::size_t i) const { return m_measurements.at(i); }
    const StandardType& get_Standard() const { return m_standard; }

private:
    friend struct Unmarshaller;
    std::vector<MeasurementType> m_measurements;
    StandardType m_standard;
};

class ColorQualityControlType {
public:
    std::size_t size_StandardAndMeasurement() const { return m_pairs.size(); }
    const StandardAndMeasurementType& get_StandardAndMeasurement(std::size_t i) const
    {
        return m_pairs.at(i);
    }

private:
    friend struct Unmarshaller;
    std::vector<StandardAndMeasurementType> m_pairs;
};

/// The document root.
class Tinctra {
public:
    Tinctra();
    virtual ~Tinctra();
    Tinctra(const Tinctra&) = delete;
    Tinctra& operator=(const Tinctra&) = delete;

    /// Fills the document from the reader; anything but ELMX_OK leaves it
    /// empty. Never throws for the content.
    xmlbind::elmx_error unmarshal(const xmlbind::c_xml_reader& reader);

    std::size_t size_ColorQualityControl() const { return m_sets.size(); }
    const ColorQualityControlType& get_ColorQualityControl(std::size_t i) const
    {
        return m_sets.at(i);
    }

private:
    friend struct Unmarshaller;
    std::vector<ColorQualityControlType> m_sets;
};

} // namespace MIRAVEL::tinctra::v2
