#pragma once

#include <Libraries/Basics/Logging.h>

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>

#include <mutex>
#include <string>
#include <vector>

/// Switches logging on for its lifetime and collects the messages of the
/// "Lumf" channel; logging is off again afterwards. One capture at a time.
class LumfLogCapture {
public:
    LumfLogCapture()
        : m_sink(boost::make_shared<Sink>(boost::make_shared<Backend>()))
    {
        base::logging::getCore()->add_sink(m_sink);
        base::logging::getCore()->set_logging_enabled(true);
    }
    ~LumfLogCapture()
    {
        base::logging::getCore()->set_logging_enabled(false);
        base::logging::getCore()->remove_sink(m_sink);
    }
    LumfLogCapture(const LumfLogCapture&) = delete;
    LumfLogCapture& operator=(const LumfLogCapture&) = delete;

    std::vector<std::wstring> lines() const { return m_sink->locked_backend()->lines; }

private:
    struct Backend final
        : boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
        std::vector<std::wstring> lines;
        void consume(const boost::log::record_view& record)
        {
            const auto channel = boost::log::extract<base::logging::Channel>("Channel", record);
            if (!channel || *channel != base::logging::Channel(base::logging::Channel::Lumf))
                return;
            if (const auto message = boost::log::extract<std::wstring>("Message", record))
                lines.push_back(*message);
        }
    };
    using Sink = boost::log::sinks::synchronous_sink<Backend>;
    boost::shared_ptr<Sink> m_sink;
};
