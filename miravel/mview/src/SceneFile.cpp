/*
 * Writes a scene to a binary stream and reads it back. A header with magic bytes, version and,
 * from version 5, a display name is followed by four counts or flags, then by the environment, its
 * colour metadata, the camera, the materials and the objects. Nothing marks where a record begins,
 * so write and read have to walk through the same fields in the same order. Materials precede
 * objects because an object refers to its material by name, which is looked up among those already
 * loaded. Both directions hold the scene's mutex throughout.
 */
#include <miravel/mview/SceneFile.h>

#include "ReplacingFileStream.h"

#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneEnvironment.h>
#include <miravel/mview/SceneFileBlocks.h>
#include <miravel/mview/SceneObject.h>

#include <miravel/utils/ColorMetaData.h>
#include <miravel/utils/Progress.h>

#include <ov/base/Error.h>
#include <ov/base/PathText.h>
#include <ov/base/StringConversion.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace MIRAVEL::mview::SceneFile {

namespace {

using Error = ov::ErrorOf<std::runtime_error>;

constexpr char kMagic[4] = { 'M', 'V', 'S', 'C' };
// Newest version that read accepts. Colour metadata for the environment are read from version 2
// on, the display name from version 5 on.
constexpr std::uint32_t kNewestVersion = 5;
// Checked in both directions. The length is stored in 16 bits, so this limit cannot be raised past
// 65535 without changing the format.
constexpr std::uint16_t kMaxDisplayNameBytes = 2048;
// Four vectors of 12 bytes, four floats and two 32-bit integers: 48 + 16 + 8 = 72.
constexpr std::uint32_t kCameraFrameBytes = 72;
// 20 bytes of floats, 12 for the focus point, 4 for the flag with its padding and 36 for the
// corners make 72.
constexpr std::uint32_t kCameraMetaDataBytes = 72;
// Environment pixels up to this many bytes are stored raw.
constexpr std::uint64_t kLargestRawEnvironment = 999;
// The scene takes environment pictures of at most three channels (its mean
// colour has three) and refuses others with a logic error: a file holding
// one is a bad file, refused before its pixels are read.
constexpr std::uint32_t kMostEnvironmentChannels = 3;

/// Steps of a progress over the entries of a file.
class ProgressSteps {
public:
    // The listener may be null, in which case the steps are counted but not reported. A total of 0
    // must not be combined with step or next, since both divide by it; write and read have no
    // entry to step over in that case.
    ProgressSteps(utils::ProgressListener* listener, std::uint64_t total)
        : m_listener(listener)
        , m_total(total)
    {
    }
    void step()
    {
        // The cap keeps the reported fraction from passing 1.
        m_done = std::min(m_done + 1, m_total);
        if (m_listener)
            m_listener->setProgress(double(m_done) / double(m_total));
    }
    /// The listener of the next step, if there is a listener.
    std::optional<utils::SubProgressListenerProxy> next() const
    {
        if (!m_listener)
            return std::nullopt;
        // Maps the entry's own progress onto its share of the whole: with 4 entries and 1 done,
        // the proxy covers 0.25 to 0.5. The proxy is constructed directly inside the optional,
        // without a copy or move.
        return std::optional<utils::SubProgressListenerProxy>(std::in_place, m_listener,
            double(m_done) / double(m_total), double(m_done + 1) / double(m_total));
    }

private:
    // Not owned; it has to outlive this object and the proxies made from it.
    utils::ProgressListener* m_listener;
    std::uint64_t m_total;
    std::uint64_t m_done = 0;
};

// The pointer leads into the caller's optional, so that variable has to stay alive for as long as
// the listener is in use.
utils::ProgressListener* listenerOf(std::optional<utils::SubProgressListenerProxy>& proxy)
{
    return proxy ? &*proxy : nullptr;
}

// The metadata record as stored: five floats, the focus point, useScreen
// and three padding bytes (zero), the three screen corners.
std::array<char, kCameraMetaDataBytes> packMetaData(const CameraMetaData& meta)
{
    std::array<char, kCameraMetaDataBytes> bytes {};
    char* out = bytes.data();
    // Copies one field and moves the write position on. Going field by field keeps the stored
    // layout independent of how the compiler lays out CameraMetaData. The sizes have to add up to
    // kCameraMetaDataBytes, as nothing here checks the end of the array.
    const auto put = [&out](const void* data, std::size_t size) {
        std::memcpy(out, data, size);
        out += size;
    };
    const float scalars[5] = { meta.interOcularDistance, meta.physicalScreenWidth, meta.filmWidth,
        meta.filmHeight, meta.focalLength };
    put(scalars, sizeof scalars);
    put(meta.focusPoint.data(), 12);
    const char flags[4] = { meta.useScreen ? char(1) : char(0), 0, 0, 0 };
    put(flags, 4);
    put(meta.screenLowerLeft.data(), 12);
    put(meta.screenLowerRight.data(), 12);
    put(meta.screenUpperLeft.data(), 12);
    return bytes;
}

// Mirror image of packMetaData: the fields have to be taken in the same order and sizes.
CameraMetaData unpackMetaData(const std::array<char, kCameraMetaDataBytes>& bytes)
{
    CameraMetaData meta;
    const char* in = bytes.data();
    const auto get = [&in](void* data, std::size_t size) {
        std::memcpy(data, in, size);
        in += size;
    };
    float scalars[5];
    get(scalars, sizeof scalars);
    meta.interOcularDistance = scalars[0];
    meta.physicalScreenWidth = scalars[1];
    meta.filmWidth = scalars[2];
    meta.filmHeight = scalars[3];
    meta.focalLength = scalars[4];
    get(meta.focusPoint.data(), 12);
    char flags[4];
    get(flags, 4);
    // Any non-zero byte counts as true; the three padding bytes are ignored.
    meta.useScreen = flags[0] != 0;
    get(meta.screenLowerLeft.data(), 12);
    get(meta.screenLowerRight.data(), 12);
    get(meta.screenUpperLeft.data(), 12);
    return meta;
}

void writeEnvironment(
    std::ostream& stream, const utils::Texture<float>& image, const std::wstring& path)
{
    // The four dimensions are stored in 32 bits each, in the order in which readEnvironment takes
    // them back.
    for (std::uint64_t size :
        { image.getWidth(), image.getHeight(), image.getDepth(), image.getChannels() })
        writeValue(stream, static_cast<std::uint32_t>(size));
    const std::uint64_t bytes = static_cast<std::uint64_t>(image.getElementCount()) * 4;
    // No flag records which form was chosen; the reader repeats this decision from the dimensions.
    // A 9 x 9 picture with 3 channels has 972 bytes and is stored raw, a 10 x 9 one has 1080 and
    // is compressed. Changing the limit would make existing files unreadable.
    if (bytes > kLargestRawEnvironment)
        writeCompressedBlock(stream, image.getData(), bytes);
    else
        writeBytes(stream, image.getData(), bytes);
    writeString(stream, path);
}

/// The picture is read into the record the scene takes, so that it is
/// copied once, into the scene, and not twice.
void readEnvironment(std::istream& stream, TextureMetaData& record, std::wstring& path)
{
    std::array<std::uint32_t, 4> size {};
    for (std::uint32_t& value : size)
        value = readValue<std::uint32_t>(stream);
    if (size[3] > kMostEnvironmentChannels)
        throw Error("Unsupported environment map channel count in file");
    // The byte count, with 4 bytes per float, is needed first to find out which form the pixels
    // have. The last argument is only provisional here.
    const bool compressed
        = checkedByteCount(stream, { size[0], size[1], size[2], size[3], 4 }, true)
        > kLargestRawEnvironment;
    // The same count is checked again, now with the form that was found, before any memory is
    // reserved for the pixels.
    const std::uint64_t bytes
        = checkedByteCount(stream, { size[0], size[1], size[2], size[3], 4 }, compressed);
    record.floatImage.resize(ov::ImageDimensions { size[0], size[1], size[2], size[3] });
    if (compressed)
        readCompressedBlock(stream, record.floatImage.getData(), bytes);
    else
        readBytes(stream, record.floatImage.getData(), bytes);
    record.reset();
    path = readString(stream);
}

// Tries two lookups by name, then the default material, then the first in the collection, so an
// unknown name still yields a material when there is one. With an empty collection the object is
// left as it was.
void chooseMaterial(
    const MaterialCollection& materials, SceneObject& object, const std::wstring& name)
{
    std::shared_ptr<Material> chosen = materials.findByName(name, false);
    if (!chosen)
        chosen = materials.findByName(name, true);
    if (!chosen)
        chosen = materials.findDefault();
    if (!chosen && !materials.getMaterials().empty())
        chosen = materials.getMaterials().front();
    if (!chosen)
        return;
    object.material = chosen;
    // Has to come after the assignment, so that the object reacts to the new material.
    object.notifyMaterialChanged();
}

} // namespace

