/*
 * Loads one scene file and delivers its descriptor together with display entries for its objects
 * and materials. execute() wraps load() so that Finished is reported on success and on failure.
 * load() checks that the file is there, reads it through readFile(), builds both lists, applies a
 * new name if one was asked for, and only then emits the loaded signal. Receivers thus get
 * everything in one call, or nothing if a step throws.
 */
#include <ViewerLibrary/Control/Controllers/LoadSceneDataController.h>

#include "MissingFile.h"

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Materials/Descriptor/MaterialOrigin.h>
#include <Libraries/Materials/Thumbnails/Thumbnail.h>
#include <Libraries/Scenes/Files/SceneFiles.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <ov/base/PathText.h>
#include <ov/base/StringConversion.h>

#include <boost/filesystem/operations.hpp>

#include <filesystem>
#include <string_view>

namespace Libraries::ViewerLibrary::Control::Controllers {

namespace {

using namespace Libraries::Basics::Exceptions;
using Libraries::Materials::Descriptor::MaterialDescriptor;
using Libraries::Materials::Descriptor::MaterialSlotDescriptor;
using Libraries::Materials::Descriptor::SingleMaterialDescriptor;
using Libraries::Scenes::Descriptor::SceneDataDescriptorPtr;
using Libraries::Scenes::Descriptor::SceneObjectDescriptor;

// Sent as the kind of each status from this controller; ScenesControl gives the same status signal
// to other load jobs too.
constexpr int loadSceneKind = 0;
// Compared with case and only at the start of a name. The marker is cut off for display, while the
// object itself keeps its full name.
constexpr std::wstring_view protectedPrefix = L"#Protected#";
constexpr std::wstring_view slotPrefix = L"Slot";

using detail::isMissing;

void setDefaultThumbnail(MaterialDescriptor& descriptor,
    const std::shared_ptr<MIRAVEL::mview::Material>& material,
    const SceneThumbnailing& thumbnailing)
{
    descriptor.setThumbnail(thumbnailing.materialThumbnail(material),
        Libraries::Materials::Thumbnails::EThumbnailType(
            Libraries::Materials::Thumbnails::EThumbnailType::Default));
}

// The name must start with slotPrefix, which createMaterialDescriptors() checks before calling.
// Without that, substr() would cut into a real name, or throw for one shorter than the prefix.
std::shared_ptr<MaterialDescriptor> slotDescriptor(
    const std::shared_ptr<MIRAVEL::mview::Material>& material,
    const SceneThumbnailing& thumbnailing)
{
    auto slot = std::make_shared<MaterialSlotDescriptor>();
    // "Slot3" becomes "3", and a bare "Slot" becomes an empty name.
    slot->setName(material->getName().substr(slotPrefix.size()));
    setDefaultThumbnail(*slot, material, thumbnailing);
    slot->setMaterial(material);
    if (const auto* diffuse
        = dynamic_cast<const MIRAVEL::mview::DiffuseMaterial*>(material.get())) {
        const std::vector<float> albedo = diffuse->getAverageAlbedo();
        // Channels the material does not supply stay 0 and surplus ones are ignored: an albedo of
        // {0.5} gives {0.5, 0, 0}.
        std::array<float, 3> colour { 0.0f, 0.0f, 0.0f };
        for (std::size_t i = 0; i < colour.size() && i < albedo.size(); ++i)
            colour[i] = albedo[i];
        slot->setAlbedo(colour);
    }
    return slot;
}

std::shared_ptr<MaterialDescriptor> singleDescriptor(
    const std::shared_ptr<MIRAVEL::mview::Material>& material,
    const SceneThumbnailing& thumbnailing)
{
    auto single = std::make_shared<SingleMaterialDescriptor>();
    // A file-backed material is named after the material of its source file
    // and remembers its representation class.
    const auto* fileBacked = dynamic_cast<const MIRAVEL::mview::LumfMaterial*>(material.get());
    // The source name is UTF-8 and has to be converted, while the material's own name is wide
    // already. The own name also serves a file-backed material whose source name is empty.
    const std::string sourceName = fileBacked ? fileBacked->getSourceMaterialName() : std::string();
    single->setName(sourceName.empty() ? material->getName() : ov::utf8_to_wstring(sourceName));
    setDefaultThumbnail(*single, material, thumbnailing);
    single->setMaterialData(material);
    // A material without a file behind it gets a default-constructed representation class, so an
    // origin is set either way.
    single->setOrigin(std::make_shared<Libraries::Materials::Descriptor::SceneFileOrigin>(
        fileBacked ? fileBacked->getRepresentationClass() : lumf::RepresentationClass()));
    return single;
}

} // namespace

// The flag decides about renaming, not the text: with rename set, an empty name is applied like
// any other, and without it the given name is dropped.
LoadSceneDataController::LoadSceneDataController(const boost::filesystem::path& path, bool rename,
    const std::wstring& name, const Libraries::Scenes::Descriptor::SceneSyncParameters& options,
    std::shared_ptr<LoadedSignal> loaded, std::shared_ptr<StatusSignal> status,
    SceneThumbnailing thumbnailing)
    : m_path(path)
    , m_rename(rename)
    , m_name(rename ? name : std::wstring())
    , m_options(options)
    , m_loaded(std::move(loaded))
    , m_status(std::move(status))
    , m_thumbnailing(std::move(thumbnailing))
{
}

LoadSceneDataController::~LoadSceneDataController() = default;

void LoadSceneDataController::execute()
{
    try {
        load();
        report(Data::SceneStatus::Finished, {});
    } catch (...) {
        // Any failure in load() passes here, including one thrown by a receiver of the loaded
        // signal. The bare throw keeps the exception's type for the caller.
        report(Data::SceneStatus::Finished, {});
        throw;
    }
}

void LoadSceneDataController::load()
{
    report(Data::SceneStatus::Started, m_path);
    // Tested before reading, so that an absent file, or one whose status cannot be read, is
    // reported as not found rather than as a format error.
    if (isMissing(m_path))
        throw FilesystemException(FileNotFound, std::filesystem::path(m_path.native()));
    const SceneDataDescriptorPtr descriptor = readFile();
    // Both lists are null when the descriptor holds no scene. They are built before the renaming
    // below, which changes only the scene's display name and not the names of its objects or
    // materials.
    auto objects = createObjectDescriptors(descriptor, m_thumbnailing);
    auto materials = createMaterialDescriptors(descriptor, m_thumbnailing);
    if (m_rename && descriptor->getScene()) {
        // The descriptor and its scene each hold a display name, so both are set to keep them in
        // step. The origin is cleared because the renamed scene no longer stands for the file it
        // was read from.
        descriptor->setDisplayName(m_name);
        descriptor->getScene()->setDisplayName(m_name);
        descriptor->setOrigin(nullptr);
    }
    (*m_loaded)(descriptor, std::move(objects), std::move(materials));
}

// Sorts failures into those that pass unchanged and those that become a format error naming the
// file. An exception type that callers need to tell apart must get its own handler ahead of the
// last one, which replaces whatever reaches it and drops its details.
SceneDataDescriptorPtr LoadSceneDataController::readFile() const
{
    try {
        return Libraries::Scenes::loadSceneFile(std::filesystem::path(m_path.native()), m_options);
    } catch (const FilesystemException&) {
        throw;
    } catch (const ov::NameNotUtf8Error&) {
        // The name is at fault, not the file.
        throw;
    } catch (...) {
        throw FileFormatException(Libraries::Basics::toWString(m_path), {});
    }
}

// Works on its arguments alone and reads no member. Null means that there is no scene; a scene
// without objects gives an empty list instead.
ScenesControlSignals::SceneObjectDescriptorListPtr LoadSceneDataController::createObjectDescriptors(
    const SceneDataDescriptorPtr& descriptor, const SceneThumbnailing& thumbnailing)
{
    if (!descriptor || !descriptor->getScene())
        return nullptr;
    auto list = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>();
    for (const auto& object : descriptor->getScene()->getObjects().getObjects()) {
        auto entry = std::make_shared<SceneObjectDescriptor>();
        const std::wstring name = object->getName();
        // "#Protected#Lamp" is listed as "Lamp" with isProtected set, and a plain "Lamp" keeps its
        // name with the flag clear.
        entry->isProtected = name.starts_with(protectedPrefix);
        entry->name = entry->isProtected ? name.substr(protectedPrefix.size()) : name;
        entry->thumbnail = thumbnailing.objectThumbnail(object);
        entry->sceneObject = object;
        const auto& box = object->getBoundingBox();
        for (std::size_t axis = 0; axis < 3; ++axis)
            entry->size[axis] = static_cast<double>(box[1][axis] - box[0][axis]);
        list->push_back(std::move(entry));
    }
    return list;
}

// Null and empty differ here as they do for the objects. An empty list can also mean that the
// scene holds nothing but default materials.
ScenesControlSignals::MaterialDescriptorListPtr LoadSceneDataController::createMaterialDescriptors(
    const SceneDataDescriptorPtr& descriptor, const SceneThumbnailing& thumbnailing)
{
    if (!descriptor || !descriptor->getScene())
        return nullptr;
    auto list
        = std::make_shared<std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr>>();
    for (const auto& material : descriptor->getScene()->getMaterials().getMaterials()) {
        // The prefix is tested first, so a default material whose name starts with "Slot" is still
        // listed. Other default materials are left out.
        if (material->getName().starts_with(slotPrefix))
            list->push_back(slotDescriptor(material, thumbnailing));
        else if (!material->isDefault)
            list->push_back(singleDescriptor(material, thumbnailing));
    }
    return list;
}

void LoadSceneDataController::report(int state, const boost::filesystem::path& path)
{
    (*m_status)(std::make_shared<Data::SceneStatus>(loadSceneKind, state, path));
}

} // namespace Libraries::ViewerLibrary::Control::Controllers
