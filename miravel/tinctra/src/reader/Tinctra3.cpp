/*
 * Fills the version 3 document classes from an XML tree: a collection of objects with their colour
 * values, and a collection of colour specifications saying how such values were measured.
 * Tinctra::unmarshal passes Unmarshaller::fill to unmarshalDocument, and fill walks the Resources
 * element, calling the read overload that fits each target type. A colour value keeps the id of
 * its specification as text; it is not resolved to an object here. Both collections are optional,
 * and m_resources is reset before reading and after a failure, so callers see either a full result
 * or none.
 */
#include <miravel/tinctra/reader/Tinctra3.h>

#include "reader/DomAccess.h"

#include <array>
#include <limits>

namespace MIRAVEL::tinctra::v3 {

using namespace xmlbind::detail;

namespace {

/// The colour-value elements in kind order.
constexpr std::array<std::u16string_view, 14> colorValueElements = { u"ReflectanceSpectrum",
    u"TransmittanceSpectrum", u"EmissiveSpectrum", u"CustomSpectrum", u"ColorSRGB",
    u"ColorAdobeRGB", u"ColorCIELab", u"ColorCIELCh", u"ColorCIEXYZ", u"ColorEmissiveCIEXYZ",
    u"ColorCIExyY", u"ColorEmissiveCIExyY", u"ColorCIELuv", u"ColorDensity" };
// One past the last table index, so it cannot clash with a listed element. It has to grow along
// with the table.
constexpr int otherColorValueKind = 14;

// The kind is the element's position in the table: ReflectanceSpectrum gives 0 and ColorCIELab
// gives 6. Reordering the table would change the stored choice values and break the test for
// spectra in read.
int colorValueKind(const Element& element)
{
    for (std::size_t kind = 0; kind < colorValueElements.size(); ++kind)
        if (hasTag(element, colorValueElements[kind]))
            return static_cast<int>(kind);
    return otherColorValueKind;
}

} // namespace

// Holds no state; all results go into the target passed by reference, and the target's type
// selects the overload.
struct Unmarshaller {
    static void read(const Element& from, inner_ColorValues& to)
    {
        to.choice = colorValueKind(from);
        // Required for every colour value, even one of an unlisted kind, so a value without it
        // makes the document bad content.
        to.m_value.m_colorSpecification = requiredAttribute(from, u"ColorSpecification");
        to.m_value.m_name = attribute(from, u"Name");
        // Kinds 0 to 3 are the four spectrum elements, whose text is a list of numbers. For the
        // others only kind, specification and name are kept.
        if (to.choice <= 3)
            to.m_value.m_values = toDoubles(text(from));
    }

    static void read(const Element& from, Object& to)
    {
        to.m_id = attribute(from, u"Id").value_or(L"");
        to.m_name = attribute(from, u"Name").value_or(L"");
        if (auto date = childText(from, u"CreationDate"))
            to.m_creationDate = toDateTime(*date);
        if (const Element* values = firstChild(from, u"ColorValues")) {
            // Built locally and assigned once complete. An element without children still assigns
            // an empty list, which differs from an absent element, where nothing is assigned.
            ColorValues list;
            for (const Element* value : childElements(*values)) {
                list.m_values.emplace_back();
                read(*value, list.m_values.back());
            }
            to.m_colorValues = std::move(list);
        }
        if (const Element* attributes = firstChild(from, u"PhysicalAttributes")) {
            PhysicalAttributes list;
            // Gloss is the only physical attribute picked up; other children are passed over.
            for (const Element* gloss : children(*attributes, u"Gloss")) {
                GlossType reading;
                reading.m_gloss = toDouble(text(*gloss));
                reading.m_method = attribute(*gloss, u"Method");
                list.m_gloss.push_back(std::move(reading));
            }
            to.m_physicalAttributes = std::move(list);
        }
    }

    static void read(const Element& from, Device& to)
    {
        // The optional texts are assigned without a fallback, so a missing entry is not turned
        // into an empty string here.
        to.m_manufacturer = childText(from, u"Manufacturer");
        to.m_model = childText(from, u"Model");
        to.m_serialNumber = childText(from, u"SerialNumber");
        if (auto filter = childText(from, u"DeviceFilter"))
            to.m_filter = toKind(*filter, deviceFilterKinds);
        if (auto illumination = childText(from, u"DeviceIllumination"))
            to.m_illumination = toKind(*illumination,
                { { L"Unknown", 0 }, { L"M0_Incandescent", 1 }, { L"M1_Daylight", 2 },
                    { L"M2_UVExcluded", 3 }, { L"M3_Polarized", 4 }, { L"Flash", 5 }, { L"LED", 6 },
                    { L"Ambient", 7 }, { L"Custom", 8 } });
        if (auto polarization = childText(from, u"DevicePolarization"))
            to.m_polarization = toBoolean(*polarization);
    }

