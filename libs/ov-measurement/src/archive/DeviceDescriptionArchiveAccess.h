#pragma once

#include <ov/measurement/DeviceDescription.h>

namespace ov::measurement {

/// The door through which the device-description records of the archive
/// reach the private preview-geometry record, and only that.
class DeviceDescriptionArchiveAccess {
public:
    static void writePreviewGeometry(
        ov::serialization::Archiver& out, const DeviceDescription& device)
    {
        device.serializePreviewGeometry(out);
    }
    static void readPreviewGeometry(ov::serialization::Unarchiver& in, DeviceDescription& device)
    {
        device.serializePreviewGeometry(in);
    }
};

} // namespace ov::measurement
