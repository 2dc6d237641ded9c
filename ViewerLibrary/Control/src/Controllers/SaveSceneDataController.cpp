/*
 * Writes a scene descriptor to a file and tells receivers how it went. On success the data monitor
 * is notified first, then the saved signal carries the descriptor with true, and Finished closes
 * the run. On failure the signal carries null with false, Finished still follows, and the
 * exception is passed on.
 */
#include <ViewerLibrary/Control/Controllers/SaveSceneDataController.h>

#include <Libraries/Monitoring/DataMonitor.h>
#include <Libraries/Scenes/Files/SceneFiles.h>

#include <filesystem>

namespace Libraries::ViewerLibrary::Control::Controllers {

namespace {

// Differs from the kind used for screenshots, which report on the same status signal.
constexpr int saveSceneKind = 1;

} // namespace

SaveSceneDataController::SaveSceneDataController(
    Libraries::Scenes::Descriptor::SceneDataDescriptorPtr descriptor,
    const boost::filesystem::path& path,
    const Libraries::Scenes::Descriptor::SceneSyncParameters& options,
    std::shared_ptr<SavedSignal> saved, std::shared_ptr<StatusSignal> status)
    : m_descriptor(std::move(descriptor))
    , m_path(path)
    , m_options(options)
    , m_saved(std::move(saved))
    , m_status(std::move(status))
{
}

SaveSceneDataController::~SaveSceneDataController() = default;

void SaveSceneDataController::execute()
{
    try {
        report(Data::SceneStatus::Started, m_path);
        Libraries::Scenes::saveSceneFile(
            std::filesystem::path(m_path.native()), m_descriptor, m_options);
        // Comes after the write, so a failed save announces no change. The descriptor is
        // dereferenced here and must not be null.
        Libraries::Monitoring::DataMonitor::getInstance()->notifyDescriptorChanged(*m_descriptor);
        (*m_saved)(m_descriptor, true);
        report(Data::SceneStatus::Finished, {});
    } catch (...) {
        (*m_saved)(nullptr, false);
        report(Data::SceneStatus::Finished, {});
        throw;
    }
}

void SaveSceneDataController::report(int state, const boost::filesystem::path& path)
{
    (*m_status)(std::make_shared<Data::SceneStatus>(saveSceneKind, state, path));
}

} // namespace Libraries::ViewerLibrary::Control::Controllers
