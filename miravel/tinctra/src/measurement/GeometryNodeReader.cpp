/*
 * Reads measurement geometries from file nodes and builds the matching model objects. A geometry
 * marked with the gloss standard takes its own strict path; the others are dispatched by the type
 * of their emitter node to a bidirectional, annular or sphere reader, each of which chooses
 * between a spot and an image geometry by pixel count. The factories get an empty name and an
 * unset illumination, and readGeometry fills in both afterwards. Unsupported structure throws,
 * while several missing single values fall back to a default.
 */
#include <lumf/measurement/InstrumentNodeReader.h>

#include <lumf/NodeVersions.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/DeviceSpecNodes.h>
#include <lumf/node/MeasurementNodes.h>
#include <lumf/resource/SpectrumNodeReading.h>

#include <ov/base/NotNull.h>
#include <ov/measurement/AnnularImageGeometry.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/DiffuseOrthoImageGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/RectangularAperture.h>

#include <H5Tpublic.h>

#include <cmath>
#include <stdexcept>

namespace lumf {

namespace {

using ov::measurement::Geometry;
using ov::measurement::Illumination;
using ov::measurement::StandardIllumination;
using ov::measurement::geometry::AperturePtr;
using ov::measurement::geometry::Direction;

[[noreturn]] void fail(const char* text)
{
    throw std::runtime_error(text);
}

// A missing version becomes -1.-1.-1 and so never counts as above the maximum.
bool isAbove(const LumfBaseNode& node, const LumfVersion& maximum)
{
    const LumfVersion version
        = readVersion(node, versionDatasetName).value_or(LumfVersion { -1, -1, -1 });
    return maximum < version;
}

bool readDirection(const LumfBaseNode& node, Direction& direction)
{
    return readDoubles(node, "Direction", direction.data(), 3);
}

/// One value of `memoryType`, when the dataset holds exactly one.
template <typename T>
bool readOne(const LumfBaseNode& node, const char* name, hid_t memoryType, T& value)
{
    // The size is tested first because the read writes into a single variable. On failure the
    // callers set or keep their own default.
    return node.getDataSize(name) == 1 && node.readData(name, &value, 1, memoryType);
}

// Absent or unreadable counts become 1, so a geometry without image dimensions is treated as a
// spot.
std::uint32_t readCount(const LumfBaseNode& node, const char* name)
{
    std::uint32_t value = 1;
    return readOne(node, name, H5T_NATIVE_UINT32, value) ? value : 1;
}

bool isImage(const GeometryImageSize& size)
{
    // One dimension above 1 is enough: 640 by 1 is an image, 1 by 1 a spot.
    return size.width > 1 || size.height > 1;
}

/// The physical size an image geometry needs from its aperture.
ov::SizeT<double> imageSizeMM(const AperturePtr& aperture)
{
    // The first get() leaves the not-null wrapper, the second the shared pointer. Only a rectangle
    // states a width and height, so an image geometry with a disc aperture is refused.
    const auto* rectangle
        = dynamic_cast<const ov::measurement::geometry::RectangularAperture*>(aperture.get().get());
    if (!rectangle)
        fail("unsupported aperture for image geometry");
    return rectangle->getSizeMM();
}

ov::SizeT<std::uint64_t> pixels(const GeometryImageSize& size)
{
    return { size.width, size.height };
}

const StandardIllumination unsetIllumination {};

} // namespace

InstrumentNodeReader::InstrumentNodeReader(const LumfVersion& maximumVersion)
    : m_maximumVersion(maximumVersion)
{
}

std::shared_ptr<const Geometry> InstrumentNodeReader::readGeometry(
    const LumfMeasurementGeometryNode& geometry)
{
    if (isAbove(geometry, m_maximumVersion))
        fail("unsupported geometry version");
    // createGeometry and readIllumination take their input from this pointer, so it must be set
    // before either runs. It stays on this geometry after the call, which matters to anyone using
    // the same reader afterwards.
    m_node = &geometry;
    std::shared_ptr<Geometry> made = createGeometry();
    // Done while the geometry is still writable; it leaves this function as a pointer to const.
    readIllumination(*made);
    return made;
}

InstrumentNodeReader::GeometryCollection InstrumentNodeReader::readGeometryCollection(
    const LumfBaseNode& collection, const LumfMeasurementGeometryNode* previewNode)
{
    GeometryCollection result;
    for (std::uint64_t i = 0; i < collection.getNumChildren(); ++i) {
        const auto* child = dynamic_cast<const LumfMeasurementGeometryNode*>(
            collection.getChildByIndex(static_cast<std::size_t>(i), true));
        // A child of another type fails the whole collection; skipping it would leave the caller
        // with an incomplete instrument without notice.
        if (!child)
            throw std::runtime_error(
                "invalid node " + std::to_string(i) + " in geometry collection");
        ov::measurement::GeometryPtr geometry(readGeometry(*child));
        // Compares node addresses, so the preview is recognized only if its link led to this very
        // node object. With no preview node the comparison never holds, because child is not null
        // here.
        if (child == previewNode)
            result.preview = geometry.get();
        result.geometries.push_back(std::move(geometry));
    }
    return result;
}

// The standard matters only for gloss. Other standards, a missing text and an unset value all lead
// to the general reader, which goes by the node types.
std::shared_ptr<Geometry> InstrumentNodeReader::createGeometry()
{
    std::wstring standardText;
    const bool hasStandard = m_node->tryReadWStringData("StandardGeometry", standardText);
    const ov::measurement::StandardGeometry standard = hasStandard
        ? ov::measurement::StandardGeometry(standardText)
        : ov::measurement::StandardGeometry();
    if (standard.isSet() && standard == ov::measurement::StandardGeometryBase::ASTM_D523_Gloss)
        return readGlossGeometry();
    return readGeneralGeometry();
}

std::shared_ptr<Geometry> InstrumentNodeReader::readGlossGeometry()
{
    // The cast is unchecked: it relies on readGeometry having set m_node to a geometry node just
    // before.
    const auto& node = static_cast<const LumfMeasurementGeometryNode&>(*m_node);
    const auto aperture
        = readAperture(dynamic_cast<const LumfMeasurementApertureNode*>(node.getChild("Aperture")));
    const auto* pickup = dynamic_cast<const LumfOrthographicViewNode*>(node.getChild("Pickup"));
    const auto* emitter = dynamic_cast<const LumfDirectionalLightNode*>(node.getChild("Emitter"));
    if (!pickup || !emitter)
        fail("invalid gloss geometry");
    std::uint32_t count = 1;
    // Gloss exists only as a spot. Absent counts are accepted, but any stored count other than 1
    // is refused, including 0.
    if ((readOne(node, "Columns", H5T_NATIVE_UINT32, count) && count != 1)
        || (readOne(node, "Rows", H5T_NATIVE_UINT32, count) && count != 1))
        fail("invalid gloss geometry");
    Direction view;
    Direction light;
    if (!readDirection(*pickup, view) || !readDirection(*emitter, light))
        fail("unsupported directions");
    // Built from the light direction alone; the stored view direction is not passed in but only
    // checked below.
    auto gloss = ov::measurement::GlossGeometry::fromCartesianCoordinates(
        light, AperturePtr(aperture), L"", unsetIllumination);
    // The pickup has to lie where the light is mirrored. A file whose two directions do not fit
    // together is rejected, since the gloss object could not represent its view direction.
    if (!gloss->hasSpecularPickup(view))
        fail("invalid pair of view and light directions for gloss geometry");
    return gloss.get();
}

std::shared_ptr<Geometry> InstrumentNodeReader::readGeneralGeometry()
{
    const auto& node = static_cast<const LumfMeasurementGeometryNode&>(*m_node);
    const GeometryImageSize imageSize { readCount(node, "Columns"), readCount(node, "Rows") };
    // Read before the pickup and emitter are examined, so an unsupported aperture is reported
    // first. A missing aperture fails as well.
    const AperturePtr aperture(
        readAperture(dynamic_cast<const LumfMeasurementApertureNode*>(node.getChild("Aperture"))));
    const auto* pickup = dynamic_cast<const LumfOrthographicViewNode*>(node.getChild("Pickup"));
    if (!pickup)
        fail("unsupported pickup geometry");
    // May be null. The casts below then all give null and the call ends in the final failure.
    const LumfBaseNode* emitter = node.getChild("Emitter");
    if (dynamic_cast<const LumfDirectionalLightNode*>(emitter))
        return readBidirectionalGeometry(*pickup, *emitter, aperture, imageSize);
    if (dynamic_cast<const LumfAnnularLightNode*>(emitter))
        return readAnnularGeometry(*pickup, *emitter, aperture, imageSize);
    if (dynamic_cast<const LumfSphereGeometryNode*>(emitter))
        return readSphereGeometry(*pickup, *emitter, aperture, imageSize);
    fail("unsupported emitter geometry");
}

void InstrumentNodeReader::readIllumination(Geometry& geometry)
{
    std::wstring standardText;
    Illumination illumination = m_node->tryReadWStringData("StandardIllumination", standardText)
        ? StandardIllumination(standardText)
        : StandardIllumination();
    // A stored spectrum is more specific than a standard name and replaces it when both are
    // present. With neither, the illumination stays unset.
    if (hasIlluminationSpectrum(*m_node))
        illumination = readSpectrumFromNode(m_node->getChild("IlluminationSpectrum"));
    geometry.setIllumination(illumination);
    // Replaces the empty name given to the factories; a missing name leaves it empty.
    geometry.setName(m_node->readWStringData("Name", L""));
}

std::shared_ptr<const ov::measurement::geometry::Aperture> readAperture(
    const LumfMeasurementApertureNode* aperture)
{
    // A null aperture passes through both casts as null and ends in the failure at the bottom, so
    // callers need no check of their own.
    if (const auto* disc = dynamic_cast<const LumfDiscApertureNode*>(aperture)) {
        // The dataset must exist, but one that cannot be read as a single number is tolerated and
        // gives a disc of size 0.
        if (!disc->hasDataset("Diameter"))
            fail("unsupported disc aperture");
        const std::wstring name = disc->readWStringData("Name", L"");
        float diameter = 0.0f;
        if (!readOne(*disc, "Diameter", H5T_NATIVE_FLOAT, diameter))
            diameter = 0.0f;
        // Stored is the diameter, handed over is half of it: 8 becomes 4.
        return std::make_shared<ov::measurement::geometry::DiscAperture>(diameter * 0.5, name);
    }
    if (const auto* rectangle = dynamic_cast<const LumfRectangularApertureNode*>(aperture)) {
        std::vector<double> size(2, 0.0);
        std::vector<double> center(2, 0.0);
        // Both arrays are required; a rectangle without a stored center is refused, not centered
        // at the origin.
        if (!readDoubleArray(*rectangle, "Size", size)
            || !readDoubleArray(*rectangle, "Center", center))
            fail("unsupported rectangular aperture");
        // A one-element array gives 0 as its second value.
        size.resize(std::max<std::size_t>(size.size(), 2), 0.0);
        // The resize only ever lengthens, so indexes 0 and 1 exist below. A size of {5} becomes 5
        // by 0, and elements after the second are ignored.
        center.resize(std::max<std::size_t>(center.size(), 2), 0.0);
        return std::make_shared<ov::measurement::geometry::RectangularAperture>(
            ov::SizeT<double> { size[0], size[1] }, ov::PointT<double> { center[0], center[1] },
            rectangle->readWStringData("Name", L""));
    }
    fail("unsupported aperture type");
}

std::shared_ptr<Geometry> readBidirectionalGeometry(const LumfBaseNode& pickup,
    const LumfBaseNode& emitter, const AperturePtr& aperture, const GeometryImageSize& imageSize)
{
    Direction view;
    Direction light;
    if (!readDirection(pickup, view) || !readDirection(emitter, light))
        fail("unsupported directions");
    // The image variant takes its physical size from the aperture's rectangle, while the spot
    // variant keeps the aperture itself.
    if (isImage(imageSize))
        return ov::measurement::BidirectionalImageGeometry::fromCartesianCoordinates(
            pixels(imageSize), imageSizeMM(aperture), light, view, L"", unsetIllumination)
            .get();
    return ov::measurement::BidirectionalSpotGeometry::fromCartesianCoordinates(
        light, view, aperture, L"", unsetIllumination)
        .get();
}

std::shared_ptr<Geometry> readAnnularGeometry(const LumfBaseNode& pickup,
    const LumfBaseNode& emitter, const AperturePtr& aperture, const GeometryImageSize& imageSize)
{
    Direction view;
    // The view direction must be readable and the angle dataset must exist; only the angle's
    // content may be unusable.
    if (!readDirection(pickup, view) || !emitter.hasDataset("InclinationAngle"))
        fail("unsupported directions");
    // An angle that cannot be read as one number counts as 0.
    double lightAngle = 0.0;
    if (!readOne(emitter, "InclinationAngle", H5T_NATIVE_DOUBLE, lightAngle))
        lightAngle = 0.0;
    // Turns the view direction into its angle from the z axis, in degrees. This presumes a
    // direction of length 1: a z component of 1 gives 0 degrees, 0.5 gives 60 and 0 gives 90.
    const double viewAngle = std::fmod(std::acos(view[2]) * 180.0 / 3.141592653589793, 360.0);
    if (isImage(imageSize))
        return ov::measurement::AnnularImageGeometry::fromAngles(
            pixels(imageSize), imageSizeMM(aperture), lightAngle, viewAngle, L"", unsetIllumination)
            .get();
    return ov::measurement::AnnularSpotGeometry::fromAngles(
        lightAngle, viewAngle, aperture, L"", unsetIllumination)
        .get();
}

std::shared_ptr<Geometry> readSphereGeometry(const LumfBaseNode& pickup,
    const LumfBaseNode& emitter, const AperturePtr& aperture, const GeometryImageSize& imageSize)
{
    Direction view { 0.0, 0.0, 0.0 };
    // Unlike the other emitters, a sphere does not need a readable view direction. The vector is
    // set to zero again in case the failed read had already written part of it.
    if (!readDirection(pickup, view))
        view = Direction { 0.0, 0.0, 0.0 };
    // Decided before the sphere kind is read, so for images the kind has no influence and may even
    // be missing.
    if (isImage(imageSize))
        return ov::measurement::DiffuseOrthoImageGeometry::fromCartesianCoordinates(
            pixels(imageSize), imageSizeMM(aperture), view, L"", unsetIllumination)
            .get();
    // Unchecked cast: readGeneralGeometry calls this only after its dynamic_cast to the sphere
    // node has succeeded.
    const auto& sphere = static_cast<const LumfSphereGeometryNode&>(emitter);
    // An unset fallback makes a missing kind detectable, and the test below turns it into a
    // failure before value() is used.
    const SphereGeometryKind kind = readSphereGeometryKind(sphere, SphereGeometryKind());
    if (!kind.isSet())
        fail("unsupported sphere geometry");
    switch (kind.value()) {
    // Diffuse is the transmission case; the two specular kinds are reflectance geometries that
    // differ only in the apex angle.
    case SphereGeometryKindBase::Diffuse:
        return ov::measurement::SphereGeometry::createForTransmission(
            view, aperture, L"", unsetIllumination)
            .get();
    case SphereGeometryKindBase::SpecularExcluded: {
        double apex = 0.0;
        // Without a usable angle the apex is 0, which makes the same call as the specular-included
        // case below.
        if (!readOne(emitter, "SpecularExcludedApexAngle", H5T_NATIVE_DOUBLE, apex))
            apex = 0.0;
        return ov::measurement::SphereGeometry::createForReflectance(
            view, aperture, L"", apex, unsetIllumination)
            .get();
    }
    case SphereGeometryKindBase::SpecularIncluded:
        return ov::measurement::SphereGeometry::createForReflectance(
            view, aperture, L"", 0.0, unsetIllumination)
            .get();
    default:
        fail("unsupported sphere geometry");
    }
}

SphereGeometryKind readSphereGeometryKind(
    const LumfSphereGeometryNode& emitter, const SphereGeometryKind& fallback)
{
    std::wstring text;
    // A missing text and an empty one both mean that nothing was stated, so the caller's fallback
    // applies. Any other text goes to the kind's own constructor.
    if (!emitter.tryReadWStringData("Geometry", text) || text.empty())
        return fallback;
    return SphereGeometryKind(text);
}

} // namespace lumf
