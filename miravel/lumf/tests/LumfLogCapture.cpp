/*
 * Gathers the messages of one logging channel in memory while a capture object lives. Construction
 * registers a Boost.Log sink with the logging core, matching records then pass through the
 * backend's filter into a list, and lines() returns a copy of that list.
 */
#include "LumfLogCapture.h"

#include <Libraries/Basics/Logging.h>

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/make_shared.hpp>

namespace {

// With synchronized_feeding the frontend serializes the calls to consume, so the push_back needs
// no lock of its own.
struct Backend final
    : boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
    explicit Backend(base::logging::Channel wanted)
        : channel(wanted)
    {
    }
    base::logging::Channel channel;
    std::vector<std::wstring> lines;
    void consume(const boost::log::record_view& record)
    {
        const auto found = boost::log::extract<base::logging::Channel>("Channel", record);
        if ((found ? *found : base::logging::Channel()) != channel)
            return;
        if (const auto message = boost::log::extract<std::wstring>("Message", record))
            lines.push_back(*message);
    }
};

} // namespace

struct LumfLogCapture::Sink {
    boost::shared_ptr<boost::log::sinks::synchronous_sink<Backend>> sink;
};

LumfLogCapture::LumfLogCapture(base::logging::Channel channel)
    : m_sink(std::make_unique<Sink>(
        Sink { boost::make_shared<boost::log::sinks::synchronous_sink<Backend>>(
            boost::make_shared<Backend>(channel)) }))
{
    base::logging::getCore()->add_sink(m_sink->sink);
    base::logging::getCore()->set_logging_enabled(true);
}

LumfLogCapture::~LumfLogCapture()
{
    // Logging goes off before the sink is taken out of the core.
    base::logging::getCore()->set_logging_enabled(false);
    base::logging::getCore()->remove_sink(m_sink->sink);
}

std::vector<std::wstring> LumfLogCapture::lines() const
{
    // The locked backend pointer lives until the copy is made, so no record can be appended
    // meanwhile.
    return m_sink->sink->locked_backend()->lines;
}
