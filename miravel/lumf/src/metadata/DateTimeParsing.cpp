#include <lumf/metadata/PropertyValueParsing.h>

#include <boost/date_time/posix_time/posix_time_io.hpp>

#include <array>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace lumf {

namespace {

struct DateFormat {
    const wchar_t* format;
    /// Characters the text must hold for the format to be tried.
    const wchar_t* separators;
};

const std::array<DateFormat, 4>& dateFormats()
{
    static const std::array<DateFormat, 4> formats { {
        { L"%Y-%m-%dT%H:%M:%S", L"-T:" },
        { L"%Y-%m-%d %H:%M:%S", L"-:" },
        { L"%Y/%m/%d %H:%M:%S", L"/:" },
        { L"%d-%m-%Y", L"-" },
    } };
    return formats;
}

bool holdsAll(const std::wstring& text, const wchar_t* characters)
{
    for (const wchar_t* c = characters; *c; ++c)
        if (text.find(*c) == std::wstring::npos)
            return false;
    return true;
}

/// The instant the start of `text` gives by `format`; not-a-date-time when
/// it gives none.
boost::posix_time::ptime readByFormat(const std::wstring& text, const wchar_t* format)
{
    boost::posix_time::ptime instant(boost::posix_time::not_a_date_time);
    try {
        std::wistringstream in(text);
        // The locale owns the facet.
        in.imbue(
            std::locale(std::locale::classic(), new boost::posix_time::wtime_input_facet(format)));
        boost::posix_time::ptime read(boost::posix_time::not_a_date_time);
        in >> read;
        if (!in.fail())
            instant = read;
    } catch (const std::logic_error&) {
        // Out-of-range fields; the stream normally turns these into its fail
        // state, but a text must never make parsing throw.
    } catch (const std::ios_base::failure&) {
    }
    return instant;
}

} // namespace

bool parseDateTime(const std::wstring& text, boost::posix_time::ptime& value)
{
    for (const DateFormat& format : dateFormats()) {
        if (!holdsAll(text, format.separators))
            continue;
        const boost::posix_time::ptime instant = readByFormat(text, format.format);
        if (!instant.is_special()) {
            value = instant;
            return true;
        }
    }
    return false;
}

} // namespace lumf
