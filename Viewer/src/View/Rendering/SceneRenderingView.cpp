/*
 * Extends an editable scene view with a navigation bar and with drops of one scene object, one
 * environment or one file. A drag passes dragEnterEvent() and dragMoveEvent(), which ask
 * isDroppableHere(), and ends in dropEvent(), which queues onObjectDropped(),
 * onEnvironmentDropped() or onFileDropped(); these hand the work to the view model. Such drops
 * need a scene that is present and not locked. The point light state flows from the view model to
 * the bar.
 */
#include <Viewer/View/Rendering/SceneRenderingView.h>

#include <Viewer/View/Environments/EnvironmentListMimeData.h>
#include <Viewer/View/Rendering/NavigationBar.h>
#include <Viewer/ViewModel/Rendering/RenderingViewModel.h>

#include <Libraries/Basics/PathText.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListMimeData.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Libraries/View/Helpers/LocalFileUrls.h>

#include <miravel/mview/Matrix3.h>

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace Vistrel::Viewer::View::Rendering {

namespace {

using Libraries::Scenes::ObjectListViews::SceneObjectListMimeData;
using Vistrel::Viewer::View::Environments::EnvironmentListMimeData;

/// From the last dot of the file name on, lower-cased; empty without a dot.
QString lowerCaseExtension(const QString& path)
{
    // Folders are cut off first, so that a dot in a folder name is not taken for an extension:
    // "/a.b/Cube.OBJ" gives ".obj", "/a.b/cube" gives an empty string. Without a slash
    // lastIndexOf() returns -1 and the whole text is kept.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

bool isEnvironmentMapExtension(const QString& extension)
{
    // Expects the form that lowerCaseExtension() returns: lower case, with the dot.
    return extension == QLatin1String(".exr") || extension == QLatin1String(".hdr");
}

bool isDroppableFileExtension(const QString& extension)
{
    return extension == QLatin1String(".obj") || isEnvironmentMapExtension(extension);
}

} // namespace

SceneRenderingView::SceneRenderingView(
    ViewModel::Rendering::RenderingViewModel* viewModel, QWidget* parent)
    : SceneRenderingEditView(viewModel, parent)
    , m_renderingViewModel(viewModel)
    , m_navigationBar(std::make_shared<NavigationBar>(this, this))
{
    setNavigationBar(m_navigationBar);
    setTargetMode(Libraries::ViewerLibrary::View::Basics::TargetModeType::Camera);
    setNavigationMode(Libraries::ViewerLibrary::View::Basics::NavigationModeType::Roll);
    connect(m_navigationBar.get(), &NavigationBar::fullScreenModeChanged, this,
        &SceneRenderingView::fullScreenModeTriggered);
    // The signal connected below reports later changes, so the present state is copied once here.
    m_navigationBar->setPointLightModeEnabled(m_renderingViewModel->getPointLightMode());
    // The drop slots by name take these from a queued call.
    qRegisterMetaType<Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr>(
        "Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr");
    Vistrel::Viewer::Control::Environments::registerEnvironmentMetaTypes();
    qRegisterMetaType<boost::filesystem::path>("boost::filesystem::path");
    connect(m_renderingViewModel, &ViewModel::Rendering::RenderingViewModel::pointLightModeChanged,
        this, &SceneRenderingView::onPointLightModeChanged);
}

SceneRenderingView::~SceneRenderingView() = default;

bool SceneRenderingView::isSceneOpen() const
{
    return m_renderingViewModel->getSceneWithoutContext() && !m_renderingViewModel->isSceneLocked();
}

bool SceneRenderingView::isDroppableHere(const QMimeData* mimeData) const
{
    if (!mimeData || !isSceneOpen())
        return false;
    // The application's own drag types are asked first and decide alone: a list drag with two
    // entries is refused without a look at its URLs.
    if (const auto* objects = dynamic_cast<const SceneObjectListMimeData*>(mimeData))
        return objects->getEntries().size() == 1;
    if (const auto* environments = dynamic_cast<const EnvironmentListMimeData*>(mimeData))
        return environments->getEntries().size() == 1;
    const QList<QUrl> urls = mimeData->urls();
    // toLocalFile() is empty for a URL that is not a local file; such a drag has no extension and
    // is refused.
    return urls.size() == 1
        && isDroppableFileExtension(lowerCaseExtension(urls.front().toLocalFile()));
}

void SceneRenderingView::dragEnterEvent(QDragEnterEvent* event)
{
    if (isDroppableHere(event->mimeData())) {
        m_renderingViewModel->clearSelection();
        // Set to copy, so that a source which proposes a move does not treat the dragged item as
        // moved away.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    SceneRenderingEditView::dragEnterEvent(event);
}

void SceneRenderingView::dragMoveEvent(QDragMoveEvent* event)
{
    // The edit view accepts every drag at its entry so that this view may
    // take its own; the moves decide what the drag may drop.
    if (isMaterialDrag()) {
        SceneRenderingEditView::dragMoveEvent(event);
    } else if (isDroppableHere(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SceneRenderingView::dropEvent(QDropEvent* event)
{
    const QMimeData* mimeData = event->mimeData();
    if (isSceneOpen() && mimeData) {
        const auto accept = [event] {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        };
        if (const auto* objects = dynamic_cast<const SceneObjectListMimeData*>(mimeData)) {
            if (objects->getEntries().size() == 1) {
                // Queued, so that the drop event returns before the load starts. The mime data
                // belongs to the drag and may be gone by then, which is why the lambda holds the
                // descriptor itself.
                QMetaObject::invokeMethod(
                    this,
                    [this, object = objects->getEntries().front()->getDescriptor()] {
                        onObjectDropped(object);
                    },
                    Qt::QueuedConnection);
                accept();
            }
        } else if (const auto* environments
            = dynamic_cast<const EnvironmentListMimeData*>(mimeData)) {
            if (environments->getEntries().size() == 1) {
                QMetaObject::invokeMethod(
                    this,
                    [this, environment = environments->getEntries().front()->getDescriptor()] {
                        onEnvironmentDropped(environment);
                    },
                    Qt::QueuedConnection);
                accept();
            }
        } else if (mimeData->urls().size() == 1) {
            // The extension is not tested here; onFileDropped() sorts that out.
            QMetaObject::invokeMethod(
                this,
                [this,
                    path = boost::filesystem::path(
                        Libraries::View::Helpers::localFilePath(mimeData->urls().front())
                            .native())] { onFileDropped(path); },
                Qt::QueuedConnection);
            accept();
        }
    }
    // Runs for drops taken above as well as for the others; material drags, which dragMoveEvent()
    // leaves to the base, are not looked at here.
    SceneRenderingEditView::dropEvent(event);
}

void SceneRenderingView::loadObjectFile(const boost::filesystem::path& path)
{
    // The view model takes a shared list of files, so the single path is wrapped in one.
    auto files = std::make_shared<std::vector<std::shared_ptr<boost::filesystem::path>>>();
    files->push_back(std::make_shared<boost::filesystem::path>(path));
    m_renderingViewModel->loadObjectFiles(files, 0, true);
}

void SceneRenderingView::onObjectDropped(
    Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr object)
{
    // Nothing but the file path is used: the file is loaded again, and changes made to the dragged
    // object are not carried over.
    if (object)
        loadObjectFile(object->filePath);
}

void SceneRenderingView::onEnvironmentDropped(
    Vistrel::Viewer::Control::Environments::EnvironmentDescriptorPtr environment)
{
    if (!environment)
        return;
    // For a point light entry the mode is switched and the path is not read.
    if (environment->isPointLight)
        m_renderingViewModel->setPointLightMode(true);
    else
        m_renderingViewModel->loadEnvironmentMap(
            boost::filesystem::path(environment->path.native()));
}

void SceneRenderingView::onFileDropped(boost::filesystem::path path)
{
    // dropEvent() queues a single URL whatever its type, so this is where other extensions end,
    // without a message.
    const QString extension = lowerCaseExtension(Libraries::Basics::toDisplayQString(path));
    if (extension == QLatin1String(".obj"))
        loadObjectFile(path);
    else if (isEnvironmentMapExtension(extension))
        m_renderingViewModel->loadEnvironmentMap(path);
}

void SceneRenderingView::onPointLightModeChanged()
{
    // Read back from the view model, so the bar also follows changes that did not start at the
    // bar.
    m_navigationBar->setPointLightModeEnabled(m_renderingViewModel->getPointLightMode());
}

void SceneRenderingView::onPreparationCompleted(
    Libraries::ViewerLibrary::View::Rendering::PreparationType preparationType, bool success,
    std::wstring errorMessage, bool warning)
{
    using Libraries::ViewerLibrary::View::Rendering::PreparationType;
    // Added objects are handled like a newly loaded scene, which ends in the
    // home position of the objects and the camera.
    const PreparationType passedType = preparationType == PreparationType::ObjectsAdded
        ? PreparationType::SceneLoaded
        : preparationType;
    // The other arguments pass unchanged, so a failed addition of objects reaches the base as a
    // failed scene load.
    SceneRenderingEditView::onPreparationCompleted(
        passedType, success, std::move(errorMessage), warning);
}

void SceneRenderingView::restoreInitialState()
{
    // Without a scene, or with a locked one, the objects are left alone, but the base part below
    // still runs.
    if (m_renderingViewModel->getSceneWithoutContext() && !m_renderingViewModel->isSceneLocked()) {
        // A copy: each transform announces an update, which may touch the list.
        const auto entries = m_renderingViewModel->getObjectList().getEntries();
        for (const auto& entry : entries) {
            if (const auto& object = entry->getDescriptor()->sceneObject)
                m_renderingViewModel->setObjectTransform(
                    object.get(), { 0.0f, 0.0f, 0.0f }, MIRAVEL::mview::identityMatrix3f());
        }
    }
    // Comes last, so that the base starts with the objects already back at zero offset and
    // identity rotation.
    SceneRenderingEditView::restoreInitialState();
}

} // namespace Vistrel::Viewer::View::Rendering
