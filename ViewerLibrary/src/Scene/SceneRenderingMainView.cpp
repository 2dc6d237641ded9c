/*
 * Links the tool bar, the 3D view and the scene view-model of a page. File actions ask for a path,
 * remember its folder in the settings and hand the work to the view-model, whose signals come back
 * to update the scene name and the progress display. Exposure runs from the tool bar through the
 * tone mapping parameters to the view-model and is saved on the way. The tool bar must exist
 * before initialize is called, since restoring the exposure uses it.
 */
#include <ViewerLibrary/View/Rendering/SceneRenderingBaseView.h>
#include <ViewerLibrary/View/Scene/SceneRenderingMainView.h>
#include <ViewerLibrary/View/Scene/SceneRenderingToolBar.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneOrigin.h>
#include <Libraries/View/Dialogs/SaveFileDialog.h>
#include <Libraries/View/Helpers/ChosenPaths.h>
#include <Libraries/View/Helpers/ScreenHelper.h>
#include <Libraries/View/Helpers/WindowHelpers.h>

#include <miravel/mview/ToneMappingParameters.h>

#include <ov/base/PathText.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include <cmath>

namespace Libraries::ViewerLibrary::View::Scene {

namespace {

// A name that is not UTF-8 shows with U+FFFD, which no chosen path takes
// back (Libraries::View::Helpers::chosenPath).
QString nativePath(const boost::filesystem::path& path)
{
    return Libraries::Basics::toDisplayQString(path);
}

QString folderOf(const QString& file)
{
    return QDir::toNativeSeparators(QFileInfo(file).absolutePath());
}

// Also answers false for a text that cannot be turned back into a path, so callers treat it like a
// write-protected place and propose another one.
bool isWritable(const QString& path)
{
    // A text that shows a name that is not UTF-8 names no file to write.
    try {
        return Libraries::Basics::isWritablePath(Libraries::Basics::toPath(path));
    } catch (const ov::NameNotUtf8Error&) {
        return false;
    }
}

QString documentsFolder()
{
    return QDir::toNativeSeparators(QString::fromStdWString(Libraries::Basics::getDocumentsPath()));
}

// Without a folder the bare name is returned. QDir::filePath also returns an absolute name
// unchanged, so the folder applies to relative names.
QString joined(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return QDir(folder).filePath(name);
}

// Null when the scene has no origin or one that is not a file. The pointer is borrowed, so the
// caller must keep sceneData alive while using it.
const Libraries::Scenes::Descriptor::FileSceneOrigin* fileOriginOf(
    const Libraries::Scenes::Descriptor::SceneDataDescriptor& sceneData)
{
    return dynamic_cast<const Libraries::Scenes::Descriptor::FileSceneOrigin*>(
        sceneData.getOrigin().get());
}

} // namespace

SceneRenderingMainView::SceneRenderingMainView(
    ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel)
    : m_viewModel(viewModel)
{
    // Registered by name so that queued connections can carry these pointer types as signal
    // arguments.
    qRegisterMetaType<SceneStatusPtr>("SceneStatusPtr");
    qRegisterMetaType<PreparationStatusPtr>("PreparationStatusPtr");
    using ViewModel::Rendering::SceneRenderingBaseViewModel;
    connect(viewModel, &SceneRenderingBaseViewModel::sceneLoaded, this,
        &SceneRenderingMainView::onSceneUpdated);
    // Saving can give the scene a new file and name, so it refreshes the title just as loading and
    // clearing do.
    connect(viewModel, &SceneRenderingBaseViewModel::sceneSaved, this,
        &SceneRenderingMainView::onSceneUpdated);
    connect(viewModel, &SceneRenderingBaseViewModel::sceneCleared, this,
        &SceneRenderingMainView::onSceneUpdated);
    // Through the virtual table: a derived page's version runs.
    connect(viewModel, &SceneRenderingBaseViewModel::loadStatusChanged, this,
        &SceneRenderingMainView::onLoadStatusChanged);
    connect(viewModel, &SceneRenderingBaseViewModel::saveStatusChanged, this,
        &SceneRenderingMainView::onSaveStatusChanged);
}

SceneRenderingMainView::~SceneRenderingMainView() = default;

// Prefixes the name with the configured group, so pages with different groups keep separate
// values: group "G" and name "Exposure" give "G/Exposure".
QString SceneRenderingMainView::settingsKey(const char* name) const
{
    return m_viewModel->getConfiguration().settingsGroup + QLatin1Char('/') + QLatin1String(name);
}

// The stored exposure is restored before onExposureChanged runs, because that call also saves the
// value. Without a main window, or before it has a native window, no screen is tracked and
// m_screen stays as it was.
void SceneRenderingMainView::initialize()
{
    restoreExposure();
    if (QMainWindow* mainWindow = Libraries::View::Helpers::getMainWindow()) {
        if (QWindow* window = mainWindow->windowHandle()) {
            m_screen = window->screen();
            connect(
                window, &QWindow::screenChanged, this, &SceneRenderingMainView::onScreenChanged);
        }
    }
    onExposureChanged();
}

void SceneRenderingMainView::releaseGLResources()
{
    if (m_sceneView)
        m_sceneView->releaseGLResources();
}

// Falls back to 0.8 when nothing is stored. The flag is set last: until then saveExposure writes
// nothing, so a tool bar default cannot replace the user's stored value.
void SceneRenderingMainView::restoreExposure()
{
    const double exposure = QSettings().value(settingsKey("Exposure"), 0.8).toDouble();
    m_toolBar->setExposure(exposure);
    m_exposureRestored = true;
}

void SceneRenderingMainView::saveExposure()
{
    if (m_exposureRestored)
        QSettings().setValue(settingsKey("Exposure"), m_toolBar->getExposure());
}

// An empty name stands for no scene, which is what onSceneUpdated passes when there is no scene
// data. A scene whose display name is empty gets the same text.
void SceneRenderingMainView::setSceneName(const QString& name)
{
    m_toolBar->setSceneName(name.isEmpty() ? tr("No scene") : name);
}

void SceneRenderingMainView::onSceneUpdated()
{
    const auto sceneData = m_viewModel->getSceneData();
    setSceneName(sceneData ? QString::fromStdWString(sceneData->getDisplayName()) : QString());
}

void SceneRenderingMainView::onLoadStatusChanged(SceneStatusPtr loadStatus)
{
    // Lets through kinds 0 and 2 to 6. Kinds 1 and 7 belong to onSaveStatusChanged, which shares
    // the same progress entry, so one status is not shown by both.
    if (!loadStatus || loadStatus->kind < 0 || loadStatus->kind == 1 || loadStatus->kind > 6)
        return;
    switch (loadStatus->state) {
    case 0:
        m_toolBar->startProgress(kLoadSaveProgress, kProgressDelayMilliseconds);
        m_toolBar->setProgressText(kLoadSaveProgress,
            loadStatus->kind == 3 ? tr("Loading environment objects...")
                                  : tr("Loading %1").arg(nativePath(loadStatus->path)));
        break;
    case 1:
        // The index counts from 0 and is shown from 1: index 2 of 5 reads "3 of 5". The minimum
        // keeps an index equal to the count from reading "6 of 5".
        m_toolBar->setProgressText(kLoadSaveProgress,
            tr("Loading %1 (%2 of %3)")
                .arg(nativePath(loadStatus->path))
                .arg(std::min(loadStatus->count, loadStatus->index + 1))
                .arg(loadStatus->count));
        break;
    case 2:
        m_toolBar->stopProgress(kLoadSaveProgress);
        break;
    default:
        break;
    }
}

void SceneRenderingMainView::onSaveStatusChanged(SceneStatusPtr saveStatus)
{
    // The counterpart of the load filter: just kinds 1 and 7 pass. State 0 starts the entry and
    // state 2 ends it; other states change nothing.
    if (!saveStatus || (saveStatus->kind != 1 && saveStatus->kind != 7))
        return;
    if (saveStatus->state == 0) {
        m_toolBar->startProgress(kLoadSaveProgress, kProgressDelayMilliseconds);
        m_toolBar->setProgressText(
            kLoadSaveProgress, tr("Saving %1").arg(nativePath(saveStatus->path)));
    } else if (saveStatus->state == 2) {
        m_toolBar->stopProgress(kLoadSaveProgress);
    }
}

// Anything but state 0, a null status included, ends the display. Preparation has its own progress
// entry, so ending it does not stop a load or save that is still shown.
void SceneRenderingMainView::onPreparationStatusChanged(PreparationStatusPtr preparationStatus)
{
    if (preparationStatus && preparationStatus->state == 0) {
        m_toolBar->startProgress(kPreparationProgress, kProgressDelayMilliseconds);
        m_toolBar->setProgressText(kPreparationProgress, tr("Preparing..."));
    } else {
        m_toolBar->stopProgress(kPreparationProgress);
    }
}

void SceneRenderingMainView::onExposureChanged()
{
    const float x = static_cast<float>(m_toolBar->getExposure());
    const auto helper = Libraries::View::Helpers::ScreenHelper::forScreen(m_screen.data());
    // Without a helper for the screen the default parameters are used. In both cases the scale is
    // replaced below by the one from the tool bar.
    MIRAVEL::mview::ToneMappingParameters parameters
        = helper ? helper->getToneMappingParameters() : MIRAVEL::mview::ToneMappingParameters();
    // An exponential curve, so equal steps of the slider multiply the brightness by equal factors:
    // 0.5 gives 1, the default 0.8 gives exp(0.6), about 1.82, and 1 gives about 2.72.
    parameters.scale = std::exp(2.0f * x - 1.0f);
    m_viewModel->setToneMappingParameters(parameters);
    saveExposure();
}

// Tone mapping parameters depend on the screen, so a move to another one computes them again with
// the same exposure.
void SceneRenderingMainView::onScreenChanged(QScreen* screen)
{
    m_screen = screen;
    onExposureChanged();
}

void SceneRenderingMainView::onNewActionTriggered()
{
    m_viewModel->newScene(
        Libraries::Basics::getDataPath(m_viewModel->getConfiguration().defaultScenePath).native(),
        tr("New Scene").toStdWString());
}

void SceneRenderingMainView::onOpenActionTriggered()
{
    const QString folder = QSettings().value(settingsKey("SceneDirectory")).toString();
    const QString extension
        = QString::fromStdWString(m_viewModel->getConfiguration().sceneFileExtension);
    const QString file = QFileDialog::getOpenFileName(
        this, tr("Open Scene"), folder, tr("Scene Files (*%1);;All Files (*.*)").arg(extension));
    // An empty result means the dialog was cancelled.
    if (!file.isEmpty())
        openSceneFile(file);
}

void SceneRenderingMainView::openSceneFile(const QString& path)
{
    // A path that chosenPath does not accept ends the action here, before its folder is
    // remembered. The folder is stored ahead of the load, so it is kept even if the scene then
    // fails to open.
    const auto file = Libraries::View::Helpers::chosenPath(this, path);
    if (!file)
        return;
    QSettings().setValue(settingsKey("SceneDirectory"), folderOf(path));
    m_viewModel->openScene(Libraries::Basics::toBoostPath(*file));
}

void SceneRenderingMainView::onSaveActionTriggered()
{
    const auto sceneData = m_viewModel->getSceneData();
    if (!sceneData)
        return;
    // Saves in place just when the scene came from a file that can still be written. A scene
    // without a file, or with a write-protected one, goes to Save As instead.
    const auto* origin = fileOriginOf(*sceneData);
    if (origin && !origin->getPath().empty()
        && Libraries::Basics::isWritablePath(Libraries::Basics::toPath(origin->getPath()))) {
        m_viewModel->saveScene(origin->getPath());
        return;
    }
    onSaveAsActionTriggered();
}

// Starts from the scene's own file, or from the last folder and the display name. A place that
// cannot be written is replaced, first by the last folder for an existing file, then by the
// documents folder, with the file name kept.
QString SceneRenderingMainView::proposedSaveAsPath() const
{
    const auto sceneData = m_viewModel->getSceneData();
    if (!sceneData)
        return {};
    const QString folder = QSettings().value(settingsKey("SceneDirectory")).toString();
    const QString extension
        = QString::fromStdWString(m_viewModel->getConfiguration().sceneFileExtension);
    QString proposal;
    const auto* origin = fileOriginOf(*sceneData);
    if (origin && !origin->getPath().empty()) {
        const QString originPath = nativePath(origin->getPath());
        proposal = !isWritable(originPath) && !folder.isEmpty()
            ? joined(folder, QFileInfo(originPath).fileName())
            : originPath;
    } else {
        proposal = folder;
        const QString name = QString::fromStdWString(sceneData->getDisplayName());
        if (!name.isEmpty())
            proposal = joined(folder, name + extension);
    }
    if (!isWritable(proposal))
        proposal = joined(documentsFolder(), QFileInfo(proposal).fileName());
    const QFileInfo info(proposal);
    // Cuts the suffix and its dot, then adds the configured extension, which brings its own dot.
    // With ".scn", "Car.old" becomes "Car.scn", and "Car.scn" comes out unchanged.
    const QString base = info.suffix().isEmpty()
        ? proposal
        : proposal.left(proposal.size() - info.suffix().size() - 1);
    return QDir::toNativeSeparators(base + extension);
}

void SceneRenderingMainView::onSaveAsActionTriggered()
{
    if (!m_viewModel->getSceneData())
        return;
    const QString extension
        = QString::fromStdWString(m_viewModel->getConfiguration().sceneFileExtension);
    const QString file = Libraries::View::Dialogs::SaveFileDialog::getSaveFileName(window(),
        tr("Save Scene As"), proposedSaveAsPath(), tr("Scene Files (*%1)").arg(extension));
    if (!file.isEmpty())
        saveSceneAs(file);
}

void SceneRenderingMainView::saveSceneAs(const QString& path)
{
    const auto file = Libraries::View::Helpers::chosenPath(this, path);
    if (!file)
        return;
    QSettings().setValue(settingsKey("SceneDirectory"), folderOf(path));
    m_viewModel->saveScene(Libraries::Basics::toBoostPath(*file));
}

void SceneRenderingMainView::onCloseActionTriggered()
{
    m_viewModel->closeScene();
}

void SceneRenderingMainView::onScreenshotActionTriggered()
{
    const QString folder
        = QSettings().value(settingsKey("ScreenshotDirectory"), documentsFolder()).toString();
    const QString file = Libraries::View::Dialogs::SaveFileDialog::getSaveFileName(window(),
        tr("Save Screenshot"), joined(folder, tr("Screenshot.hdr")),
        tr("High Dynamic Range Images (*.hdr);;OpenEXR Images (*.exr);;PNG Images "
           "(*.png);;JPEG Images (*.jpg);;Bitmap Images (*.bmp)"));
    if (!file.isEmpty())
        saveScreenshotTo(file);
}

void SceneRenderingMainView::saveScreenshotTo(const QString& path)
{
    const auto file = Libraries::View::Helpers::chosenPath(this, path);
    if (!file)
        return;
    QSettings().setValue(settingsKey("ScreenshotDirectory"), folderOf(path));
    // The format follows from the suffix in the path, not from the filter picked in the dialog.
    // The comparison ignores case, so ".PNG" passes, while a name without a suffix is rejected
    // with the message below.
    const QString suffix = QFileInfo(path).suffix();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const auto is = [&extension](const char* known) {
        return extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
    };
    if (!is(".hdr") && !is(".exr") && !is(".png") && !is(".jpg") && !is(".bmp")) {
        QMessageBox::critical(this, tr("Error"),
            tr("The file extension \"%1\" is not supported.").arg(extension), QMessageBox::Ok);
        return;
    }
    std::shared_ptr<const ov::ImageBase> picture;
    // The two high dynamic range formats get the float framebuffer, since 8-bit values would lose
    // what lies beyond the display range.
    if (is(".hdr") || is(".exr"))
        picture = m_sceneView->readFramebufferFloat();
    else
        picture = m_sceneView->grabFramebuffer8Bit();
    m_viewModel->saveScreenshot(picture, Libraries::Basics::toBoostPath(*file));
}

void SceneRenderingMainView::onFullScreenModeTriggered(bool fullScreenMode)
{
    if (!m_sceneView)
        return;
    if (fullScreenMode) {
        // Qt::Window turns the embedded view into a top-level window, and changing the flags hides
        // it until it is shown again.
        m_sceneView->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
        // Called for its side effect: it creates the native window, without which windowHandle()
        // could be null and the screen could not be chosen before the view is shown.
        m_sceneView->winId();
        QMainWindow* mainWindow = Libraries::View::Helpers::getMainWindow();
        QScreen* screen = mainWindow ? Libraries::View::Helpers::getScreen(mainWindow)
                                     : QGuiApplication::primaryScreen();
        if (QWindow* window = m_sceneView->windowHandle(); window && screen)
            window->setScreen(screen);
        m_sceneView->showFullScreen();
        m_sceneView->resize(m_sceneView->size() + QSize(0, 1));
    } else {
        // Makes the view an embedded widget again. The flag change hides it, so showNormal is
        // needed both to leave full screen and to bring it back.
        m_sceneView->setWindowFlags(Qt::Widget);
        m_sceneView->showNormal();
    }
}

} // namespace Libraries::ViewerLibrary::View::Scene
