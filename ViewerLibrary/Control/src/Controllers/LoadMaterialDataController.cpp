/*
 * Turns the files or descriptors of one request into loaded materials and delivers them in
 * batches. Both loops lead to `loadMaterial`, which clones the descriptor, loads the renderer
 * material and sees to a thumbnail. Each handled item adds one entry to the pending list, null
 * after a failure, so receivers can match entries to request positions through the batch's first
 * index. Errors of single items go to the receivers, whose answer can cancel the job; the loops
 * check for that before each item. Whatever is pending at the end leaves before the finished
 * status.
 */
#include <ViewerLibrary/Control/Controllers/LoadMaterialDataController.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Exceptions/LumfException.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Materials/Files/LumfMaterialHandler.h>
#include <Libraries/Materials/Thumbnails/MaterialThumbnail.h>

#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/Material.h>

#include <ov/base/PathText.h>

#include <system_error>

namespace Libraries::ViewerLibrary::Control::Controllers {

namespace {

using namespace Libraries::Basics::Exceptions;
using namespace Libraries::Materials::Descriptor;
using Libraries::Materials::Files::LumfMaterialHandler;
using Libraries::Materials::Thumbnails::EThumbnailType;

std::filesystem::path toStd(const boost::filesystem::path& path)
{
    return std::filesystem::path(path.native());
}

// An error during the lookup, such as denied access, counts as a file that is not there.
bool fileExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

InternalException invalidMaterialType()
{
    return InternalException(L"Invalid material type");
}

} // namespace

RendererMaterialLoader fileMaterialLoader()
{
    return [](const std::filesystem::path& file, const std::string& materialName,
               int representationKey, Libraries::Control::Progress::ProgressHandler& progress)
               -> std::shared_ptr<MIRAVEL::mview::Material> {
        std::shared_ptr<MIRAVEL::mview::LumfMaterial> material(
            MIRAVEL::mview::LumfMaterial::create());
        material->loadFromFileItem(Libraries::Basics::toWString(file), materialName,
            representationKey, &progress, true, true);
        return material;
    };
}

LoadMaterialDataController::LoadMaterialDataController(Data::SceneRequestPtr request,
    std::shared_ptr<LoadedSignal> loaded, std::shared_ptr<StatusSignal> status,
    std::shared_ptr<ErrorSignal> error, const MaterialDataLoading& loading)
    : m_request(std::move(request))
    , m_loaded(std::move(loaded))
    , m_status(std::move(status))
    , m_errors(std::move(error))
    , m_materialLoader(loading.materialLoader)
    , m_batchTimer(loading.clock)
{
}

LoadMaterialDataController::~LoadMaterialDataController() = default;

void LoadMaterialDataController::execute()
{
    reportStatus(Data::SceneStatus::Started, {}, 0, 0);
    try {
        // Descriptors take precedence when a request holds both lists. With neither, the job only
        // reports its start and finish.
        if (m_request->descriptors)
            loadFromDescriptors();
        else if (m_request->files)
            loadFromFiles();
        // The timer is looked at only when an item is added, so the remainder has to be sent here,
        // also after a cancel.
        if (m_pendingMaterials && !m_pendingMaterials->empty())
            deliverPending();
        reportStatus(Data::SceneStatus::Finished, {}, 0, 0);
    } catch (...) {
        reportStatus(Data::SceneStatus::Finished, {}, 0, 0);
        throw;
    }
}

void LoadMaterialDataController::loadFromFiles()
{
    const auto& files = *m_request->files;
    const int count = static_cast<int>(files.size());
    for (int i = 0; i < count; ++i) {
        if (isCanceled())
            break;
        MaterialDescriptorPtr result;
        try {
            const boost::filesystem::path& path = *files[static_cast<std::size_t>(i)];
            reportStatus(Data::SceneStatus::Item, path, i, count);
            result = loadFile(path);
        } catch (...) {
            reportError(std::current_exception());
        }
        // Runs after a failure too, because the null entry holds the place: if the second of three
        // files fails, the list is (a, null, c) and c still stands at index 2.
        addMaterial(result, i);
    }
}

LoadMaterialDataController::MaterialDescriptorPtr LoadMaterialDataController::loadFile(
    const boost::filesystem::path& path)
{
    const std::filesystem::path file = toStd(path);
    MaterialDescriptorPtr descriptor;
    {
        LumfMaterialHandler handler(file, true, false);
        // A multi-layered file is asked for the material the handler names, any other file for its
        // default material.
        const bool selected = handler.isMultiLayeredFile()
            ? handler.selectMaterial(handler.getMaterialName(), false)
            : handler.selectDefaultMaterial(false);
        if (selected)
            descriptor = handler.createDescriptor();
        // Closed before `loadMaterial` opens the same file again with a handler of its own.
        handler.close();
    }
    // Comes before the descriptor check, so that a file that is gone is reported as missing and
    // not as an invalid type.
    if (!fileExists(file))
        throw FilesystemException(FileNotFound, file);
    if (!descriptor)
        throw invalidMaterialType();
    const auto* origin = dynamic_cast<const FileMaterialOrigin*>(descriptor->getOrigin().get());
    // A descriptor without a file origin ends as a null entry, with no error report.
    return origin ? loadMaterial(descriptor, *origin) : nullptr;
}

void LoadMaterialDataController::loadFromDescriptors()
{
    const auto& descriptors = *m_request->descriptors;
    const int count = static_cast<int>(descriptors.size());
    for (int i = 0; i < count; ++i) {
        if (isCanceled())
            break;
        MaterialDescriptorPtr result;
        try {
            const MaterialDescriptorPtr& descriptor = descriptors[static_cast<std::size_t>(i)];
            const auto* origin = descriptor
                ? dynamic_cast<const FileMaterialOrigin*>(descriptor->getOrigin().get())
                : nullptr;
            // A null descriptor ends here as well, since casting a null pointer gives null.
            if (!dynamic_cast<const SingleMaterialDescriptor*>(descriptor.get()) || !origin)
                throw invalidMaterialType();
            reportStatus(Data::SceneStatus::Item, origin->getPath().native(), i, count);
            if (!fileExists(origin->getPath()))
                throw FilesystemException(FileNotFound, origin->getPath());
            result = loadMaterial(descriptor, *origin);
        } catch (...) {
            reportError(std::current_exception());
        }
        addMaterial(result, i);
    }
}

// Loading errors are reported in here and turned into a null result, so the calling loops do not
// report them a second time.
LoadMaterialDataController::MaterialDescriptorPtr LoadMaterialDataController::loadMaterial(
    const MaterialDescriptorPtr& descriptor, const FileMaterialOrigin& origin)
{
    // A cancel may have arrived since the loop's own check. The item still gets its null entry
    // then.
    if (isCanceled())
        return nullptr;
    try {
        // The request goes back to the receivers with the results, so its descriptor is left alone
        // and the clone is filled. The cast also turns away descriptors that are not single
        // materials.
        const auto clone = std::dynamic_pointer_cast<SingleMaterialDescriptor>(descriptor->clone());
        if (!clone)
            throw invalidMaterialType();
        int representationKey = -1;
        {
            LumfMaterialHandler handler(origin.getPath(), origin.getMaterialName(), true, false);
            // The loader takes a key and the descriptor stores an index, so the file's own list
            // has to translate between them.
            representationKey = handler.getRepresentationListEntry(clone->getRepresentationIndex());
            handler.close();
        }
        const std::shared_ptr<MIRAVEL::mview::Material> material = m_materialLoader(
            origin.getPath(), origin.getMaterialName(), representationKey, m_progressHandler);
        if (!material)
            throw invalidMaterialType();
        clone->setMaterialData(material);
        // A name that came with the loaded material wins; the descriptor's name only fills a gap.
        if (material->getName().empty() && !descriptor->getName().empty())
            material->setName(descriptor->getName());
        const EThumbnailType defaultType(EThumbnailType::Default);
        const ThumbnailListPtr thumbnails = clone->getThumbnails(defaultType);
        // A default thumbnail the descriptor already brings is kept, which saves making a new one.
        if (!thumbnails || thumbnails->empty()) {
            const auto thumbnail = Libraries::Materials::Thumbnails::createThumbnail(material);
            if (!thumbnail)
                throw InternalException(L"The material made no preview image");
            // A list of its own: the clone shares the source's lists, which
            // must stay as they are.
            clone->setThumbnail(thumbnail, defaultType);
        }
        return clone;
    } catch (const ov::NameNotUtf8Error&) {
        // The name is at fault, not the file.
        reportError(std::current_exception());
        return nullptr;
    } catch (...) {
        // Any other failure above, even a missing preview image or an invalid type, reaches
        // receivers as `NotALumfFile` with the path; the original error is not passed on.
        reportError(std::make_exception_ptr(
            LumfException(NotALumfFile, Libraries::Basics::toWString(origin.getPath()))));
        return nullptr;
    }
}

void LoadMaterialDataController::addMaterial(const MaterialDescriptorPtr& result, int index)
{
    if (!m_pendingMaterials) {
        m_pendingMaterials = std::make_shared<std::vector<MaterialDescriptorPtr>>();
        // Only the first index is stored, the others follow from the position in the list: items
        // 3, 4 and 5 in one batch leave with first index 3.
        m_firstPendingIndex = index;
    }
    m_pendingMaterials->push_back(result);
    if (m_batchTimer.isDue()) {
        deliverPending();
        // Restarted after the emission, so the time the receivers take does not count towards the
        // next batch.
        m_batchTimer.restart();
    }
}

void LoadMaterialDataController::deliverPending()
{
    // The list leaves with the emission; the next item starts a new one.
    const MaterialDescriptorListPtr delivered = std::move(m_pendingMaterials);
    m_pendingMaterials = nullptr;
    (*m_loaded)(delivered, m_firstPendingIndex, m_request);
}

void LoadMaterialDataController::reportError(const std::exception_ptr& error)
{
    // Cancelling does not interrupt the current item: its null entry is still added, and the loop
    // stops at its next check.
    if (m_errors.report(error))
        cancel();
}

void LoadMaterialDataController::reportStatus(
    int state, const boost::filesystem::path& path, int index, int count)
{
    auto status = std::make_shared<Data::SceneStatus>(m_request->kind, state, path);
    // Indexes count from 0, so the last of three items reports index 2 with count 3.
    status->index = index;
    status->count = count;
    (*m_status)(status);
}

} // namespace Libraries::ViewerLibrary::Control::Controllers
