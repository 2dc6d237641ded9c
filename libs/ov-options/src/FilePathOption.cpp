/*
 * Decides which paths may name a file, by extension, by kind of entry and, on request, by
 * existence. The setters change only the rules; a path already stored is not tested again.
 */
#include <ov/options/FilePathOption.h>

#include "PathStatus.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace ov::options {

FilePathOption::FilePathOption()
    : m_allowAllExtensions(true)
{
}

FilePathOption::FilePathOption(const ExtensionSet& allowedExtensions)
    : m_allowAllExtensions(false)
    , m_allowedExtensions { allowedExtensions }
{
}

void FilePathOption::addAllowedExtensions(const ExtensionSet& extensions)
{
    // Each added set narrows the choice, since an extension must be in all of them: with {.txt,
    // .csv} and {.csv}, only .csv passes.
    m_allowedExtensions.push_back(extensions);
}

void FilePathOption::clearAllowedExtensions()
{
    m_allowedExtensions.clear();
}

void FilePathOption::setAllowAllExtensions(bool allow)
{
    m_allowAllExtensions = allow;
}

void FilePathOption::setRequireExistingFile(bool require)
{
    m_requireExistingFile = require;
}

bool FilePathOption::isValidPath(const fs::path& path) const
{
    if (path.empty())
        return false;
    if (!m_allowAllExtensions) {
        const fs::path extension = path.extension();
        // With no sets left this is true, so every extension passes even when m_allowAllExtensions
        // is false.
        const bool inEverySet = std::all_of(m_allowedExtensions.begin(), m_allowedExtensions.end(),
            [&](const ExtensionSet& allowed) { return allowed.count(extension) != 0; });
        if (!inEverySet)
            return false;
    }
    const fs::file_status status = detail::pathStatus(path);
    if (!fs::exists(status))
        return !m_requireExistingFile;
    return fs::is_regular_file(status);
}

bool FilePathOption::isSameOption(const Option& other) const
{
    const auto* otherFile = dynamic_cast<const FilePathOption*>(&other);
    // The rules are part of the option's identity, so options with different rules do not take
    // each other's values.
    return otherFile && Option::isSameOption(other)
        && m_allowedExtensions == otherFile->m_allowedExtensions
        && m_allowAllExtensions == otherFile->m_allowAllExtensions
        && m_requireExistingFile == otherFile->m_requireExistingFile;
}

} // namespace ov::options
