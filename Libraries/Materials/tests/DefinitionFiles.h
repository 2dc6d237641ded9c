#pragma once

// Definition files written by the tests, and the texts of what reading them
// recorded.

#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/TextConversion.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace definition_files {

/// A definition document with the root attributes ID "S", DisplayName "Set"
/// and LumfNode "Meta" unless others are given, around `body`.
inline std::string document(const std::string& body,
    const std::string& rootAttributes = R"(ID="S" DisplayName="Set" LumfNode="Meta")")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LumfMetaDataDefinitions " + rootAttributes
        + ">\n" + body + "\n</LumfMetaDataDefinitions>\n";
}

inline void write(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

/// One recorded error as "<path>|<detail>" (format errors) or
/// "code <n>|<path>" (file-system errors).
inline std::string describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Libraries::Basics::Exceptions::FileFormatException& format) {
        return Libraries::Basics::toLatin1(format.path() + L"|" + format.details());
    } catch (const Libraries::Basics::Exceptions::FilesystemException& filesystem) {
        return "code " + std::to_string(filesystem.code()) + "|"
            + Libraries::Basics::toLatin1(filesystem.path());
    } catch (const std::exception& other) {
        return std::string("other: ") + other.what();
    }
}

inline std::vector<std::string> describeAll(const std::vector<std::exception_ptr>& errors)
{
    std::vector<std::string> texts;
    for (const auto& error : errors)
        texts.push_back(describe(error));
    return texts;
}

} // namespace definition_files
