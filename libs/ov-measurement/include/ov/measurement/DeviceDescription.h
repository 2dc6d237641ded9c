#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/GeometryFwd.h>

#include <memory>
#include <string>
#include <vector>

namespace ov::serialization {
class Archiver;
class Unarchiver;
class UnarchivingKey;
} // namespace ov::serialization

namespace ov::measurement {

/// The instrument that took a measurement: maker, model, unit (serial
/// number), software and firmware versions, calibration standard, and which
/// of its geometries stands for a whole measurement in a preview.
///
/// Abstract: the geometry lookups by name belong to the subclasses. Filled by
/// constructors and setters while a measurement is imported or read, then
/// shared read-only; the setters must not run while other threads use the
/// object.
class OV_MEASUREMENT_EXPORT DeviceDescription {
public:
    DeviceDescription();
    DeviceDescription(const std::wstring& manufacturer, const std::wstring& model,
        const std::wstring& serialNumber);
    /// All texts empty, no preview geometry; for the archive reader.
    explicit DeviceDescription(const ov::serialization::UnarchivingKey&);
    /// Copies the texts and shares the preview geometry.
    DeviceDescription(const DeviceDescription& other);
    /// Leaves `other` with empty texts and no preview geometry.
    DeviceDescription(DeviceDescription&& other) noexcept;
    virtual ~DeviceDescription();

    /// Manufacturer and model separated by a blank, "unkown device" when both
    /// are empty, then " S/N " and the serial number when there is one. Built
    /// from the virtual getters.
    virtual std::wstring getName() const;

    virtual std::wstring getSerialNumber() const;
    virtual void setSerialNumber(const std::wstring& serialNumber);
    virtual std::wstring getManufacturer() const;
    virtual void setManufacturer(const std::wstring& manufacturer);
    virtual std::wstring getModel() const;
    virtual void setModel(const std::wstring& model);
    virtual std::wstring getSDKVersion() const;
    virtual void setSDKVersion(const std::wstring& sdkVersion);
    virtual std::wstring getFirmwareVersion() const;
    virtual void setFirmwareVersion(const std::wstring& firmwareVersion);
    virtual std::wstring getCalibrationStandard() const;
    virtual void setCalibrationStandard(const std::wstring& calibrationStandard);

    /// The geometry whose samples stand for a measurement of this instrument;
    /// may be empty.
    virtual std::shared_ptr<const Geometry> getPreviewGeometry() const;
    virtual void setPreviewGeometry(const std::shared_ptr<const Geometry>& geometry);

    /// All geometries of the instrument known by the name, in its own order.
    virtual std::vector<GeometryPtr> getGeometries(const std::wstring& name) const = 0;
    /// The first geometry known by the name, or empty.
    virtual std::shared_ptr<const Geometry> getGeometry(const std::wstring& name) const = 0;

    /// Manufacturer, model and serial number fields are equal, code unit by
    /// code unit.
    virtual bool isSameDevice(const DeviceDescription& other) const;

protected:
    DeviceDescription& operator=(const DeviceDescription&) = default;
    DeviceDescription& operator=(DeviceDescription&&) = default;

private:
    friend class DeviceDescriptionArchiveAccess;

    /// Writes the preview geometry: as the name and position of one of this
    /// description's own geometries when it is one of them (so reading it
    /// back restores that very object), else as the geometry itself.
    void serializePreviewGeometry(ov::serialization::Archiver& out) const;
    /// Reads what the writer wrote and makes it the preview geometry; the
    /// description's geometries must already be in place. Throws
    /// std::out_of_range "invalid vector subscript" for a position past the
    /// geometries of that name, leaving the preview unchanged.
    void serializePreviewGeometry(ov::serialization::Unarchiver& in);

    std::wstring m_manufacturer;
    std::wstring m_model;
    std::wstring m_serialNumber;
    std::shared_ptr<const Geometry> m_previewGeometry;
    std::wstring m_sdkVersion;
    std::wstring m_firmwareVersion;
    std::wstring m_calibrationStandard;
};

} // namespace ov::measurement
