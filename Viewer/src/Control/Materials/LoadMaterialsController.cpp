/*
 * Lists materials as descriptors, starting from either a folder or a single .lumf file. listPath()
 * picks the route: a folder is scanned through the base class, which hands matching files to
 * listFile() and the rest to listOtherEntry(), while a regular file is loaded at once. Both routes
 * meet in loadMaterialFile(), which opens the file and decides what kind of entry it becomes.
 * Descriptors are made through addMade(), so that one failure does not end the listing.
 */
#include <Viewer/Control/Materials/LoadMaterialsController.h>

#include "../ListingController.tpp"

#include <Libraries/Materials/Files/LumfMaterialHandler.h>

#include <miravel/utils/Paths.h>

namespace Vistrel::Viewer::Control {
// The member definitions come from the .tpp included above; this explicit instantiation emits them
// here for the material descriptor type.
template class ListingController<Libraries::Materials::Descriptor::MaterialDescriptor>;
}

namespace Vistrel::Viewer::Control::Materials {

using Libraries::Materials::Descriptor::UnsupportedMaterialDescriptor;

LoadMaterialsController::LoadMaterialsController(std::filesystem::path path,
    std::shared_ptr<Signals> signalsOfControl, std::shared_ptr<BatchClock> clock)
    : ListingController(
        std::move(path), std::move(signalsOfControl), std::move(clock), L".*\\.lumf$")
{
}

LoadMaterialsController::~LoadMaterialsController() = default;

void LoadMaterialsController::listPath(const std::filesystem::file_status& status)
{
    // A path that is neither a folder nor a regular file, such as a missing one, lists nothing and
    // reports nothing.
    if (std::filesystem::is_directory(status))
        scanFolder(path());
    else if (std::filesystem::is_regular_file(status))
        loadMaterialFile(path(), true);
}

void LoadMaterialsController::listFile(const std::filesystem::path& file)
{
    loadMaterialFile(file, false);
}

void LoadMaterialsController::listOtherEntry(
    const std::filesystem::path& entry, const std::filesystem::file_status& status)
{
    // Both tests say yes for a folder that cannot be inspected, which is
    // thereby skipped.
    if (std::filesystem::is_directory(status) && !MIRAVEL::utils::isSystemFile(entry)
        && !MIRAVEL::utils::isHiddenFile(entry))
        addFolder(entry);
}

// With expandCatalog a file of three materials gives three entries; without it, as in a folder
// scan, the same file gives one entry, either multi-layered or a catalog.
void LoadMaterialsController::loadMaterialFile(
    const std::filesystem::path& file, bool expandCatalog)
{
    reportStatus(file);
    try {
        Handler handler(file, true, true);
        if (handler.isFormatNoLongerSupported()) {
            addUnsupportedMaterial(file);
            return;
        }
        if (handler.getNumMaterials() > 1) {
            if (expandCatalog) {
                for (const std::string& name : handler.getMaterialNames()) {
                    if (isCanceled())
                        break;
                    // A material that cannot be selected is left out and the loop goes on with the
                    // next name.
                    if (handler.selectMaterial(name, false))
                        addSelectedMaterial(handler);
                }
            } else if (handler.isMultiLayeredFile()) {
                if (handler.selectMaterial(handler.getMaterialName(), false))
                    addMultiLayeredMaterial(handler);
            } else {
                addCatalog(handler);
            }
        } else if (handler.selectDefaultMaterial(false)) {
            // Files with one material, or none, come here; if no default can be selected, nothing
            // is listed.
            addSelectedMaterial(handler);
        }
    } catch (...) {
        // What cannot be opened or read is listed, as unsupported.
        addUnsupportedMaterial(file);
    }
}

// make() runs inside the try block, so a failed descriptor is reported here. Otherwise the
// exception would reach loadMaterialFile(), end its loop over the names and list the whole file as
// unsupported.
template <class Make> void LoadMaterialsController::addMade(Make&& make)
{
    try {
        addDescriptor(make());
    } catch (...) {
        reportError(std::current_exception());
    }
}

void LoadMaterialsController::addSelectedMaterial(Handler& handler)
{
    addMade([&] { return handler.createDescriptor(); });
}

void LoadMaterialsController::addMultiLayeredMaterial(Handler& handler)
{
    addMade([&] { return handler.createMultiLayeredDescriptor(); });
}

void LoadMaterialsController::addCatalog(Handler& handler)
{
    addMade([&] { return handler.createCatalogDescriptor(); });
}

void LoadMaterialsController::addUnsupportedMaterial(const std::filesystem::path& file)
{
    addDescriptor(std::make_shared<UnsupportedMaterialDescriptor>(file));
}

void LoadMaterialsController::addFolder(const std::filesystem::path& folder)
{
    addMade([&] { return Libraries::Materials::Files::createFolderDescriptor(folder); });
}

} // namespace Vistrel::Viewer::Control::Materials