void writeCamera(std::ostream& stream, const Camera& camera)
{
    // The record starts with its size, 144 bytes as written here, which lets readCamera recognise
    // records with shorter metadata.
    writeValue<std::uint32_t>(stream, kCameraFrameBytes + kCameraMetaDataBytes);
    for (const CameraVector* vector :
        { &camera.position, &camera.viewDirection, &camera.upVector, &camera.rightVector })
        writeValue(stream, *vector);
    for (float value :
        { camera.nearDistance, camera.farDistance, camera.horizontalFov, camera.verticalFov })
        writeValue(stream, value);
    writeValue<std::int32_t>(stream, camera.viewportWidth);
    writeValue<std::int32_t>(stream, camera.viewportHeight);
    // packMetaData takes the CameraMetaData base part of the camera; the fields written above are
    // not repeated in it.
    writeValue(stream, packMetaData(camera));
}

void readCamera(std::istream& stream, Camera& camera)
{
    const auto size = readValue<std::uint32_t>(stream);
    // Unsigned arithmetic lets one test refuse sizes that are too small as well as too large: 60 -
    // 72 wraps round to 4294967284, far above 72. Sizes from 72 to 144 pass.
    const std::uint32_t metaBytes = size - kCameraFrameBytes;
    if (metaBytes > kCameraMetaDataBytes)
        throw Error("Sizeof camera does not match");
    for (CameraVector* vector :
        { &camera.position, &camera.viewDirection, &camera.upVector, &camera.rightVector })
        *vector = readValue<CameraVector>(stream);
    for (float* value :
        { &camera.nearDistance, &camera.farDistance, &camera.horizontalFov, &camera.verticalFov })
        *value = readValue<float>(stream);
    camera.viewportWidth = readValue<std::int32_t>(stream);
    camera.viewportHeight = readValue<std::int32_t>(stream);
    // Prefilled with default metadata for the fields of view just read, so whatever a shorter
    // record lacks keeps its default. A size of 92 leaves 20 metadata bytes: the five floats come
    // from the file, the focus point, flag and corners from here.
    std::array<char, kCameraMetaDataBytes> bytes
        = packMetaData(CameraMetaData(camera.horizontalFov, camera.verticalFov, { 0, 0, 0 }));
    readBytes(stream, bytes.data(), metaBytes);
    // Assigns the base part alone; the position, distances and viewport read above stay untouched.
    static_cast<CameraMetaData&>(camera) = unpackMetaData(bytes);
}

