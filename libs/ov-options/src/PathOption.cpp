/*
 * Holds one path, with the empty path standing for no value. Paths set by code or taken from
 * another option are checked against the file system, while a path read from a name/value text is
 * stored unchecked. The display text and the exchange text both start from getPathText(), but only
 * the display text drops bytes that are not UTF-8.
 */
#include <ov/options/PathOption.h>

#include "PathStatus.h"
#include <ov/base/PathText.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace ov::options {

void PathOption::setPath(const fs::path& path)
{
    // A refused path clears the stored one, so the option never keeps a stale path after a failed
    // set.
    if (isValidPath(path))
        m_path = path;
    else
        m_path.clear();
}

const fs::path& PathOption::getPath() const
{
    return m_path;
}

bool PathOption::isValidPath(const fs::path& path) const
{
    if (path.empty())
        return false;
    const fs::file_status status = detail::pathStatus(path);
    // A path that does not exist yet is accepted, but an existing entry must be a file or a
    // folder, so a pipe or a device is refused. Errors other than "not found" leave pathStatus()
    // as exceptions.
    return !fs::exists(status) || fs::is_regular_file(status) || fs::is_directory(status);
}

void PathOption::clearValue()
{
    m_path.clear();
}

std::wstring PathOption::getPathText() const
{
    std::wstring text = path_to_wstring(m_path);
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return text;
}

LocalizableString PathOption::getValue() const
{
    // Shown, not read back: a byte of a name that is not UTF-8 is U+FFFD.
    return LocalizableString(without_carried_bytes(getPathText()));
}

OptionNameValue PathOption::getNameValue() const
{
    return { getIdentifier(), getPathText() };
}

bool PathOption::hasValidValue() const
{
    return !m_path.empty();
}

bool PathOption::isSameValue(const Option& other) const
{
    const auto* otherPath = dynamic_cast<const PathOption*>(&other);
    return otherPath && isSameOption(other) && getPath().compare(otherPath->getPath()) == 0;
}

bool PathOption::tryAssign(const OptionNameValue& nameValue)
{
    if (nameValue.name != getIdentifier())
        return false;
    const auto path = wstring_to_path(nameValue.value);
    if (!path)
        return false;
    m_path = *path;
    return true;
}

bool PathOption::tryAssign(const Option& other)
{
    const auto* otherPath = dynamic_cast<const PathOption*>(&other);
    if (!otherPath || !isSameOption(other) || !other.hasValidValue())
        return false;
    // Checked before setPath(), which would clear the current path on refusal; this way a failed
    // assignment changes nothing.
    if (!isValidPath(otherPath->getPath()))
        return false;
    setPath(otherPath->getPath());
    return true;
}

} // namespace ov::options
