/*
 * Loads the object files of a request one after another and hands their descriptors to receivers
 * in timed batches. execute() frames the run with Started and Finished; in between, loadFiles()
 * passes each file's objects to addObjects(), which collects them in a pending list until the
 * batch timer is due, and execute() sends what is left over. A file that fails is reported as an
 * error and the run goes on, unless that report asks for a cancel. Objects of unusual size are put
 * to the receiver as a question, and the answer can be kept for the rest of the run.
 */
#include <ViewerLibrary/Control/Controllers/LoadObjectsController.h>

#include "MissingFile.h"

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/PathText.h>

#include <miravel/mview/MeshFiles.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <QString>

#include <boost/filesystem/operations.hpp>

#include <filesystem>

namespace Libraries::ViewerLibrary::Control::Controllers {

namespace {

using namespace Libraries::Basics::Exceptions;

// Both limits are exclusive: an edge of exactly 20 or exactly 400 counts as normal.
constexpr double smallSize = 20.0;
constexpr double largeSize = 400.0;

using detail::isMissing;

// Upper-casing makes the test ignore case, so "a.obj" and "a.Obj" both pass, while a name without
// an extension fails.
bool isObjFile(const boost::filesystem::path& path)
{
    return Libraries::Basics::toDisplayQString(path.extension()).toUpper()
        == QStringLiteral(".OBJ");
}

} // namespace

LoadObjectsController::LoadObjectsController(Data::SceneRequestPtr request,
    std::shared_ptr<LoadedSignal> loaded, std::shared_ptr<StatusSignal> status,
    std::shared_ptr<QuestionSignal> question, std::shared_ptr<ErrorSignal> error,
    SceneThumbnailing thumbnailing, SteadyClock clock)
    : m_request(std::move(request))
    , m_loaded(std::move(loaded))
    , m_status(std::move(status))
    , m_question(std::move(question))
    , m_errors(std::move(error))
    , m_thumbnailing(std::move(thumbnailing))
    , m_batchTimer(std::move(clock))
{
}

LoadObjectsController::~LoadObjectsController() = default;

void LoadObjectsController::execute()
{
    try {
        reportStatus(Data::SceneStatus::Started, {}, 0, 0);
        if (m_request->kind == Data::SceneRequest::ObjectFiles && m_request->files)
            loadFiles();
        // Null means that the timer took the list along with the last file handled, or that no
        // file was handled. An empty list is still sent after an earlier batch, so that its
        // receivers get a call with the last flag set.
        if (m_pendingObjects && (!m_pendingObjects->empty() || m_batchDelivered))
            (*m_loaded)(
                std::exchange(m_pendingObjects, nullptr), m_batchDelivered, true, m_request);
        reportStatus(Data::SceneStatus::Finished, {}, 0, 0);
    } catch (...) {
        // Sent before the exception leaves, so that a receiver waiting for the end of the run is
        // released on failure too.
        reportStatus(Data::SceneStatus::Finished, {}, 0, 0);
        throw;
    }
}

void LoadObjectsController::loadFiles()
{
    if (isCanceled())
        return;
    const auto& files = *m_request->files;
    const int count = static_cast<int>(files.size());
    for (int i = 0; i < count; ++i) {
        const boost::filesystem::path& path = *files[static_cast<std::size_t>(i)];
        reportStatus(Data::SceneStatus::Item, path, i, count);
        ObjectListPtr objects;
        // A missing file or a wrong extension is reported, not thrown, so the files after it still
        // get their turn. In both cases objects stays null.
        if (isMissing(path))
            reportError(std::make_exception_ptr(
                FilesystemException(FileNotFound, std::filesystem::path(path.native()))));
        else if (isObjFile(path))
            objects = loadObjectFile(path);
        else
            reportError(std::make_exception_ptr(
                FileFormatException(Libraries::Basics::toWString(path), {})));
        // Must be set before addObjects(), which sends it with the batch. With three files it
        // turns true at i == 2.
        m_lastFileReached = i == count - 1;
        // Called with a null list too, because a file that gave nothing must not keep a due batch
        // waiting.
        addObjects(objects);
        if (isCanceled())
            break;
    }
}

// Exceptions end here, so one bad file cannot stop the run. If a later object of a file throws,
// the ones accepted before it are dropped as well, since the list is local. Null and an empty list
// both add nothing in addObjects().
LoadObjectsController::ObjectListPtr LoadObjectsController::loadObjectFile(
    const boost::filesystem::path& path)
{
    if (isCanceled())
        return nullptr;
    try {
        auto accepted = std::make_shared<ObjectList>();
        for (const auto& object :
            MIRAVEL::mview::loadTriangleMeshObjects(std::filesystem::path(path.native()))) {
            auto descriptor
                = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptor>();
            object->setDoubleSided(true);
            descriptor->sceneObject = object;
            descriptor->name = object->getName();
            descriptor->filePath = path;
            // The edge is upper corner minus lower corner: a box from -10 to 30 on one axis gives
            // 40.
            const auto& box = object->getBoundingBox();
            for (std::size_t axis = 0; axis < 3; ++axis)
                descriptor->size[axis] = static_cast<double>(box[1][axis] - box[0][axis]);
            if (!m_request->skipThumbnails)
                descriptor->thumbnail = m_thumbnailing.objectThumbnail(object);
            if (checkObjectSize(*descriptor, path))
                accepted->push_back(std::move(descriptor));
        }
        return accepted;
    } catch (...) {
        reportError(std::current_exception());
        return nullptr;
    }
}

bool LoadObjectsController::checkObjectSize(
    const Libraries::Scenes::Descriptor::SceneObjectDescriptor& descriptor,
    const boost::filesystem::path& path)
{
    // An object is unusual only when at least two of its three edges are. 5 x 100 x 100 gives
    // small = 1 and passes without a question, 5 x 5 x 100 gives small = 2 and is asked about.
    int small = 0;
    int large = 0;
    for (const double size : descriptor.size) {
        small += size < smallSize;
        large += size > largeSize;
    }
    if (small < 2 && large < 2)
        return true;
    // One remembered answer covers both cases: a "load" given for an object that was too small
    // also lets in one that is too large.
    if (m_answerRemembered)
        return m_rememberedAnswer;
    // Three edges cannot hold two small and two large ones, so small < 2 means here that large is
    // at least 2.
    auto message = std::make_shared<Messages::LoadObjectMessage>(
        small < 2 ? Messages::LoadObjectMessage::TooLarge : Messages::LoadObjectMessage::TooSmall,
        Libraries::Basics::toWString(path));
    // The receiver answers by writing into this message, and its fields are read as soon as the
    // call returns. A slot must therefore not return before the answer is in.
    message->size = descriptor.size;
    (*m_question)(message);
    // Cancel outranks the rest: load and applyToAll are then not looked at, and nothing is
    // remembered.
    if (message->cancel) {
        cancel();
        return false;
    }
    if (message->applyToAll) {
        m_answerRemembered = true;
        m_rememberedAnswer = message->load;
    }
    return message->load;
}

void LoadObjectsController::addObjects(const ObjectListPtr& objects)
{
    // Needed for the first file and after each batch, because sending a batch leaves the pointer
    // null.
    if (!m_pendingObjects)
        m_pendingObjects = std::make_shared<ObjectList>();
    if (objects)
        m_pendingObjects->insert(m_pendingObjects->end(), objects->begin(), objects->end());
    if (m_batchTimer.isDue()) {
        // The list leaves with the emission; the next file starts a new one.
        (*m_loaded)(std::exchange(m_pendingObjects, nullptr), m_batchDelivered, m_lastFileReached,
            m_request);
        // Set only after the emission, so the first batch goes out with false and later ones with
        // true.
        m_batchDelivered = true;
        // Restarting after the slots have returned keeps their running time out of the next
        // interval.
        m_batchTimer.restart();
    }
}

// A true result from the collector turns the error into a cancel, which loadFiles() notices at its
// next check.
void LoadObjectsController::reportError(const std::exception_ptr& error)
{
    if (m_errors.report(error))
        cancel();
}

// The index counts from zero, so the last of three files is reported as 2 of 3. Started and
// Finished carry no file and pass 0 for both numbers.
void LoadObjectsController::reportStatus(
    int state, const boost::filesystem::path& path, int index, int count)
{
    auto status = std::make_shared<Data::SceneStatus>(m_request->kind, state, path);
    status->index = index;
    status->count = count;
    (*m_status)(status);
}

} // namespace Libraries::ViewerLibrary::Control::Controllers
