/*
 * Collects log records in memory so that a test can check what was logged. The constructor
 * registers a Boost.Log sink with the logging core; each record that reaches it is turned into a
 * Line by the backend and stored under a mutex, from which lines() and texts() read.
 */
#pragma once

#include <miravel/utils/Logger.h>

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/make_shared.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace lumf::test {

/// Switches the logging core on for one test and keeps every record, from
/// any thread; switches it off again afterwards.
class LogCapture {
public:
    struct Line {
        base::logging::Severity severity;
        std::wstring channel;
        std::wstring text;
    };

    LogCapture()
        : m_backend(boost::make_shared<Backend>())
        , m_sink(boost::make_shared<Sink>(m_backend))
    {
        // The sink is added before logging is enabled, so no record passes while nothing is there
        // to keep it; the destructor goes the opposite way.
        base::logging::getCore()->add_sink(m_sink);
        base::logging::getCore()->set_logging_enabled(true);
    }
    ~LogCapture()
    {
        base::logging::getCore()->set_logging_enabled(false);
        // The core shares ownership of the sink, which would go on collecting after this object is
        // gone if it were not removed.
        base::logging::getCore()->remove_sink(m_sink);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns a copy made under the lock, so a test can walk it while other threads still log.
    std::vector<Line> lines() const
    {
        std::lock_guard<std::mutex> guard(m_backend->mutex);
        return m_backend->lines;
    }
    /// The texts of the lines at `severity`.
    std::vector<std::wstring> texts(base::logging::Severity::value_type severity) const
    {
        std::vector<std::wstring> result;
        for (const Line& line : lines())
            if (line.severity == severity)
                result.push_back(line.text);
        return result;
    }

private:
    struct Backend
        : boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
        // The frontend already serialises calls to consume; the lock is for readers in lines(),
        // which do not pass through the frontend. A record without a channel or message is kept
        // with that text empty.
        void consume(const boost::log::record_view& record)
        {
            Line line;
            if (auto severity = boost::log::extract<base::logging::Severity>("Severity", record))
                line.severity = *severity;
            if (auto channel = boost::log::extract<base::logging::Channel>("Channel", record))
                line.channel = static_cast<const std::wstring&>(*channel);
            if (auto text = boost::log::extract<std::wstring>("Message", record))
                line.text = *text;
            std::lock_guard<std::mutex> guard(mutex);
            lines.push_back(std::move(line));
        }
        mutable std::mutex mutex;
        std::vector<Line> lines;
    };
    using Sink = boost::log::sinks::synchronous_sink<Backend>;

    boost::shared_ptr<Backend> m_backend;
    boost::shared_ptr<Sink> m_sink;
};

} // namespace lumf::test
