#pragma once

#include <ViewerLibrary/Control/ScenesControlSignals.h>

#include <Libraries/Control/Base/Controller.h>

#include <boost/filesystem/path.hpp>

#include <memory>

namespace ov {
class ImageBase;
}

namespace Libraries::ViewerLibrary::Control::Controllers {

/// Writes one rendered picture (a float or an 8-bit texture) to a file whose
/// extension chooses the format, reporting kind 7 (started with the path,
/// finished with an empty one, also after a failure). Throws
/// FilesystemException 4 for an existing target its owner may not write (a
/// rename would replace it) or a write refused for permission, 6 for any
/// other failed write, InternalException "Invalid screenshot format" for
/// another image type; the writer's channel-count error passes.
class SaveScreenshotController final : public Libraries::Control::Base::Controller {
public:
    using StatusSignal = decltype(ScenesControlSignals::saveStatusChanged);

    /// `image` is only read.
    SaveScreenshotController(std::shared_ptr<const ov::ImageBase> image,
        const boost::filesystem::path& path, std::shared_ptr<StatusSignal> status);
    ~SaveScreenshotController() override;

protected:
    void execute() override;

private:
    void write() const;
    void report(int state, const boost::filesystem::path& path);

    std::shared_ptr<const ov::ImageBase> m_image;
    boost::filesystem::path m_path;
    std::shared_ptr<StatusSignal> m_status;
};

} // namespace Libraries::ViewerLibrary::Control::Controllers
