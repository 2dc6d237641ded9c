#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/node/NodeClassesFwd.h>

#include <ov/base/PlaneTypes.h>
#include <ov/measurement/GeometryFwd.h>
#include <ov/measurement/MeasurementFwd.h>
#include <ov/measurement/SmartEnum.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Instruments, geometries and apertures of material-file measurements: the
// device-spec, geometry and aperture nodes read into the measurement
// library's descriptions. Runs on the thread that holds the file; failures
// are std::runtime_error with fixed texts, caught by the measurement reader.

namespace lumf {

/// Descriptions already built during one read, by the device-spec node's
/// full path; weak, so a description lives as long as what holds it.
using InstrumentCache
    = std::map<std::string, std::weak_ptr<const ov::measurement::DeviceDescription>>;

/// The description of `deviceSpec` from the cache while it lives, else a new
/// one, remembered. Throws "unsupported device spec version" above
/// `maximumVersion`, and whatever reading the node throws.
std::shared_ptr<const ov::measurement::DeviceDescription> getCachedInstrument(
    InstrumentCache& cache, const LumfDeviceSpecNode& deviceSpec,
    const LumfVersion& maximumVersion);

/// The sphere kinds of a sphere emitter's "Geometry" text; another text
/// joins the dictionary as value 3.
struct SphereGeometryKindBase {
    enum value_type : std::int32_t { Diffuse, SpecularExcluded, SpecularIncluded };
    static constexpr const char* texts[] = { "Diffuse", "SpecularExcluded", "SpecularIncluded" };
};
using SphereGeometryKind = ov::SmartEnum<SphereGeometryKindBase>;

/// Reads device-spec and geometry nodes; made on the stack for one call.
class InstrumentNodeReader {
public:
    explicit InstrumentNodeReader(const LumfVersion& maximumVersion);

    /// @name Device specs
    /// @{
    std::shared_ptr<ov::measurement::DeviceDescription> readDeviceSpec(
        const LumfDeviceSpecNode& deviceSpec);
    std::shared_ptr<ov::measurement::DeviceDescription> createDeviceDescription();
    void readDeviceIdentification(ov::measurement::DeviceDescription& description);
    void readDeviceGeometries(ov::measurement::DeviceDescription& description);
    /// @}

    /// @name Geometries
    /// @{
    struct GeometryCollection {
        std::vector<ov::measurement::GeometryPtr> geometries;
        /// The geometry read from the preview node when it is a child.
        std::shared_ptr<const ov::measurement::Geometry> preview;
    };
    std::shared_ptr<const ov::measurement::Geometry> readGeometry(
        const LumfMeasurementGeometryNode& geometry);
    GeometryCollection readGeometryCollection(
        const LumfBaseNode& collection, const LumfMeasurementGeometryNode* previewNode);
    std::shared_ptr<ov::measurement::Geometry> createGeometry();
    std::shared_ptr<ov::measurement::Geometry> readGlossGeometry();
    std::shared_ptr<ov::measurement::Geometry> readGeneralGeometry();
    void readIllumination(ov::measurement::Geometry& geometry);
    /// @}

private:
    const LumfBaseNode* m_node = nullptr;
    LumfVersion m_maximumVersion;
};

/// A disc or rectangle; throws "unsupported disc aperture", "unsupported
/// rectangular aperture" or "unsupported aperture type" (also for null).
std::shared_ptr<const ov::measurement::geometry::Aperture> readAperture(
    const LumfMeasurementApertureNode* aperture);

using GeometryImageSize = ov::SizeT<unsigned long long>;
std::shared_ptr<ov::measurement::Geometry> readBidirectionalGeometry(const LumfBaseNode& pickup,
    const LumfBaseNode& emitter, const ov::measurement::geometry::AperturePtr& aperture,
    const GeometryImageSize& imageSize);
std::shared_ptr<ov::measurement::Geometry> readAnnularGeometry(const LumfBaseNode& pickup,
    const LumfBaseNode& emitter, const ov::measurement::geometry::AperturePtr& aperture,
    const GeometryImageSize& imageSize);
std::shared_ptr<ov::measurement::Geometry> readSphereGeometry(const LumfBaseNode& pickup,
    const LumfBaseNode& emitter, const ov::measurement::geometry::AperturePtr& aperture,
    const GeometryImageSize& imageSize);
/// The kind named by "Geometry"; unset when it is absent or empty.
SphereGeometryKind readSphereGeometryKind(
    const LumfSphereGeometryNode& emitter, const SphereGeometryKind& fallback);

/// A rank-1 dataset into `values` (resized to its length); false when it is
/// absent, empty or of another rank, or cannot be read.
bool readDoubleArray(
    const LumfBaseNode& node, const std::string& name, std::vector<double>& values);
/// Exactly `count` values, "half" data widened; false otherwise.
bool readDoubles(
    const LumfBaseNode& node, const std::string& name, double* values, std::uint64_t count);

} // namespace lumf
