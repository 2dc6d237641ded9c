/*
 * Turns the signals of a scene control into an ordered list that tests can wait on and compare as
 * text. The constructor connects a receiver to each signal; a receiver fills an Event on the
 * emitting thread and hands it to the log, which stamps the thread, appends it under the mutex and
 * wakes waiters. The waiting methods all go through waitUntil, and drain uses it to find the end
 * of the jobs queued before it. The recorder must exist before the first request, since earlier
 * emissions are not caught.
 */
#include "ScenesControlRecorder.h"

#include <algorithm>
#include <chrono>

namespace viewer_control_test {

ScenesControlRecorder::ScenesControlRecorder(ScenesControl& control, ErrorAnswer answerError)
    : m_log(std::make_shared<Log>())
{
    // The receivers capture this local copy; naming m_log in them would capture the recorder
    // itself instead, which may be gone when they run.
    const std::shared_ptr<Log> log = m_log;
    // Fields a receiver does not fill keep their defaults, so a null status marks an event that is
    // not a status event.
    const auto named = [](const char* name) {
        Event event;
        event.signal = name;
        return event;
    };
    m_connections.emplace_back(control.sceneDataLoaded().connect(
        [log, named](auto, auto, auto) { log->record(named("sceneDataLoaded")); }));
    m_connections.emplace_back(control.sceneDataSaved().connect(
        [log, named](auto, auto) { log->record(named("sceneDataSaved")); }));
    m_connections.emplace_back(
        control.environmentMapLoaded().connect([log, named](auto picture, auto path) {
            Event event = named("environmentMapLoaded");
            event.environmentMap = picture;
            event.path = path;
            log->record(event);
        }));
    m_connections.emplace_back(control.environmentObjectsLoaded().connect(
        [log, named](auto) { log->record(named("environmentObjectsLoaded")); }));
    m_connections.emplace_back(control.objectsLoaded().connect(
        [log, named](auto, auto, auto, auto) { log->record(named("objectsLoaded")); }));
    m_connections.emplace_back(control.objectQuestionOccurred().connect(
        [log, named](auto) { log->record(named("objectQuestionOccurred")); }));
    m_connections.emplace_back(
        control.materialDataLoaded().connect([log, named](auto materials, int index, auto request) {
            Event event = named("materialDataLoaded");
            event.materials = materials;
            event.firstIndex = index;
            event.request = request;
            log->record(event);
        }));
    for (auto* signal : { &control.loadStatusChanged(), &control.saveStatusChanged() }) {
        const char* name
            = signal == &control.loadStatusChanged() ? "loadStatusChanged" : "saveStatusChanged";
        m_connections.emplace_back(signal->connect([log, named, name](auto status) {
            Event event = named(name);
            event.status = status;
            log->record(event);
        }));
    }
    m_connections.emplace_back(
        control.errorOccurred().connect([log, named, answerError](auto message) {
            Event event = named("errorOccurred");
            event.error = message;
            // The answer runs before the event is recorded and outside the log's mutex, so a
            // waiter that sees errorOccurred also sees the answered message.
            if (answerError)
                answerError(*message);
            log->record(event);
        }));
}

void ScenesControlRecorder::Log::record(Event event)
{
    // Receivers run on the emitting thread, so the id has to be taken here.
    event.thread = std::this_thread::get_id();
    const std::lock_guard lock(mutex);
    events.push_back(std::move(event));
    changed.notify_all();
}

std::vector<Event> ScenesControlRecorder::events() const
{
    const std::lock_guard lock(m_log->mutex);
    return m_log->events;
}

bool ScenesControlRecorder::waitUntil(
    const std::function<bool(const std::vector<Event>&)>& done) const
{
    std::unique_lock lock(m_log->mutex);
    // The predicate runs with the mutex held, so it must not call events() or another waiting
    // method, which would deadlock.
    return m_log->changed.wait_for(
        lock, std::chrono::minutes(1), [&] { return done(m_log->events); });
}

bool ScenesControlRecorder::waitForFinishedJobs(int count) const
{
    return waitUntil([count](const std::vector<Event>& events) {
        int finished = 0;
        // Counts load and save jobs alike since the recorder was made, markers of earlier drains
        // included.
        for (const Event& event : events)
            finished += event.status && event.status->state == Data::SceneStatus::Finished;
        return finished >= count;
    });
}

std::vector<Event> ScenesControlRecorder::drain(ScenesControl& control) const
{
    static const boost::filesystem::path marker = "/nonexistent/drain-marker.exr";
    const auto isMarker
        = [](const Event& event) { return event.status && event.status->path == marker; };
    // The markers of earlier drains are in the record already: this drain
    // waits for its own, and leaves out what their jobs reported (until the
    // next job starts).
    std::size_t earlierMarkers = 0;
    // The predicate is true at once; this call only reads the record under its lock. The count
    // must precede the request below, or this drain's own marker could pass for an earlier one.
    waitUntil([&](const std::vector<Event>& events) {
        earlierMarkers = std::size_t(std::count_if(events.begin(), events.end(), isMarker));
        return true;
    });
    control.loadEnvironmentMap(marker);
    std::vector<Event> before;
    waitUntil([&](const std::vector<Event>& events) {
        // Each wake-up scans the whole record again, so the result starts empty each time.
        before.clear();
        std::size_t markers = 0;
        bool inMarkerJob = false;
        for (const Event& event : events) {
            if (isMarker(event)) {
                // With one earlier drain, earlierMarkers is 1: the first marker is skipped and the
                // second, this drain's own, ends the scan.
                if (++markers > earlierMarkers)
                    return true;
                inMarkerJob = true;
                continue;
            }
            if (event.status && event.status->state == Data::SceneStatus::Started)
                inMarkerJob = false;
            if (!inMarkerJob)
                before.push_back(event);
        }
        return false;
    });
    // After a timeout this holds whatever had come by then. Events returned by earlier drains
    // appear again.
    return before;
}

std::string describe(const Event& event)
{
    if (!event.status)
        return event.signal;
    std::string text = event.signal + "(" + std::to_string(event.status->kind) + ", "
        + std::to_string(event.status->state) + ", \"" + event.status->path.string() + "\"";
    if (event.status->state == Data::SceneStatus::Item)
        text += ", " + std::to_string(event.status->index) + ", "
            + std::to_string(event.status->count);
    return text + ")";
}

std::vector<std::string> describe(const std::vector<Event>& events)
{
    std::vector<std::string> texts;
    for (const Event& event : events)
        texts.push_back(describe(event));
    return texts;
}

} // namespace viewer_control_test