void write(Scene& scene, const std::filesystem::path& path, const SceneInfo& sceneInfo,
    utils::ProgressListener* progress)
{
    std::lock_guard<std::recursive_mutex> lock(scene.getMutex());
    // The version is the scene's own, not kNewestVersion. At 4 or below the display name is
    // neither checked nor written.
    const std::uint32_t version = scene.getFileVersion();
    std::string displayName;
    if (version > 4) {
        displayName = ov::wstring_to_utf8(scene.getDisplayName());
        // Refused before the file is touched.
        if (displayName.size() > kMaxDisplayNameBytes)
            throw Error("display name may not be longer than 2048 bytes in UTF8!");
    }
    // The picture is written from where the scene keeps it, not from a copy.
    const utils::Texture<float>& environment = scene.getEnvironment().getMap().getLatLong();
    // An empty picture is treated like one that is not to be saved, and its path is then left out
    // as well.
    const std::uint32_t hasEnvironment
        = !environment.isEmpty() && sceneInfo.saveEnvironment ? 1 : 0;
    // The file keeps the environment's path as text, where a byte that is
    // not UTF-8 would come back as "?", naming another file: refused before
    // the file is touched.
    const std::wstring environmentPath = hasEnvironment ? scene.getEnvironmentPath() : L"";
    if (ov::carries_non_utf8_bytes(environmentPath))
        throw ov::NameNotUtf8Error(ov::to_path(environmentPath));
    ReplacingFileStream file(path);
    std::ostream& stream = file.stream();
    writeBytes(stream, kMagic, 4);
    writeValue(stream, version);
    if (version > 4) {
        writeValue(stream, static_cast<std::uint16_t>(displayName.size()));
        writeBytes(stream, displayName.data(), displayName.size());
    }
    const auto& materials = scene.getMaterials().getMaterials();
    const auto& objects = scene.getObjects().getObjects();
    const std::uint32_t hasCamera = sceneInfo.saveCamera ? 1 : 0;
    writeValue(stream, hasEnvironment);
    writeValue(stream, static_cast<std::uint32_t>(materials.size()));
    writeValue(stream, static_cast<std::uint32_t>(objects.size()));
    writeValue(stream, hasCamera);
    // The total has to count the same entries as the one in read, so that progress runs alike in
    // both directions.
    ProgressSteps steps(progress, hasEnvironment + materials.size() + objects.size() + hasCamera);
    if (hasEnvironment) {
        if (progress)
            progress->setActionText(L"Writing environment map...");
        writeEnvironment(stream, environment, environmentPath);
        steps.step();
    }
    // Written with or without a picture, as read expects from version 2 on.
    writeColorMetaData(stream, scene.getEnvironmentColorMetaData());
    if (hasCamera)
        writeCamera(stream, sceneInfo.camera);
    for (const std::shared_ptr<Material>& material : materials) {
        // The class name precedes the data because read has to create an object of the right class
        // before that object can read its own record.
        writeNarrowString(stream, MaterialClassRegistry::instance().nameOf(*material));
        std::optional<utils::SubProgressListenerProxy> sub = steps.next();
        material->write(stream, listenerOf(sub));
        steps.step();
    }
    for (const std::shared_ptr<SceneObject>& object : objects) {
        writeNarrowString(stream, SceneObjectClassRegistry::instance().nameOf(*object));
        std::optional<utils::SubProgressListenerProxy> sub = steps.next();
        object->write(stream, listenerOf(sub));
        // An empty name stands for no material; read then leaves the object's material alone.
        writeString(stream, object->material ? object->material->getName() : std::wstring());
        steps.step();
    }
    // An exception in any of the writes above skips this call.
    file.commit();
}

