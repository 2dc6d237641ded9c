/*
 * Holds a version-3 document in memory as a tree of plain value objects, filled once through
 * `Tinctra::unmarshal` and then read through const accessors. From `Resources` the tree splits in
 * two: objects carry colour values and gloss, colour specifications carry how a colour was
 * measured. The two halves are joined by text alone, since a colour value names its specification
 * by identifier and a reader has to look that up. Getters of optional parts do not test for
 * presence, so `isset_X` has to come before `get_X`. Indexed getters throw std::out_of_range past
 * the end.
 */
#pragma once

#include <miravel/tinctra/reader/XmlBinding.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Our binding of colour exchange files of version 3 (see
// docs/colour-exchange-schema.md), with the accessor convention of
// Tinctra2.h: get_, isset_, size_ with indexed get_, getenum_, and `choice`.

namespace MIRAVEL::tinctra::v3 {

// The element classes have no setters. This type is their friend and writes the private members
// directly, so a new element class needs the same friend line to be filled.
struct Unmarshaller;

/// One colour value: the colour specification it names, an optional name
/// and, for the spectra, its values.
class ColorValueType {
public:
    // Matched as text against `ColorSpecification::get_Id`. Nothing in this class checks that such
    // a specification exists.
    const std::wstring& get_ColorSpecification() const { return m_colorSpecification; }
    bool isset_Name() const { return m_name.has_value(); }
    // Dereferences the optional unchecked; calling it without a name is undefined behaviour, not
    // an exception.
    const std::wstring& get_Name() const { return *m_name; }
    std::size_t size_Value() const { return m_values.size(); }
    const double& get_Value(std::size_t i) const { return m_values.at(i); }
    // The values in order, without their wavelengths. Those follow from the specification's
    // `WavelengthRange`: with start 400 and increment 10, value 3 belongs to 430.
    const std::vector<double>& values() const { return m_values; }

private:
    friend struct Unmarshaller;
    std::wstring m_colorSpecification;
    std::optional<std::wstring> m_name;
    std::vector<double> m_values;
};

/// Kinds: 0 ReflectanceSpectrum, 1 TransmittanceSpectrum, 2 EmissiveSpectrum,
/// 3 CustomSpectrum, 4 ColorSRGB, 5 ColorAdobeRGB, 6 ColorCIELab,
/// 7 ColorCIELCh, 8 ColorCIEXYZ, 9 ColorEmissiveCIEXYZ, 10 ColorCIExyY,
/// 11 ColorEmissiveCIExyY, 12 ColorCIELuv, 13 ColorDensity; any other
/// element under ColorValues is kept as kind 14.
class inner_ColorValues {
public:
    // The default 0 is itself a kind, the reflectance spectrum, so unlike the geometry choice
    // below it cannot signal an empty choice.
    int choice = 0;
    /// The chosen alternative, whichever it is.
    const ColorValueType& get_Value() const { return m_value; }
    // The three spectrum getters return the same member as `get_Value` and do not look at
    // `choice`. Test `choice` first, or the numbers of a CIELab colour could be read as a
    // reflectance spectrum.
    const ColorValueType& get_ReflectanceSpectrum() const { return m_value; }
    const ColorValueType& get_TransmittanceSpectrum() const { return m_value; }
    const ColorValueType& get_EmissiveSpectrum() const { return m_value; }

private:
    friend struct Unmarshaller;
    ColorValueType m_value;
};

// Entries of different kinds can stand side by side in one list, so a reader has to check `choice`
// entry by entry.
class ColorValues {
public:
    std::size_t size_inner_ColorValues() const { return m_values.size(); }
    const inner_ColorValues& get_inner_ColorValues(std::size_t i) const { return m_values.at(i); }

private:
    friend struct Unmarshaller;
    std::vector<inner_ColorValues> m_values;
};

class GlossType {
public:
    // Reads 0.0 if it was not filled; there is no flag to tell that from a gloss of 0.
    const double& get_Gloss() const { return m_gloss; }
    bool isset_Method() const { return m_method.has_value(); }
    const std::wstring& get_Method() const { return *m_method; }

private:
    friend struct Unmarshaller;
    double m_gloss = 0.0;
    std::optional<std::wstring> m_method;
};

class PhysicalAttributes {
public:
    std::size_t size_Gloss() const { return m_gloss.size(); }
    const GlossType& get_Gloss(std::size_t i) const { return m_gloss.at(i); }

private:
    friend struct Unmarshaller;
    std::vector<GlossType> m_gloss;
};

class Object {
public:
    const std::wstring& get_Id() const { return m_id; }
    const std::wstring& get_Name() const { return m_name; }
    // There is no `isset_` for the date: an unfilled one reads as the record's defaults, midnight
    // of 1 January 1970 with offset 0.
    const xmlbind::c_datetime& get_CreationDate() const { return m_creationDate; }
    // Absent and present but empty are different states. Check this first, then expect that the
    // list inside may still have size 0.
    bool isset_ColorValues() const { return m_colorValues.has_value(); }
    const ColorValues& get_ColorValues() const { return *m_colorValues; }
    bool isset_PhysicalAttributes() const { return m_physicalAttributes.has_value(); }
    const PhysicalAttributes& get_PhysicalAttributes() const { return *m_physicalAttributes; }

private:
    friend struct Unmarshaller;
    std::wstring m_id;
    std::wstring m_name;
    xmlbind::c_datetime m_creationDate;
    std::optional<ColorValues> m_colorValues;
    std::optional<PhysicalAttributes> m_physicalAttributes;
};

class ObjectCollection {
public:
    std::size_t size_Object() const { return m_objects.size(); }
    const Object& get_Object(std::size_t i) const { return m_objects.at(i); }

private:
    friend struct Unmarshaller;
    std::vector<Object> m_objects;
};

// Gives just the first wavelength and the step. The end is not stored; it depends on how many
// values the spectrum has, so 31 values from 400 in steps of 10 end at 700.
class WavelengthRange {
public:
    const std::uint16_t& get_StartWL() const { return m_start; }
    // Signed, unlike the start, so zero and negative steps can be held here and have to be dealt
    // with where the wavelengths are computed.
    const std::int16_t& get_Increment() const { return m_increment; }

private:
    friend struct Unmarshaller;
    std::uint16_t m_start = 0;
    std::int16_t m_increment = 0;
};

/// Filter kinds as in version 2 (0 none ... 6 unknown); illumination kinds
/// 0 unknown, 1 M0_Incandescent, 2 M1_Daylight, 3 M2_UVExcluded,
/// 4 M3_Polarized, 5 Flash, 6 LED, 7 Ambient, 8 Custom.
class Device {
public:
    // Manufacturer, model and serial number are optional independently of one another. An absent
    // text is not the same as an empty one: when instruments are compared, an absent text matches
    // anything and an empty text matches just an empty text.
    bool isset_Manufacturer() const { return m_manufacturer.has_value(); }
    const std::wstring& get_Manufacturer() const { return *m_manufacturer; }
    bool isset_Model() const { return m_model.has_value(); }
    const std::wstring& get_Model() const { return *m_model; }
    bool isset_SerialNumber() const { return m_serialNumber.has_value(); }
    const std::wstring& get_SerialNumber() const { return *m_serialNumber; }
    bool isset_DeviceFilter() const { return m_filter.has_value(); }
    // An absent filter reads as 0, the same number as the kind "none"; `isset_DeviceFilter` tells
    // the two apart.
    int getenum_DeviceFilter() const { return m_filter.value_or(0); }
    bool isset_DeviceIllumination() const { return m_illumination.has_value(); }
    // Here 0 stands for both an absent illumination and one given as unknown.
    int getenum_DeviceIllumination() const { return m_illumination.value_or(0); }
    bool isset_DevicePolarization() const { return m_polarization.has_value(); }
    // False both for an absent entry and for one that says unpolarized; ask
    // `isset_DevicePolarization` where the difference matters.
    bool get_DevicePolarization() const { return m_polarization.value_or(false); }

private:
    friend struct Unmarshaller;
    std::optional<std::wstring> m_manufacturer;
    std::optional<std::wstring> m_model;
    std::optional<std::wstring> m_serialNumber;
    std::optional<int> m_filter;
    std::optional<int> m_illumination;
    std::optional<bool> m_polarization;
};

/// Configuration kinds: 0 unknown, 1 annular, 2 directional.
class SingleAngle {
public:
    const double& get_IlluminationAngle() const { return m_illuminationAngle; }
    const double& get_MeasurementAngle() const { return m_measurementAngle; }
    int getenum_SingleAngleConfiguration() const { return m_configuration; }

private:
    friend struct Unmarshaller;
    double m_illuminationAngle = 0.0;
    double m_measurementAngle = 0.0;
    int m_configuration = 0;
};

// The angles default to 0.0 and have no presence flags, so a zero may be either stated or
// unfilled.
class BRDFAngle {
public:
    const double& get_IlluminationAngle() const { return m_illuminationAngle; }
    const double& get_Aspecular() const { return m_aspecular; }
    const double& get_Azimuth() const { return m_azimuth; }
    const std::wstring& get_Notation() const { return m_notation; }

private:
    friend struct Unmarshaller;
    double m_illuminationAngle = 0.0;
    double m_aspecular = 0.0;
    double m_azimuth = 0.0;
    std::wstring m_notation;
};

class inner_MultiAngleType {
public:
    std::size_t size_BRDFAngle() const { return m_angles.size(); }
    const BRDFAngle& get_BRDFAngle(std::size_t i) const { return m_angles.at(i); }

private:
    friend struct Unmarshaller;
    std::vector<BRDFAngle> m_angles;
};

// The angles lie two levels deep: walk the entries here and, within an entry, its `BRDFAngle`
// list. Either level may be empty.
class MultiAngle {
public:
    std::size_t size_inner_MultiAngleType() const { return m_entries.size(); }
    const inner_MultiAngleType& get_inner_MultiAngleType(std::size_t i) const
    {
        return m_entries.at(i);
    }

private:
    friend struct Unmarshaller;
    std::vector<inner_MultiAngleType> m_entries;
};

/// Kinds: 1 `SphereGeometry`, 2 `SingleAngle`, 4 `MultiAngle`, 5
/// `OtherGeometry` (a geometry the import does not know); 0 when empty.
/// Sphere kinds: 0 unknown, 1 specular included, 2 specular excluded,
/// 3 transmission.
class GeometryChoiceType {
public:
    // Decides which of the getters below means something. The alternatives are stored side by side
    // rather than in a union, so reading one that was not chosen gives its defaults and no error.
    int choice = 0;
    // 0 may mean an unknown sphere kind or that no sphere was chosen; `choice` equal to 1 rules
    // out the second.
    int getenum_SphereGeometry() const { return m_sphere; }
    const SingleAngle& get_SingleAngle() const { return m_singleAngle; }
    const MultiAngle& get_MultiAngle() const { return m_multiAngle; }

private:
    friend struct Unmarshaller;
    int m_sphere = 0;
    SingleAngle m_singleAngle;
    MultiAngle m_multiAngle;
};

/// Measurement type kinds: 1 reflectance, 2 direct transmission, 3 total
/// transmission.
class MeasurementSpec {
public:
    bool isset_WavelengthRange() const { return m_range.has_value(); }
    const WavelengthRange& get_WavelengthRange() const { return *m_range; }
    bool isset_Device() const { return m_device.has_value(); }
    const Device& get_Device() const { return *m_device; }
    // Has no `isset_`; a missing geometry shows as `choice` 0 in the returned object.
    const GeometryChoiceType& get_GeometryChoice() const { return m_geometry; }
    bool isset_Aperture() const { return m_aperture.has_value(); }
    const std::wstring& get_Aperture() const { return *m_aperture; }
    bool isset_CalibrationStandard() const { return m_calibration.has_value(); }
    const std::wstring& get_CalibrationStandard() const { return *m_calibration; }
    // Reads as reflectance, kind 1, unless another kind was filled in.
    int getenum_MeasurementType() const { return m_measurementType; }

private:
    friend struct Unmarshaller;
    std::optional<WavelengthRange> m_range;
    std::optional<Device> m_device;
    GeometryChoiceType m_geometry;
    std::optional<std::wstring> m_aperture;
    std::optional<std::wstring> m_calibration;
    int m_measurementType = 1;
};

class ColorSpecification {
public:
    // The key by which colour values refer to this specification, and under which the import files
    // its wavelength range, instrument and geometry. The collection below is a plain list and does
    // not prevent two specifications with the same identifier.
    const std::wstring& get_Id() const { return m_id; }
    const MeasurementSpec& get_MeasurementSpec() const { return m_spec; }

private:
    friend struct Unmarshaller;
    std::wstring m_id;
    MeasurementSpec m_spec;
};

class ColorSpecificationCollection {
public:
    std::size_t size_ColorSpecification() const { return m_specifications.size(); }
    const ColorSpecification& get_ColorSpecification(std::size_t i) const
    {
        return m_specifications.at(i);
    }

private:
    friend struct Unmarshaller;
    std::vector<ColorSpecification> m_specifications;
};

// Both collections are optional independently, so a document may have objects without
// specifications or the reverse.
class Resources {
public:
    bool isset_ObjectCollection() const { return m_objects.has_value(); }
    const ObjectCollection& get_ObjectCollection() const { return *m_objects; }
    bool isset_ColorSpecificationCollection() const { return m_specifications.has_value(); }
    const ColorSpecificationCollection& get_ColorSpecificationCollection() const
    {
        return *m_specifications;
    }

private:
    friend struct Unmarshaller;
    std::optional<ObjectCollection> m_objects;
    std::optional<ColorSpecificationCollection> m_specifications;
};

/// The document root.
class Tinctra {
public:
    Tinctra();
    virtual ~Tinctra();
    // Deleting the copy operations also suppresses the implicit moves. The document therefore
    // stays where it was built, and references taken from its getters keep pointing into it.
    Tinctra(const Tinctra&) = delete;
    Tinctra& operator=(const Tinctra&) = delete;

    /// Reads and fills the document from the file; anything but ELMX_OK
    /// leaves it empty. Never throws for the content.
    xmlbind::elmx_error unmarshal(const std::wstring& path);
    /// The same from content already in memory.
    xmlbind::elmx_error unmarshal(const xmlbind::c_xml_reader& reader);

    // The first test on any path into the document, as it is false after a failed `unmarshal` as
    // well as before the first one.
    bool isset_Resources() const { return m_resources.has_value(); }
    const Resources& get_Resources() const { return *m_resources; }

private:
    friend struct Unmarshaller;
    std::optional<Resources> m_resources;
};

} // namespace MIRAVEL::tinctra::v3
