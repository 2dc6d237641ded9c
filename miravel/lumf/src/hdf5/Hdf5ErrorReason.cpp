#include "Hdf5ErrorReason.h"

#include <hdf5.h>

#include <cstring>

namespace lumf::hdf5 {

namespace {

// HDF5 words a failed system call as "<what failed>[: <details>], errno =
// <n>, error message = '<the system's text>'[, ...]".
constexpr char errnoMark[] = ", errno = ";
constexpr char messageMark[] = "error message = '";

herr_t keepInnermost(unsigned, const H5E_error2_t* error, void* data)
{
    if (!error->desc || !*error->desc)
        return 0;
    *static_cast<std::string*>(data) = error->desc;
    return 1;
}

herr_t keepSystemError(unsigned, const H5E_error2_t* error, void* data)
{
    const bool found = error->desc && std::strstr(error->desc, errnoMark);
    if (found)
        *static_cast<std::string*>(data) = error->desc;
    return found ? 1 : 0;
}

/// The description of the innermost error that `keep` keeps.
std::string walkUpward(H5E_walk2_t keep)
{
    std::string description;
    // Upward: from where the error was detected out to the API call.
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, keep, &description);
    return description;
}

/// The system's text in a description of a failed system call; empty when
/// it holds none.
std::string systemMessage(const std::string& description)
{
    const std::size_t start = description.find(messageMark);
    if (start == std::string::npos)
        return {};
    const std::size_t from = start + sizeof messageMark - 1;
    const std::size_t end = description.find('\'', from);
    return description.substr(from, end == std::string::npos ? end : end - from);
}

} // namespace

std::string errorStackReason()
{
    const std::string description = walkUpward(&keepInnermost);
    // HDF5 puts the numbers behind a description after a colon ("truncated
    // file: eof = ..."), and those of a failed system call after a comma
    // (times, names, descriptors): they say nothing to the reader.
    const bool systemCall = description.find(errnoMark) != std::string::npos;
    const std::string what = description.substr(
        0, systemCall ? description.find_first_of(":,") : description.find(": "));
    const std::string message = systemCall ? systemMessage(description) : std::string();
    return message.empty() ? what : what + ": " + message;
}

std::string systemErrorOnStack()
{
    return systemMessage(walkUpward(&keepSystemError));
}

} // namespace lumf::hdf5
