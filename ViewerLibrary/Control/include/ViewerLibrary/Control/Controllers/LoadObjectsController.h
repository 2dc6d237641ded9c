#pragma once

#include <ViewerLibrary/Control/Controllers/JobHelpers.h>
#include <ViewerLibrary/Control/Controllers/SceneThumbnailing.h>
#include <ViewerLibrary/Control/ScenesControlSignals.h>

#include <Libraries/Control/Base/Controller.h>

#include <boost/filesystem/path.hpp>

#include <memory>

namespace Libraries::ViewerLibrary::Control::Controllers {

/// Loads the OBJ files of a request of kind 4 into one double-sided scene
/// object descriptor per group, delivered on `objectsLoaded` in batches at
/// most every 500 ms; a job that delivered a batch ends with one marked
/// completed. Objects with two sizes below 20 or two above 400 are asked
/// about on `objectQuestionOccurred` (the answer may apply to the rest of
/// the job or cancel it). A missing file (FilesystemException 1), another
/// extension (FileFormatException) or a failing read is reported as an
/// abortable, suppressible error and the next file follows. Reports the
/// request's kind: started, each file (state 1 with path, index, count),
/// finished.
class LoadObjectsController final : public Libraries::Control::Base::Controller {
public:
    using LoadedSignal = decltype(ScenesControlSignals::objectsLoaded);
    using StatusSignal = decltype(ScenesControlSignals::loadStatusChanged);
    using QuestionSignal = decltype(ScenesControlSignals::objectQuestionOccurred);
    using ErrorSignal = decltype(ScenesControlSignals::errorOccurred);

    LoadObjectsController(Data::SceneRequestPtr request, std::shared_ptr<LoadedSignal> loaded,
        std::shared_ptr<StatusSignal> status, std::shared_ptr<QuestionSignal> question,
        std::shared_ptr<ErrorSignal> error, SceneThumbnailing thumbnailing = {},
        SteadyClock clock = std::chrono::steady_clock::now);
    ~LoadObjectsController() override;

protected:
    void execute() override;

private:
    using ObjectList = Libraries::Scenes::Descriptor::SceneObjectDescriptorList;
    using ObjectListPtr = Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;

    void loadFiles();
    /// Null when cancelled or when the file failed (reported).
    ObjectListPtr loadObjectFile(const boost::filesystem::path& path);
    bool checkObjectSize(const Libraries::Scenes::Descriptor::SceneObjectDescriptor& descriptor,
        const boost::filesystem::path& path);
    void addObjects(const ObjectListPtr& objects);
    void reportError(const std::exception_ptr& error);
    void reportStatus(int state, const boost::filesystem::path& path, int index, int count);

    Data::SceneRequestPtr m_request;
    std::shared_ptr<LoadedSignal> m_loaded;
    std::shared_ptr<StatusSignal> m_status;
    std::shared_ptr<QuestionSignal> m_question;
    AnswerableErrors m_errors;
    SceneThumbnailing m_thumbnailing;
    BatchTimer m_batchTimer;
    ObjectListPtr m_pendingObjects;
    bool m_batchDelivered = false;
    bool m_lastFileReached = false;
    bool m_answerRemembered = false;
    bool m_rememberedAnswer = false;
};

} // namespace Libraries::ViewerLibrary::Control::Controllers
