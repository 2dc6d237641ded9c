/*
 * Fills the version 2 document classes from an XML tree. Tinctra::unmarshal hands
 * Unmarshaller::fill to unmarshalDocument, which calls it with the root element, and fill descends
 * through overloads of read chosen by the type of the target. Each overload copies one element's
 * content and calls further overloads for nested elements. Optional content that is absent leaves
 * a default or an empty string, while required content and malformed values end the run through
 * BadContent. The document is emptied before reading and again on failure, so no partial result
 * remains.
 */
#include <miravel/tinctra/reader/Tinctra2.h>

#include "reader/DomAccess.h"

#include <limits>

namespace MIRAVEL::tinctra::v2 {

using namespace xmlbind::detail;

/// Fills the element classes from the DOM; every member here is a friend.
struct Unmarshaller {
    // Angle is tried first and wins if both elements are present. With neither, choice keeps the
    // value it had.
    static void read(const Element& from, GeometryChoiceType& to)
    {
        if (const Element* angle = firstChild(from, u"Angle")) {
            to.choice = 1;
            to.m_angle = toDouble(text(*angle));
        } else if (const Element* geometry = firstChild(from, u"UnknownGeometry")) {
            to.choice = 2;
            to.m_unknownGeometry = text(*geometry);
        }
    }

    static void read(const Element& from, ColorSpaceSpecificationSpectrumSpectralType& to)
    {
        if (const Element* choice = firstChild(from, u"GeometryChoice"))
            read(*choice, to.m_geometryChoice);
        if (auto spectrum = childText(from, u"Spectrum"))
            to.m_spectrum = toKind(
                *spectrum, { { L"Reflectance", 1 }, { L"Transmittance", 2 }, { L"Emissive", 3 } });
        if (auto filter = childText(from, u"DeviceFilter"))
            to.m_deviceFilter = toKind(*filter, deviceFilterKinds);
        // An element marked nil="true" carries no value, so its text is not parsed and the member
        // stays as it was. A missing nil attribute compares unequal to "true", so the text is
        // read.
        if (const Element* polarization = firstChild(from, u"DevicePolarization"))
            if (attribute(*polarization, u"nil") != L"true")
                to.m_devicePolarization = toBoolean(text(*polarization));
    }

    static void read(const Element& from, ColorSpaceSpectralType& to)
    {
        to.m_name = attribute(from, u"Name");
        // Points keep document order as pairs of wavelength and value: Wavelength="400" with the
        // text 0.5 is stored as (400, 0.5). Nothing is sorted or merged here.
        for (const Element* point : children(from, u"ReflectancePoint"))
            to.m_points.emplace_back(
                toDouble(requiredAttribute(*point, u"Wavelength")), toDouble(text(*point)));
        read(requiredChild(from, u"ColorSpaceSpecificationSpectrumSpectral"), to.m_specification);
    }

    static void read(const Element& from, ColorType& to)
    {
        to.m_colorName = childText(from, u"ColorName").value_or(L"");
        // One pass over all children, rather than one lookup per name, keeps the different colour
        // spaces in document order. Elements of other names are skipped.
        for (const Element* child : childElements(from)) {
            if (hasTag(*child, u"ChangeHistory")) {
                to.m_changeHistory.push_back(toDateTime(text(*child)));
            } else if (hasTag(*child, u"ColorSpaceSpectral")) {
                sg_ColorSpace space;
                space.choice = sg_ColorSpace::spectralKind;
                read(*child, space.m_spectral);
                to.m_colorSpaces.push_back(std::move(space));
            } else if (const int kind = colorimetricKind(*child)) {
                // For these spaces only the kind is recorded; the numbers inside the element are
                // not read.
                sg_ColorSpace space;
                space.choice = kind;
                to.m_colorSpaces.push_back(std::move(space));
            }
        }
    }

    // Returns 0 for any other element. The caller uses the result as its condition, so a real kind
    // must never be 0.
    static int colorimetricKind(const Element& element)
    {
        if (hasTag(element, u"ColorSpaceCIELab"))
            return 11;
        if (hasTag(element, u"ColorSpaceCIEXYZ"))
            return 12;
        if (hasTag(element, u"ColorSpaceDensity"))
            return 13;
        return 0;
    }

    // Missing texts become empty strings, so absent and empty look the same to users of the
    // device.
    static void read(const Element& from, DeviceType& to)
    {
        to.m_manufacturer = childText(from, u"Manufacturer").value_or(L"");
        to.m_model = childText(from, u"Model").value_or(L"");
        to.m_serialNumber = childText(from, u"SerialNumber").value_or(L"");
        if (const Element* settings = firstChild(from, u"DeviceSettings"))
            if (auto aperture = childText(*settings, u"Aperture"))
                to.m_settings.m_aperture = static_cast<unsigned>(
                    toInteger(*aperture, 0, std::numeric_limits<unsigned>::max()));
    }

    static void read(const Element& from, ColorAndDeviceType& to)
    {
        read(requiredChild(from, u"Color"), to.m_color);
        read(requiredChild(from, u"Device"), to.m_device);
    }

    static void read(const Element& from, StandardAndMeasurementType& to)
    {
        for (const Element* measurement : children(from, u"Measurement")) {
            // The entry is added first and filled in place. If reading it throws, the half-filled
            // entry goes away with the control object that fill is building.
            to.m_measurements.emplace_back();
            // The cast selects the overload for the shared Color and Device part; both of those
            // children are required.
            read(*measurement, static_cast<ColorAndDeviceType&>(to.m_measurements.back()));
        }
        read(requiredChild(from, u"Standard"), static_cast<ColorAndDeviceType&>(to.m_standard));
    }

    // The signature has to match the callback type of unmarshalDocument, hence the untyped target.
    // It must point to the Tinctra that unmarshal passes in.
    static void fill(const Element& root, void* target)
    {
        auto& document = *static_cast<Tinctra*>(target);
        for (const Element* set : children(root, u"ColorQualityControl")) {
            ColorQualityControlType control;
            for (const Element* pair : children(*set, u"StandardAndMeasurement")) {
                control.m_pairs.emplace_back();
                read(*pair, control.m_pairs.back());
            }
            document.m_sets.push_back(std::move(control));
        }
    }
};

Tinctra::Tinctra() = default;
Tinctra::~Tinctra() = default;

xmlbind::elmx_error Tinctra::unmarshal(const xmlbind::c_xml_reader& reader)
{
    // fill only appends, so without this a second call would add its sets to those of the first.
    m_sets.clear();
    const xmlbind::elmx_error result = unmarshalDocument(reader, L"2", &Unmarshaller::fill, this);
    // Sets completed before the error are already in m_sets, so they are dropped here.
    if (result != xmlbind::ELMX_OK)
        m_sets.clear();
    return result;
}

} // namespace MIRAVEL::tinctra::v2