// Camera data go into sceneInfo, everything else into the scene. The stream has to stand at the
// magic bytes, and errors are reported by exceptions.
void read(Scene& scene, std::istream& stream, SceneInfo& sceneInfo,
    utils::ProgressListener* progress, int options)
{
    std::lock_guard<std::recursive_mutex> lock(scene.getMutex());
    char magic[4] = {};
    readBytes(stream, magic, 4);
    if (std::memcmp(magic, kMagic, 4) != 0)
        throw Error("Not a valid scene file");
    const auto version = readValue<std::uint32_t>(stream);
    scene.setFileVersion(version);
    if (version > kNewestVersion)
        throw Error("Version number too high!");
    if (version > 4) {
        const auto nameBytes = readValue<std::uint16_t>(stream);
        if (nameBytes > kMaxDisplayNameBytes)
            throw Error("File corrupted: display name more than 2048 bytes-long!");
        if (nameBytes != 0) {
            std::string name(nameBytes, '\0');
            readBytes(stream, name.data(), nameBytes);
            scene.setDisplayName(ov::utf8_to_wstring(name));
        }
    }
    // A wrong magic, version or name length is reported before this point, with the scene's
    // objects and materials still in place. An error further down leaves the scene partly filled.
    scene.clear(false);
    const auto hasEnvironment = readValue<std::uint32_t>(stream);
    const auto materialCount = readValue<std::uint32_t>(stream);
    const auto objectCount = readValue<std::uint32_t>(stream);
    const auto hasCamera = readValue<std::uint32_t>(stream);
    sceneInfo.hasCamera = hasCamera != 0;
    // The first operand is widened to 64 bits so that adding counts taken from the file cannot
    // overflow 32 bits.
    ProgressSteps steps(progress,
        std::uint64_t(hasEnvironment) + materialCount + objectCount + std::uint64_t(hasCamera));
    if (hasEnvironment) {
        if (progress)
            progress->setActionText(L"Reading environment map...");
        TextureMetaData record;
        std::wstring path;
        readEnvironment(stream, record, path);
        scene.setEnvironmentMap(record, ov::to_path(path));
        steps.step();
    }
    // Has to follow setEnvironmentMap, which installs the colour data of the picture's record and
    // would overwrite the metadata read here. Version 1 files keep what the scene has by then.
    if (version >= 2) {
        utils::ColorMetaData metaData;
        readColorMetaData(stream, metaData);
        scene.setEnvironmentColorMetaData(metaData);
    }
    // Without a camera in the file sceneInfo.camera keeps its former value; hasCamera tells the
    // two cases apart.
    if (hasCamera)
        readCamera(stream, sceneInfo.camera);
    for (std::uint32_t k = 0; k < materialCount; ++k) {
        const std::string key = readNarrowString(stream);
        std::shared_ptr<Material> material = MaterialClassRegistry::instance().create(key);
        // An unknown class ends the reading: its record carries no length at this level, so there
        // is no way to skip to the next one.
        if (!material)
            throw Error("Unknown material class " + key);
        std::optional<utils::SubProgressListenerProxy> sub = steps.next();
        material->read(stream, listenerOf(sub), false, options);
        // Each material joins the collection before any object is read, because chooseMaterial
        // searches there.
        scene.getMaterials().add(material);
        steps.step();
    }
    for (std::uint32_t k = 0; k < objectCount; ++k) {
        const std::string key = readNarrowString(stream);
        std::shared_ptr<SceneObject> object = SceneObjectClassRegistry::instance().create(key);
        if (!object)
            throw Error("Unknown object class " + key);
        std::optional<utils::SubProgressListenerProxy> sub = steps.next();
        object->read(stream, listenerOf(sub));
        scene.getObjects().add(object);
        // The material name follows the object's own record and has to be read even when it is
        // empty, to reach the next entry.
        const std::wstring materialName = readString(stream);
        if (!materialName.empty())
            chooseMaterial(scene.getMaterials(), *object, materialName);
        steps.step();
    }
    // Runs once, after the last object and its transform are in place, and also marks the
    // environment sphere for rebuilding.
    scene.updateBounds();
}

} // namespace MIRAVEL::mview::SceneFile
