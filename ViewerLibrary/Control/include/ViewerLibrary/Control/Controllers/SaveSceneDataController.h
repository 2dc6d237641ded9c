#pragma once

#include <ViewerLibrary/Control/ScenesControlSignals.h>

#include <Libraries/Control/Base/Controller.h>

#include <boost/filesystem/path.hpp>

#include <memory>

namespace Libraries::ViewerLibrary::Control::Controllers {

/// Writes the scene of a scene data descriptor to a file, which names the
/// descriptor and gives it a file origin, tells the data monitor and
/// announces (descriptor, true) on `sceneDataSaved`. Reports kind 1
/// (started with the path, finished with an empty one). A failure announces
/// (null, false) and reports the end before it leaves; a failed write is
/// FilesystemException code 4 (permission denied) or 6.
class SaveSceneDataController final : public Libraries::Control::Base::Controller {
public:
    using SavedSignal = decltype(ScenesControlSignals::sceneDataSaved);
    using StatusSignal = decltype(ScenesControlSignals::saveStatusChanged);

    SaveSceneDataController(Libraries::Scenes::Descriptor::SceneDataDescriptorPtr descriptor,
        const boost::filesystem::path& path,
        const Libraries::Scenes::Descriptor::SceneSyncParameters& options,
        std::shared_ptr<SavedSignal> saved, std::shared_ptr<StatusSignal> status);
    ~SaveSceneDataController() override;

protected:
    void execute() override;

private:
    void report(int state, const boost::filesystem::path& path);

    Libraries::Scenes::Descriptor::SceneDataDescriptorPtr m_descriptor;
    boost::filesystem::path m_path;
    Libraries::Scenes::Descriptor::SceneSyncParameters m_options;
    std::shared_ptr<SavedSignal> m_saved;
    std::shared_ptr<StatusSignal> m_status;
};

} // namespace Libraries::ViewerLibrary::Control::Controllers
