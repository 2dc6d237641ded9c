#pragma once

// Records what a list control emits for one request, in order, from its
// control thread, and lets the test wait for the closing `Finished`.

#include <Libraries/Control/Messages/ErrorMessage.h>
#include <Viewer/Control/BatchClock.h>
#include <Viewer/Control/Data/LoadStatus.h>

#include <ov/base/PathText.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace viewer_test {

/// A batch clock the test sets: it reads `start` until the first restart,
/// then `afterRestart`.
class SetClock final : public Vistrel::Viewer::Control::BatchClock {
public:
    SetClock(double start, double afterRestart)
        : m_value(start)
        , m_afterRestart(afterRestart)
    {
    }
    double elapsedMilliseconds() const override { return m_value; }
    void restart() override { m_value = m_afterRestart; }

private:
    std::atomic<double> m_value;
    double m_afterRestart;
};

template <class List> class ListingRecorder {
public:
    /// One signal as text: "Started", "Processing <file name>", "Finished",
    /// "Batch <size> continued|first", "Error".
    std::vector<std::string> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<List> batches() const
    {
        std::lock_guard lock(m_mutex);
        return m_batches;
    }
    std::vector<std::exception_ptr> errors() const
    {
        std::lock_guard lock(m_mutex);
        return m_errors;
    }
    /// Answers every error message with an abort request.
    void abortOnError() { m_abortOnError = true; }

    template <class Control> void listenTo(Control& control, auto& listSignal)
    {
        listSignal.connect([this](const List& list, bool continued) {
            record("Batch " + std::to_string(list ? list->size() : 0)
                + (continued ? " continued" : " first"));
            std::lock_guard lock(m_mutex);
            m_batches.push_back(list);
        });
        control.loadStatusChanged().connect(
            [this](const Vistrel::Viewer::Control::Data::LoadStatusPtr& status) {
                using Vistrel::Viewer::Control::Data::LoadStatus;
                if (status->state == LoadStatus::Processing)
                    record("Processing " + ov::to_path(status->path).filename().string());
                else
                    record(status->state == LoadStatus::Started ? "Started" : "Finished");
            });
        control.errorOccurred().connect(
            [this](const Libraries::Control::Messages::ErrorMessagePtr& message) {
                {
                    std::lock_guard lock(m_mutex);
                    m_errors.push_back(message->error);
                }
                if (m_abortOnError)
                    message->abortRequested = true;
                record("Error");
            });
    }

    /// Waits until `count` requests have finished; false after a minute.
    bool waitForFinished(int count = 1)
    {
        std::unique_lock lock(m_mutex);
        return m_finishedChanged.wait_for(
            lock, std::chrono::minutes(1), [&] { return m_finished >= count; });
    }

private:
    void record(const std::string& event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        if (event == "Finished") {
            ++m_finished;
            m_finishedChanged.notify_all();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    std::vector<std::string> m_events;
    std::vector<List> m_batches;
    std::vector<std::exception_ptr> m_errors;
    std::atomic<bool> m_abortOnError = false;
    int m_finished = 0;
};

} // namespace viewer_test
