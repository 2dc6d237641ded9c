#pragma once

#include <Libraries/Basics/Logging.h>

#include <memory>
#include <string>
#include <vector>

/// Switches logging on for its lifetime and collects the messages of one
/// channel ("Lumf" by default; the unset channel collects the records that
/// carry none, those of the global logger); logging is off again afterwards.
/// One capture at a time.
/// The Boost.Log sink lives in LumfLogCapture.cpp, so the tests that use
/// it do not compile the logging library.
class LumfLogCapture {
public:
    explicit LumfLogCapture(
        base::logging::Channel channel = base::logging::Channel(base::logging::Channel::Lumf));
    ~LumfLogCapture();
    LumfLogCapture(const LumfLogCapture&) = delete;
    LumfLogCapture& operator=(const LumfLogCapture&) = delete;

    std::vector<std::wstring> lines() const;

private:
    struct Sink;
    std::unique_ptr<Sink> m_sink;
};
