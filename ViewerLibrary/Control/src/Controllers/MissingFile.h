#pragma once

#include <boost/filesystem/operations.hpp>

namespace Libraries::ViewerLibrary::Control::Controllers::detail {

/// True when nothing is at `path`, or when its status cannot be read.
inline bool isMissing(const boost::filesystem::path& path)
{
    boost::system::error_code error;
    const auto status = boost::filesystem::status(path, error);
    return status.type() == boost::filesystem::file_not_found
        || status.type() == boost::filesystem::status_error;
}

} // namespace Libraries::ViewerLibrary::Control::Controllers::detail
