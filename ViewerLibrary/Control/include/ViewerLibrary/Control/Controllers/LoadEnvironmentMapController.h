#pragma once

#include <ViewerLibrary/Control/ScenesControlSignals.h>

#include <Libraries/Control/Base/Controller.h>

#include <boost/filesystem/path.hpp>

#include <memory>

namespace Libraries::ViewerLibrary::Control::Controllers {

/// Reads a high-dynamic-range picture (OpenEXR or Radiance, by the
/// extension in any case) that is to light the scene and hands it over on
/// `environmentMapLoaded` with at least three channels: one channel becomes
/// three equal ones, two channels (a, b) become (a, b, b); three and four
/// stay. Reports kind 2 (started with the path, finished with an empty one,
/// also after a failure). Throws FilesystemException 1 for a path to
/// nothing, FileFormatException(path, "") for a picture that is no float
/// picture or has more than four channels; the reader's own errors pass.
class LoadEnvironmentMapController final : public Libraries::Control::Base::Controller {
public:
    using LoadedSignal = decltype(ScenesControlSignals::environmentMapLoaded);
    using StatusSignal = decltype(ScenesControlSignals::loadStatusChanged);

    LoadEnvironmentMapController(const boost::filesystem::path& path,
        std::shared_ptr<LoadedSignal> loaded, std::shared_ptr<StatusSignal> status);
    ~LoadEnvironmentMapController() override;

protected:
    void execute() override;

private:
    void load();
    void report(int state, const boost::filesystem::path& path);

    boost::filesystem::path m_path;
    std::shared_ptr<LoadedSignal> m_loaded;
    std::shared_ptr<StatusSignal> m_status;
};

} // namespace Libraries::ViewerLibrary::Control::Controllers
