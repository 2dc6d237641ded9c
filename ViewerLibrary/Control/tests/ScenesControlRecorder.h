#pragma once

#include <ViewerLibrary/Control/ScenesControl.h>

#include <boost/signals2/connection.hpp>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace viewer_control_test {

using namespace Libraries::ViewerLibrary::Control;

/// One emission of a signal of the scene control, with the thread it came
/// on and the arguments the tests read.
struct Event {
    std::string signal;
    std::thread::id thread;
    Data::SceneStatusPtr status;
    Libraries::Control::Messages::ErrorMessagePtr error;
    EnvironmentMapPtr environmentMap;
    boost::filesystem::path path;
    Libraries::Materials::Descriptor::MaterialDescriptorListPtr materials;
    int firstIndex = -1;
    Data::SceneRequestPtr request;
};

/// Records every emission of the ten signals in order. The error answer
/// may fill the answers of an error message before the receiver returns,
/// standing for the application's blocking re-post to the GUI thread. What
/// the receivers touch is shared with them, so a receiver still running
/// when the recorder goes touches nothing freed.
class ScenesControlRecorder {
public:
    using ErrorAnswer = std::function<void(Libraries::Control::Messages::ErrorMessage&)>;

    explicit ScenesControlRecorder(ScenesControl& control, ErrorAnswer answerError = {});

    std::vector<Event> events() const;
    /// Waits (at most a minute, so a fault fails instead of hanging) until
    /// `done` holds for the events recorded; false when it never did.
    bool waitUntil(const std::function<bool(const std::vector<Event>&)>& done) const;
    /// The events of every job queued so far, complete with their errors:
    /// queues a marker job (an environment map of a path to nothing) and
    /// returns what came before its start.
    std::vector<Event> drain(ScenesControl& control) const;
    /// Until `count` status records of state 2 (finished) have come.
    bool waitForFinishedJobs(int count) const;

private:
    struct Log {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Event> events;
        void record(Event event);
    };

    std::shared_ptr<Log> m_log;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

/// "signal(kind, state, path)" for status events, the signal name otherwise.
std::string describe(const Event& event);
std::vector<std::string> describe(const std::vector<Event>& events);

} // namespace viewer_control_test
