#pragma once

#include <Libraries/Basics/Exceptions/Exception.h>

#include <cstdint>
#include <string>

namespace Libraries::Basics::Exceptions {

/// Codes of material-file failures, each with its English text.
enum LumfExceptionCode : std::int32_t {
    NotALumfFile = 0,
    LumfFileNotCreated = 1,
    FormatNotSupported = 2,
    VersionTooOld = 3, ///< argument3 is the file's version
    MaterialNotFound = 4,
    NoRepresentation = 5,
    MaterialNameExists = 6,
    MaterialNotAdded = 7,
    MaterialNotRenamed = 8, ///< argument1 renamed to argument2
    MaterialNotRemoved = 9,
    PreviewImageNotCreated = 10,
    MeasurementNotAdded = 11,
    MeasurementNotModified = 12,
    MeasurementNotRemoved = 13,
};

/// A material file could not be read or changed as asked. Each code's text
/// takes the path and the arguments it names; codes outside the table give
/// "Lumf exception <code>.".
class LumfException : public UserException<LumfExceptionCode> {
public:
    LumfException(LumfExceptionCode code, const std::wstring& path,
        const std::wstring& argument1 = {}, const std::wstring& argument2 = {},
        const std::wstring& argument3 = {});

    const std::wstring& path() const noexcept { return m_path; }
    const std::wstring& argument1() const noexcept { return m_argument1; }
    const std::wstring& argument2() const noexcept { return m_argument2; }
    const std::wstring& argument3() const noexcept { return m_argument3; }

private:
    std::wstring m_path;
    std::wstring m_argument1;
    std::wstring m_argument2;
    std::wstring m_argument3;
};

} // namespace Libraries::Basics::Exceptions
