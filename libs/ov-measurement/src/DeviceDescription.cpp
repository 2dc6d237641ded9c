/*
 * Holds the identity, version texts and preview geometry of a measuring device, and stores the
 * preview in an archive. If the preview is one of the device's own geometries, only its name and
 * position are written, and reading looks it up again through getGeometries, so that the object is
 * shared and not duplicated. Otherwise the geometry itself is written. The lookup works only if
 * the device's geometries are in place before the preview is read.
 */
#include <ov/measurement/DeviceDescription.h>

#include <ov/base/Demangle.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/archive/DeclaredTypes.h>
#include <ov/serialization/Archiver.h>
#include <ov/serialization/Exceptions.h>
#include <ov/serialization/PolymorphicPointers.h>
#include <ov/serialization/Unarchiver.h>

#include <cstdint>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <variant>

namespace ov::measurement {

namespace {

/// The stored form of the preview geometry: one of the description's own
/// geometries by name and position among the geometries of that name, or the
/// geometry itself.
using PreviewGeometryRecord
    = std::variant<std::pair<std::wstring, std::uint64_t>, std::shared_ptr<const Geometry>>;
// These numbers are written to the archive and follow the order of the alternatives in
// PreviewGeometryRecord: the name and position pair is 0, the pointer 1. Changing them would make
// existing archives unreadable.
constexpr std::uint64_t ownGeometryIndex = 0;
constexpr std::uint64_t wholeGeometryIndex = 1;

// The whole-geometry alternative is a nullable pointer in the archive's
// polymorphic pointer form: the stream's strategy writes and reads the
// geometry's class and record.
void writeWholeGeometry(
    ov::serialization::Archiver& out, const std::shared_ptr<const Geometry>& geometry)
{
    out.writePointer(geometry.get());
}

std::shared_ptr<const Geometry> readWholeGeometry(ov::serialization::Unarchiver& in)
{
    std::shared_ptr<const Geometry> geometry;
    in.readPointer(geometry);
    return geometry;
}

} // namespace

DeviceDescription::DeviceDescription() = default;

DeviceDescription::DeviceDescription(
    const std::wstring& manufacturer, const std::wstring& model, const std::wstring& serialNumber)
    : m_manufacturer(manufacturer)
    , m_model(model)
    , m_serialNumber(serialNumber)
{
}

// The key is not used: every text starts empty and the preview null.
DeviceDescription::DeviceDescription(const ov::serialization::UnarchivingKey&)
{
}

DeviceDescription::DeviceDescription(const DeviceDescription& other) = default;

// std::exchange leaves the source with empty texts and a null preview. A plain move would leave
// its strings in an unspecified state.
DeviceDescription::DeviceDescription(DeviceDescription&& other) noexcept
    : m_manufacturer(std::exchange(other.m_manufacturer, {}))
    , m_model(std::exchange(other.m_model, {}))
    , m_serialNumber(std::exchange(other.m_serialNumber, {}))
    , m_previewGeometry(std::exchange(other.m_previewGeometry, {}))
    , m_sdkVersion(std::exchange(other.m_sdkVersion, {}))
    , m_firmwareVersion(std::exchange(other.m_firmwareVersion, {}))
    , m_calibrationStandard(std::exchange(other.m_calibrationStandard, {}))
{
}

DeviceDescription::~DeviceDescription() = default;

std::wstring DeviceDescription::getName() const
{
    // Joins the parts that are present: manufacturer "A", model "B" and serial number "1" give "A
    // B S/N 1", while a model alone gives "B" with no leading space.
    std::wstring name = getManufacturer();
    const std::wstring model = getModel();
    if (!model.empty()) {
        if (!name.empty())
            name += L' ';
        name += model;
    }
    // The fallback applies only when manufacturer and model are both empty; a serial number is
    // still appended to it.
    if (name.empty())
        name = L"unkown device";
    const std::wstring serialNumber = getSerialNumber();
    if (!serialNumber.empty())
        name += L" S/N " + serialNumber;
    return name;
}

std::wstring DeviceDescription::getSerialNumber() const
{
    return m_serialNumber;
}

void DeviceDescription::setSerialNumber(const std::wstring& serialNumber)
{
    m_serialNumber = serialNumber;
}

std::wstring DeviceDescription::getManufacturer() const
{
    return m_manufacturer;
}

void DeviceDescription::setManufacturer(const std::wstring& manufacturer)
{
    m_manufacturer = manufacturer;
}

std::wstring DeviceDescription::getModel() const
{
    return m_model;
}

void DeviceDescription::setModel(const std::wstring& model)
{
    m_model = model;
}

std::wstring DeviceDescription::getSDKVersion() const
{
    return m_sdkVersion;
}

void DeviceDescription::setSDKVersion(const std::wstring& sdkVersion)
{
    m_sdkVersion = sdkVersion;
}

std::wstring DeviceDescription::getFirmwareVersion() const
{
    return m_firmwareVersion;
}

void DeviceDescription::setFirmwareVersion(const std::wstring& firmwareVersion)
{
    m_firmwareVersion = firmwareVersion;
}

std::wstring DeviceDescription::getCalibrationStandard() const
{
    return m_calibrationStandard;
}

void DeviceDescription::setCalibrationStandard(const std::wstring& calibrationStandard)
{
    m_calibrationStandard = calibrationStandard;
}

std::shared_ptr<const Geometry> DeviceDescription::getPreviewGeometry() const
{
    return m_previewGeometry;
}

void DeviceDescription::setPreviewGeometry(const std::shared_ptr<const Geometry>& geometry)
{
    m_previewGeometry = geometry;
}

bool DeviceDescription::isSameDevice(const DeviceDescription& other) const
{
    // Only manufacturer, model and serial number count. Versions, calibration standard and preview
    // may differ, and two descriptions with all three texts empty are the same device.
    return m_manufacturer == other.m_manufacturer && m_model == other.m_model
        && m_serialNumber == other.m_serialNumber;
}

void DeviceDescription::serializePreviewGeometry(ov::serialization::Archiver& out) const
{
    if (m_previewGeometry) {
        const std::wstring name = m_previewGeometry->getName();
        const std::vector<GeometryPtr> candidates = getGeometries(name);
        for (std::uint64_t position = 0; position < candidates.size(); ++position) {
            // Compares addresses, not contents: an equal geometry that is a separate object does
            // not count as the device's own. Several geometries can answer to one name, which is
            // why the position is stored as well.
            if (candidates[position].get().get() == m_previewGeometry.get()) {
                out << ownGeometryIndex << name << position;
                return;
            }
        }
    }
    // Reached for a null preview as well as for a geometry that the device does not hold.
    out << wholeGeometryIndex;
    writeWholeGeometry(out, m_previewGeometry);
}

void DeviceDescription::serializePreviewGeometry(ov::serialization::Unarchiver& in)
{
    // The values must be read in the order in which they were written: index, then name and
    // position, or the geometry itself.
    std::uint64_t index = 0;
    in >> index;
    if (index == ownGeometryIndex) {
        std::wstring name;
        std::uint64_t position = 0;
        in >> name >> position;
        const std::vector<GeometryPtr> candidates = getGeometries(name);
        // The list may be shorter than when the archive was written, or the position damaged. With
        // two candidates, only positions 0 and 1 pass.
        if (position >= candidates.size())
            throw ov::serialization::ArchiveErrorOf<std::out_of_range>("invalid vector subscript");
        // Shares ownership of the list's own object, which restores the identity that the writing
        // side tested for.
        m_previewGeometry = candidates[position];
    } else if (index == wholeGeometryIndex) {
        m_previewGeometry = readWholeGeometry(in);
    } else {
        throw ov::serialization::ArchiveErrorOf<std::invalid_argument>("Unexpected data type index "
            + std::to_string(index) + " for '" + ov::typeName<PreviewGeometryRecord>() + "'");
    }
}

} // namespace ov::measurement