    // The elements are tried in a fixed order and the first one present decides. The choice values
    // set here are 1, 2, 4 and 5, so code that switches on them must not assume a gapless range.
    // If none is present, choice is left alone.
    static void read(const Element& from, GeometryChoiceType& to)
    {
        if (auto sphere = childText(from, u"SphereGeometry")) {
            to.choice = 1;
            to.m_sphere = toKind(*sphere,
                { { L"Unknown", 0 }, { L"SpecularIncluded", 1 }, { L"SpecularExcluded", 2 },
                    { L"Transmission", 3 } });
        } else if (const Element* single = firstChild(from, u"SingleAngle")) {
            to.choice = 2;
            to.m_singleAngle.m_illuminationAngle
                = toDouble(requiredAttribute(*single, u"IlluminationAngle"));
            to.m_singleAngle.m_measurementAngle
                = toDouble(requiredAttribute(*single, u"MeasurementAngle"));
            to.m_singleAngle.m_configuration
                = toKind(requiredAttribute(*single, u"SingleAngleConfiguration"),
                    { { L"Unknown", 0 }, { L"Annular", 1 }, { L"Directional", 2 } });
        } else if (const Element* multi = firstChild(from, u"MultiAngle")) {
            to.choice = 4;
            for (const Element* entry : children(*multi, u"MultiAngleEntry")) {
                // Each MultiAngleEntry gets its own list, so the grouping of angles in the
                // document is kept.
                inner_MultiAngleType angles;
                for (const Element* angle : children(*entry, u"BRDFAngle")) {
                    BRDFAngle read;
                    read.m_illuminationAngle
                        = toDouble(requiredAttribute(*angle, u"IlluminationAngle"));
                    read.m_aspecular = toDouble(requiredAttribute(*angle, u"Aspecular"));
                    // Azimuth may be left out and then counts as 0; the illumination and aspecular
                    // angles must be given.
                    read.m_azimuth = toDouble(attribute(*angle, u"Azimuth").value_or(L"0"));
                    read.m_notation = attribute(*angle, u"Notation").value_or(L"");
                    angles.m_angles.push_back(std::move(read));
                }
                to.m_multiAngle.m_entries.push_back(std::move(angles));
            }
        } else if (firstChild(from, u"OtherGeometry")) {
            to.choice = 5;
        }
    }

    static void read(const Element& from, MeasurementSpec& to)
    {
        if (const Element* range = firstChild(from, u"WavelengthRange")) {
            // This local hides the read overloads, but only up to the end of the block, so the
            // calls further down still reach them.
            WavelengthRange read;
            // The limits are those of the target types, so the casts lose nothing: 65535 is
            // accepted and 65536 is not. The increment is signed and may be negative.
            read.m_start = static_cast<std::uint16_t>(
                toInteger(requiredAttribute(*range, u"StartWL"), 0, 65535));
            read.m_increment = static_cast<std::int16_t>(
                toInteger(requiredAttribute(*range, u"Increment"), -32768, 32767));
            to.m_range = read;
        }
        if (const Element* device = firstChild(from, u"Device")) {
            // Creates the device first, since read needs an existing object to fill. Without a
            // Device element the member stays empty.
            to.m_device.emplace();
            read(*device, *to.m_device);
        }
        if (const Element* choice = firstChild(from, u"GeometryChoice"))
            read(*choice, to.m_geometry);
        // Aperture and calibration standard are kept as text and not parsed, so an unusual entry
        // does not fail the document.
        to.m_aperture = childText(from, u"Aperture");
        to.m_calibration = childText(from, u"CalibrationStandard");
        if (auto type = childText(from, u"MeasurementType"))
            to.m_measurementType = toKind(*type,
                { { L"Reflectance", 1 }, { L"DirectTransmission", 2 },
                    { L"TotalTransmission", 3 } });
    }

    static void fill(const Element& root, void* target)
    {
        auto& document = *static_cast<Tinctra*>(target);
        // A document without Resources is not an error: fill returns normally and m_resources
        // stays empty.
        const Element* resources = firstChild(root, u"Resources");
        if (!resources)
            return;
        // Has to come before the collections, which are stored inside it. It also means that
        // Resources without collections still yields an engaged, empty object.
        document.m_resources.emplace();
        if (const Element* objects = firstChild(*resources, u"ObjectCollection")) {
            ObjectCollection collection;
            for (const Element* object : children(*objects, u"Object")) {
                // The element is added first and then filled through back(), which saves moving a
                // finished object into the list.
                collection.m_objects.emplace_back();
                read(*object, collection.m_objects.back());
            }
            document.m_resources->m_objects = std::move(collection);
        }
        if (const Element* specifications
            = firstChild(*resources, u"ColorSpecificationCollection")) {
            ColorSpecificationCollection collection;
            for (const Element* specification : children(*specifications, u"ColorSpecification")) {
                collection.m_specifications.emplace_back();
                ColorSpecification& read = collection.m_specifications.back();
                read.m_id = attribute(*specification, u"Id").value_or(L"");
                // The qualified name is needed because the local reference named read hides the
                // overloads. A missing Id only gives an empty string, whereas a missing
                // MeasurementSpec ends the reading.
                Unmarshaller::read(requiredChild(*specification, u"MeasurementSpec"), read.m_spec);
            }
            document.m_resources->m_specifications = std::move(collection);
        }
    }
};

Tinctra::Tinctra() = default;
Tinctra::~Tinctra() = default;

// The temporary reader lives until the inner call returns, so it covers the whole parse.
xmlbind::elmx_error Tinctra::unmarshal(const std::wstring& path)
{
    return unmarshal(xmlbind::c_xml_reader_file(path));
}

xmlbind::elmx_error Tinctra::unmarshal(const xmlbind::c_xml_reader& reader)
{
    // Drops the result of an earlier call, which would otherwise survive if the new document has
    // no Resources.
    m_resources.reset();
    const xmlbind::elmx_error result = unmarshalDocument(reader, L"3", &Unmarshaller::fill, this);
    // fill may have stored the objects before a specification fails, so the partial result is
    // discarded.
    if (result != xmlbind::ELMX_OK)
        m_resources.reset();
    return result;
}

} // namespace MIRAVEL::tinctra::v3
