/*
 * Lists .obj files as scene object descriptors, each holding a display name, the file path and a
 * thumbnail. For each file the listing calls createObjectDescriptor(), which asks
 * createObjectThumbnail() for the picture. Exceptions are reported and turned into null at both
 * levels, so a broken picture does not cost the object its entry.
 */
#include <Viewer/Control/Objects/LoadObjectsController.h>

#include "../ListingController.tpp"

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Scenes/Thumbnails/ObjectThumbnail.h>

#include <miravel/mview/TriangleMeshObject.h>

namespace Vistrel::Viewer::Control {
template class ListingController<Libraries::Scenes::Descriptor::SceneObjectDescriptor>;
}

namespace Vistrel::Viewer::Control::Objects {

LoadObjectsController::LoadObjectsController(std::filesystem::path path,
    std::shared_ptr<Signals> signalsOfControl, std::shared_ptr<BatchClock> clock)
    : ListingController(
        std::move(path), std::move(signalsOfControl), std::move(clock), L".*\\.obj$")
{
}

LoadObjectsController::~LoadObjectsController() = default;

void LoadObjectsController::listFile(const std::filesystem::path& file)
{
    listExistingFile(
        file, [this](const std::filesystem::path& f) { return createObjectDescriptor(f); });
}

// Returns null when canceled or when the descriptor cannot be made. A thumbnail failure does not
// end up in this catch block, since createObjectThumbnail() handles it and leaves the thumbnail
// null.
LoadObjectsController::DescriptorPtr LoadObjectsController::createObjectDescriptor(
    const std::filesystem::path& file)
{
    if (isCanceled())
        return nullptr;
    try {
        auto descriptor = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptor>();
        descriptor->name = Libraries::Basics::toDisplayWString(file.stem());
        descriptor->filePath = file;
        descriptor->thumbnail = createObjectThumbnail(file);
        return descriptor;
    } catch (...) {
        reportError(std::current_exception());
        return nullptr;
    }
}

BitmapPtr LoadObjectsController::createObjectThumbnail(const std::filesystem::path& file)
{
    // Asked again because a cancel may arrive after the descriptor was begun, and rendering is the
    // costly part.
    if (isCanceled())
        return nullptr;
    try {
        // The mesh is loaded and rendered only if neither a picture beside the file nor a cached
        // one exists.
        return lookUpThumbnail(
            file, Libraries::Basics::getUserDataPath("Cache/Thumbnails/Objects"), [&file] {
                auto mesh = std::make_shared<MIRAVEL::mview::TriangleMeshObject>();
                mesh->load(file);
                mesh->setName(Libraries::Basics::toDisplayWString(file.stem()));
                mesh->setDoubleSided(true);
                return Libraries::Scenes::Thumbnails::renderObjectThumbnail(mesh);
            });
    } catch (...) {
        reportError(std::current_exception());
        return nullptr;
    }
}

} // namespace Vistrel::Viewer::Control::Objects
