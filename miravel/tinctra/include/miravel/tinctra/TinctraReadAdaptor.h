#pragma once

#include <miravel/utils/Logger.h>

#include <ov/measurement/MeasurementFwd.h>
#include <ov/measurement/metadata/PrincipalMetadata.h>

#include <cstddef>
#include <memory>
#include <string>

// The entry to colour exchange files: open a file of either format version
// and offer its measurements by index. A measurement that cannot be read
// comes back as an UnsupportedMeasurement; only an index out of range or a
// file that no version reads reach the caller. Everything returned is held
// by shared pointers and outlives the adaptor. One thread at a time.

namespace MIRAVEL::tinctra::xmlbind {
struct c_datetime;
}

namespace MIRAVEL::tinctra {

class TinctraReadAdaptor {
public:
    virtual ~TinctraReadAdaptor();
    virtual bool isVersion3() const = 0;
    virtual std::size_t measurementCount() const noexcept = 0;
    /// Throws std::out_of_range "invalid measurement index" at or past the count.
    virtual std::wstring measurementName(std::size_t index) const = 0;
    /// Never null; throws as `measurementName` for the index.
    virtual std::shared_ptr<ov::measurement::AnyMeasurement> readMeasurement(
        std::size_t index) const = 0;

protected:
    TinctraReadAdaptor() = default;
};

/// The adaptor of the first version that reads the file, or null after the
/// warning "<quoted path> is not a supported Tinctra file".
std::unique_ptr<TinctraReadAdaptor> openTinctraFile(const std::wstring& path);

/// The import's logger, channel "Tinctra".
MIRAVEL::utils::Logger& logger();

/// The instant a file's date and time denote, in 100 ns ticks since 1970.
ov::measurement::metadata::DateTime toTimePoint(const xmlbind::c_datetime& dateTime);

} // namespace MIRAVEL::tinctra
