#pragma once

#include <ViewerLibrary/Control/Controllers/SceneThumbnailing.h>
#include <ViewerLibrary/Control/ScenesControlSignals.h>

#include <Libraries/Control/Base/Controller.h>

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>

namespace Libraries::ViewerLibrary::Control::Controllers {

/// Reads a scene file into a scene data descriptor with one object
/// descriptor per object and one material descriptor per listed material,
/// and announces them together on `sceneDataLoaded`. Reports kind 0
/// (started with the path, finished with an empty one, also after a
/// failure). A missing file is FilesystemException code 1; a file-system
/// failure while reading passes; any other reading failure becomes
/// FileFormatException(path, "").
class LoadSceneDataController final : public Libraries::Control::Base::Controller {
public:
    using LoadedSignal = decltype(ScenesControlSignals::sceneDataLoaded);
    using StatusSignal = decltype(ScenesControlSignals::loadStatusChanged);

    /// With `rename`, the loaded scene takes `name` and loses its origin.
    LoadSceneDataController(const boost::filesystem::path& path, bool rename,
        const std::wstring& name, const Libraries::Scenes::Descriptor::SceneSyncParameters& options,
        std::shared_ptr<LoadedSignal> loaded, std::shared_ptr<StatusSignal> status,
        SceneThumbnailing thumbnailing = {});
    ~LoadSceneDataController() override;

    /// Null without a descriptor or scene. "#Protected#" names are listed
    /// without the prefix and marked protected.
    static ScenesControlSignals::SceneObjectDescriptorListPtr createObjectDescriptors(
        const Libraries::Scenes::Descriptor::SceneDataDescriptorPtr& descriptor,
        const SceneThumbnailing& thumbnailing);
    /// Null without a descriptor or scene. "Slot..." materials become slots
    /// named by the rest of the name, the default material is left out,
    /// every other one is a single material with a scene-file origin.
    static ScenesControlSignals::MaterialDescriptorListPtr createMaterialDescriptors(
        const Libraries::Scenes::Descriptor::SceneDataDescriptorPtr& descriptor,
        const SceneThumbnailing& thumbnailing);

protected:
    void execute() override;

private:
    void load();
    Libraries::Scenes::Descriptor::SceneDataDescriptorPtr readFile() const;
    void report(int state, const boost::filesystem::path& path);

    boost::filesystem::path m_path;
    bool m_rename;
    std::wstring m_name;
    Libraries::Scenes::Descriptor::SceneSyncParameters m_options;
    std::shared_ptr<LoadedSignal> m_loaded;
    std::shared_ptr<StatusSignal> m_status;
    SceneThumbnailing m_thumbnailing;
};

} // namespace Libraries::ViewerLibrary::Control::Controllers
