/*
 * Adapts the shared scene editing base to the viewer: it hands over a fixed configuration and a
 * request object, and opens the default scene in initialize(). A file asked for before there is a
 * scene waits in m_pendingFilePath until sceneLoaded arrives. Files and materials are wrapped in
 * the shared lists that the base works on. Loaded objects come back through onObjectsLoadedUI(),
 * which lends a material to those without one before they enter the object list.
 */
#include <Viewer/ViewModel/Rendering/RenderingViewModel.h>

#include "RenderingSceneRequests.h"

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>

#include <miravel/mview/SceneObject.h>

#include <QSettings>

namespace Vistrel::Viewer::ViewModel::Rendering {

using Libraries::ViewerLibrary::Control::Data::SceneConfiguration;

namespace {

constexpr const wchar_t* kDefaultScenePath = L"Data/Scenes/Default Scene.mvs";

} // namespace

// Evaluated as an argument of the base constructor, when no member of the object exists yet, so it
// must not read any instance state.
SceneConfiguration RenderingViewModel::sceneConfiguration()
{
    SceneConfiguration configuration;
    configuration.defaultEnvironmentPath = L"Data/Scenes/Default Environment.exr";
    configuration.loaderFlags = { 1, 0, 0 };
    configuration.settingsGroup = QStringLiteral("Rendering");
    configuration.sceneFileExtension = L".mvs";
    configuration.defaultScenePath = kDefaultScenePath;
    return configuration;
}

RenderingViewModel::RenderingViewModel(
    Libraries::ViewerLibrary::Control::ScenesControl* scenesControl)
    : RenderingViewModel(scenesControl, std::make_unique<RenderingSceneRequests>(scenesControl))
{
}

// The requests are made before the base, which keeps a pointer to them,
// and go after it.
RenderingViewModel::RenderingViewModel(
    Libraries::ViewerLibrary::Control::ScenesControl* scenesControl,
    std::unique_ptr<RenderingSceneRequests> requests)
    : SceneRenderingEditViewModel(scenesControl, requests.get(), sceneConfiguration())
    , m_requests(std::move(requests))
{
    // The 20 counts only while the setting is absent; a stored text that is no number becomes 0
    // through toInt().
    setMaxNumberOfMaterialsInMemory(
        QSettings().value(QStringLiteral("Rendering/MaxNumberOfMaterialsInMemory"), 20).toInt());
    // Written at every start, whatever an earlier run stored.
    setEnvironmentBrightnessNormalization(true);
    setEnvironmentChromaticAdaptation(false);
    // Later scenes may emit this signal too; openPendingFile() returns at once when no file is
    // waiting.
    connect(this, &RenderingViewModel::sceneLoaded, this, &RenderingViewModel::openPendingFile);
}

RenderingViewModel::~RenderingViewModel() = default;

void RenderingViewModel::initialize()
{
    openScene(boost::filesystem::path(Libraries::Basics::getDataPath(kDefaultScenePath).native()));
}

void RenderingViewModel::openFile(const boost::filesystem::path& path)
{
    if (path.empty())
        return;
    // Only one path can wait: asking for a.mvs and then b.mvs before the scene exists opens b.mvs
    // alone.
    if (!hasScene()) {
        m_pendingFilePath = path;
        return;
    }
    auto files = std::make_shared<std::vector<std::shared_ptr<boost::filesystem::path>>>();
    files->push_back(std::make_shared<boost::filesystem::path>(path));
    loadFiles(files, std::nullopt, nullptr, true);
}

// Viewing takes the same route as a drop, with a list of one descriptor.
void RenderingViewModel::viewMaterial(const MaterialDescriptorPtr& descriptor)
{
    onMaterialDropped(std::make_shared<std::vector<MaterialDescriptorPtr>>(1, descriptor),
        std::nullopt, nullptr, true);
}

void RenderingViewModel::loadObjectFiles(
    const std::vector<std::filesystem::path>& files, int row, bool skipThumbnails)
{
    auto paths = std::make_shared<std::vector<std::shared_ptr<boost::filesystem::path>>>();
    for (const auto& file : files)
        paths->push_back(std::make_shared<boost::filesystem::path>(file.native()));
    // The shared list of boost paths selects the other overload, so this is not a recursion.
    loadObjectFiles(paths, row, skipThumbnails);
}

RenderingViewModel::MaterialDescriptorListPtr RenderingViewModel::getMaterialsOfSelectedObjects()
{
    const auto& selected = getObjectList().getSelectedEntries();
    // An empty selection gives an empty list, not null.
    if (selected.empty())
        return std::make_shared<std::vector<MaterialDescriptorPtr>>();
    return getMaterialsOfObjects(selected);
}

void RenderingViewModel::onObjectsLoadedUI(
    Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr loadedObjects, bool continued,
    bool completed, Libraries::ViewerLibrary::Control::Data::SceneRequestPtr /*loadRequest*/)
{
    // Without a scene, with a locked one or with a null list the batch is dropped whole, and
    // objectsAdded is not emitted even if it was the completing one.
    if (!hasScene() || isSceneLocked() || !loadedObjects)
        return;
    auto& objectList = getObjectList();
    // One entry per wearing object: a material worn twice comes round
    // twice as often.
    std::vector<std::shared_ptr<MIRAVEL::mview::Material>> reused;
    // Collected before the reset() further down, so that a list about to be replaced still
    // supplies its materials.
    for (const auto& entry : objectList.getEntries()) {
        const auto& descriptor = entry->getDescriptor();
        if (descriptor && descriptor->sceneObject && descriptor->sceneObject->material)
            reused.push_back(descriptor->sceneObject->material);
    }
    // Besides giving a fallback, this keeps reused.size() above zero for the modulo below.
    if (reused.empty())
        reused.push_back(getDefaultMaterial());
    std::size_t next = 0;
    for (const auto& descriptor : *loadedObjects) {
        if (!descriptor || !descriptor->sceneObject || descriptor->sceneObject->material)
            continue;
        // The index advances only for objects that lack a material. With A, A, B in use, five bare
        // objects get A, A, B, A, A.
        descriptor->sceneObject->material = reused[next++ % reused.size()];
        descriptor->sceneObject->notifyMaterialChanged();
    }
    // A load can arrive in several batches. Only one that continues no earlier batch resets the
    // list; the follow-up work and the signal wait for the batch marked completed.
    if (!continued)
        objectList.reset();
    objectList.insertObjects(loadedObjects, 0);
    if (completed) {
        updateSceneObjects();
        Q_EMIT objectsAdded();
    }
}

void RenderingViewModel::openPendingFile()
{
    if (m_pendingFilePath.empty() || !hasScene())
        return;
    // The member is passed by reference, so it may be cleared only after openFile() has copied it.
    // The hasScene() test above keeps openFile() from storing the path again.
    openFile(m_pendingFilePath);
    m_pendingFilePath.clear();
}

} // namespace Vistrel::Viewer::ViewModel::Rendering
