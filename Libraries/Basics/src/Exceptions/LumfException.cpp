/*
 * Turns a Lumf error code, a path and up to three further texts into the sentence a user reads.
 * The constructor hands the code to UserException, stores the texts in members, then picks one
 * pattern by code and fills it through formatMessage. Which argument counts depends on the code:
 * the first names the material, the second is the new name in a failed renaming, and the third is
 * the version text.
 */
#include <Libraries/Basics/Exceptions/LumfException.h>

#include "MessageFormat.h"

namespace Libraries::Basics::Exceptions {

LumfException::LumfException(LumfExceptionCode code, const std::wstring& path,
    const std::wstring& argument1, const std::wstring& argument2, const std::wstring& argument3)
    : UserException(code)
    , m_path(path)
    , m_argument1(argument1)
    , m_argument2(argument2)
    , m_argument3(argument3)
{
    const std::wstring& p = m_path;
    const std::wstring& a1 = m_argument1;
    switch (code) {
    case NotALumfFile:
        setMessage(formatMessage(L"The file \"%s\" is not a valid Lumf file.", { p }));
        break;
    case LumfFileNotCreated:
        setMessage(formatMessage(L"The Lumf file \"%s\" could not be created.", { p }));
        break;
    case FormatNotSupported:
        setMessage(
            formatMessage(L"The Lumf format of the file \"%s\" is not supported any more.", { p }));
        break;
    // Reads the third argument, not the first: path a.lumf with a third argument of 0.9 begins
    // with: The Lumf file "a.lumf" has version 0.9.
    case VersionTooOld:
        setMessage(formatMessage(L"The Lumf file \"%s\" has version %s. Editing and other "
                                 L"manipulations are only supported for Lumf file versions 1.0 "
                                 L"and above.",
            { p, m_argument3 }));
        break;
    // formatMessage fills placeholders from left to right, so here the material must come before
    // the path. Swapped arguments would still compile and give a wrong sentence.
    case MaterialNotFound:
        setMessage(formatMessage(L"Material \"%s\" not found in file \"%s\".", { a1, p }));
        break;
    case NoRepresentation:
        setMessage(formatMessage(
            L"No representation found for material \"%s\" in file \"%s\".", { a1, p }));
        break;
    case MaterialNameExists:
        setMessage(formatMessage(
            L"The material name \"%s\" already exists in the file \"%s\".", { a1, p }));
        break;
    case MaterialNotAdded:
        setMessage(formatMessage(
            L"The material \"%s\" could not be added to the file \"%s\".", { a1, p }));
        break;
    // Needs all three placeholders filled in the order old name, new name, file.
    case MaterialNotRenamed:
        setMessage(
            formatMessage(L"The material \"%s\" could not be renamed to \"%s\" in the file \"%s\".",
                { a1, m_argument2, p }));
        break;
    case MaterialNotRemoved:
        setMessage(formatMessage(
            L"The material \"%s\" could not be removed from the file \"%s\".", { a1, p }));
        break;
    case PreviewImageNotCreated:
        setMessage(formatMessage(L"Preview image for \"%s\" could not be created.", { p }));
        break;
    case MeasurementNotAdded:
        setMessage(formatMessage(
            L"A measurement for material \"%s\" could not be added to the file \"%s\".",
            { a1, p }));
        break;
    case MeasurementNotModified:
        setMessage(formatMessage(
            L"A measurement for material \"%s\" could not be modified in file \"%s\".", { a1, p }));
        break;
    case MeasurementNotRemoved:
        setMessage(formatMessage(
            L"A measurement for material \"%s\" could not be removed from the file \"%s\".",
            { a1, p }));
        break;
    // A code without its own case still gets a text made from its number, such as "Lumf exception
    // 42."; path and arguments are then left out.
    default:
        setMessage(L"Lumf exception " + std::to_wstring(code) + L".");
        break;
    }
}

} // namespace Libraries::Basics::Exceptions
