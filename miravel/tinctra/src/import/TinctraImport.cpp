/*
 * Opens a file with whichever of the two version readers accepts it, and supplies the logger and
 * the date conversion used by the import code. The version-2 reader is tried first and version 3
 * only if that gives null. When both decline, the caller gets null and the log a warning.
 */
#include <miravel/tinctra/TinctraReadAdaptor.h>

#include "import/Tinctra2ReadAdaptor.h"
#include "import/Tinctra3ReadAdaptor.h"

#include <miravel/tinctra/reader/XmlBinding.h>

#include <boost/log/keywords/channel.hpp>

#include <iomanip>
#include <sstream>

#include <ctime>

namespace MIRAVEL::tinctra {

TinctraReadAdaptor::~TinctraReadAdaptor() = default;

std::unique_ptr<TinctraReadAdaptor> openTinctraFile(const std::wstring& path)
{
    if (auto adaptor = Tinctra2ReadAdaptor::open(path))
        return adaptor;
    if (auto adaptor = Tinctra3ReadAdaptor::open(path))
        return adaptor;
    std::wostringstream record;
    record << std::quoted(path) << L" is not a supported Tinctra file";
    MIRAVEL_LOG(logger(), ::base::logging::Severity::warning) << record.str();
    return nullptr;
}

// The holder is a function-local static, so it is built on the first call, once even with several
// threads. Its logger member is initialized before the constructor body asks for the logging core.
MIRAVEL::utils::Logger& logger()
{
    // The channel joins the enumeration on first lookup.
    struct Holder {
        MIRAVEL::utils::Logger logger { boost::log::keywords::channel
            = ::base::logging::Channel(std::wstring(L"Tinctra")) };
        Holder() { ::base::logging::getCore(); }
    };
    static Holder holder;
    return holder.logger;
}

ov::measurement::metadata::DateTime toTimePoint(const xmlbind::c_datetime& dateTime)
{
    const int wholeSeconds = static_cast<int>(dateTime.seconds);
    // std::tm counts months from 0 and years from 1900, so March 2020 is stored as 2 and 120. A
    // negative tm_isdst leaves the daylight-saving decision to mktime.
    std::tm fields {};
    fields.tm_sec = wholeSeconds;
    fields.tm_min = dateTime.minute;
    fields.tm_hour = dateTime.hour;
    fields.tm_mday = dateTime.day;
    fields.tm_mon = dateTime.month - 1;
    fields.tm_year = dateTime.year - 1900;
    fields.tm_isdst = -1;
    const std::time_t t0 = std::mktime(&fields);

    // mktime read the fields as local time; the difference between the local
    // and the UTC reading of t0 takes it to the fields read as UTC.
    std::time_t localOffset = 0;
    std::tm local {};
    if (localtime_r(&t0, &local)) {
        local.tm_isdst = -1;
        const std::time_t tl = std::mktime(&local);
        std::tm utc {};
        if (gmtime_r(&t0, &utc)) {
            utc.tm_isdst = -1;
            const std::time_t tg = std::mktime(&utc);
            // With local time two hours ahead of UTC, fields saying 12:00 give a t0 of 10:00 UTC.
            // The difference is 7200 seconds, and adding it yields 12:00 UTC.
            localOffset = tl - tg;
        }
    }
    const float fraction = dateTime.seconds - static_cast<float>(wholeSeconds);
    const auto nanoseconds = static_cast<std::int64_t>(static_cast<double>(fraction) * 1e9);
    // Ticks are units of 100 ns: 10,000,000 per second and 600,000,000 per minute. Seconds of
    // 12.25 leave a fraction of 0.25, which adds 2,500,000 ticks.
    const std::int64_t ticks = (static_cast<std::int64_t>(t0) + localOffset) * 10'000'000
        + nanoseconds / 100 + static_cast<std::int64_t>(dateTime.tz_offset_minutes) * 600'000'000;
    return ov::measurement::metadata::DateTime(
        ov::measurement::metadata::DateTime::duration(ticks));
}

} // namespace MIRAVEL::tinctra
