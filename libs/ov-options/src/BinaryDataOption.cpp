/*
 * Holds bytes that come from memory or from a file named by path, one source at a time: setting
 * one drops the other. `getData` reads the file on first use, up to m_maximumFileSize, and keeps
 * the content in a cache guarded by a mutex; the setters and assignments empty that cache. In
 * exchange text the bytes follow a base64 data prefix and any other text is a path, so
 * `getNameValue` and `tryAssign` must agree on that prefix.
 */
#include <ov/options/BinaryDataOption.h>

#include "BoundedFileReader.h"

#include <ov/base/Base64.h>
#include <ov/base/StringConversion.h>
#include <ov/options/OptionError.h>

#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace ov::options {

namespace {

// Matched exactly: a text that starts with the prefix in other letter case is taken as a path.
constexpr std::wstring_view dataTextPrefix = L"data:application/octet-stream;base64,";

} // namespace

// The cached file content is never taken over: it belongs to the reads of
// this object, and each object has its own mutex.
BinaryDataOption::BinaryDataOption(const BinaryDataOption& other)
    : FilePathOption(other)
    , m_inMemoryData(other.m_inMemoryData)
    , m_maximumFileSize(other.m_maximumFileSize)
{
}

BinaryDataOption::BinaryDataOption(BinaryDataOption&& other) noexcept
    : FilePathOption(std::move(other))
    , m_inMemoryData(std::move(other.m_inMemoryData))
    , m_maximumFileSize(other.m_maximumFileSize)
{
}

BinaryDataOption& BinaryDataOption::operator=(const BinaryDataOption& other)
{
    if (this != &other) {
        FilePathOption::operator=(other);
        m_inMemoryData = other.m_inMemoryData;
        m_maximumFileSize = other.m_maximumFileSize;
        // The content cached here belongs to the path just replaced. The other object's cache is
        // not touched, so its mutex is not needed.
        const std::lock_guard lock(m_cacheMutex);
        m_cachedFileContent.reset();
    }
    return *this;
}

BinaryDataOption& BinaryDataOption::operator=(BinaryDataOption&& other) noexcept
{
    // Without this test, moving an object onto itself could lose its bytes.
    if (this != &other) {
        FilePathOption::operator=(std::move(other));
        m_inMemoryData = std::move(other.m_inMemoryData);
        m_maximumFileSize = other.m_maximumFileSize;
        const std::lock_guard lock(m_cacheMutex);
        m_cachedFileContent.reset();
    }
    return *this;
}

// Bytes in memory win; otherwise the cached file content is returned, or the file is read and
// cached. Later changes to the file on disk stay unseen until the cache is emptied.
std::vector<std::byte> BinaryDataOption::getData() const
{
    if (m_inMemoryData)
        return *m_inMemoryData;
    if (getPath().empty())
        throw OptionErrorOf<std::runtime_error>("missing data");

    std::unique_lock lock(m_cacheMutex);
    if (m_cachedFileContent)
        return *m_cachedFileContent;

    // The file is read without the lock; should the path change meanwhile,
    // the new file is read.
    fs::path pathRead;
    // pathRead starts empty and the path does not, so the file is read at least once. If the read
    // throws, nothing is cached and the next call tries again.
    while (pathRead.compare(getPath()) != 0) {
        pathRead = getPath();
        lock.unlock();
        std::vector<std::byte> content = detail::readRegularFile(pathRead, m_maximumFileSize);
        lock.lock();
        m_cachedFileContent = std::move(content);
    }
    return *m_cachedFileContent;
}

void BinaryDataOption::setData(const std::vector<std::byte>& data)
{
    clearData();
    clearValue();
    m_inMemoryData = data;
}

void BinaryDataOption::clearData()
{
    {
        const std::lock_guard lock(m_cacheMutex);
        m_cachedFileContent.reset();
    }
    m_inMemoryData.reset();
}

void BinaryDataOption::setPath(const fs::path& path)
{
    // Both sources go first, so a path that `PathOption::setPath` rejects leaves the option empty
    // rather than with its former value.
    clearData();
    clearValue();
    PathOption::setPath(path);
}

LocalizableString BinaryDataOption::getValue() const
{
    if (m_inMemoryData)
        return LocalizableString("ov::options::BinaryDataOption", "%1% in-memory data")
            % to_SI_size(m_inMemoryData->size());
    return PathOption::getValue();
}

OptionNameValue BinaryDataOption::getNameValue() const
{
    if (!m_inMemoryData)
        return PathOption::getNameValue();
    const std::string base64 = encode_base64(*m_inMemoryData);
    std::wstring text(dataTextPrefix);
    // Base64 is plain ASCII, so each char widens to the same wchar_t: the bytes 1, 2, 3 give
    // "AQID" after the prefix.
    text.append(base64.begin(), base64.end());
    return { getIdentifier(), std::move(text) };
}

bool BinaryDataOption::hasValidValue() const
{
    // A path counts without a look at the file, so `getData` may still throw for a valid value.
    return !getPath().empty() || m_inMemoryData.has_value();
}

bool BinaryDataOption::isSameOption(const Option& other) const
{
    return dynamic_cast<const BinaryDataOption*>(&other) && FilePathOption::isSameOption(other);
}

// In-memory bytes are part of the value: two options holding different bytes
// never have the same value, even though neither has a path.
bool BinaryDataOption::isSameValue(const Option& other) const
{
    const auto* otherData = dynamic_cast<const BinaryDataOption*>(&other);
    if (!otherData || !isSameOption(other))
        return false;
    // An absent value never equals a present one, so an option with bytes differs from one with a
    // path.
    if (m_inMemoryData || otherData->m_inMemoryData)
        return m_inMemoryData == otherData->m_inMemoryData;
    return PathOption::isSameValue(other);
}

bool BinaryDataOption::tryAssign(const OptionNameValue& nameValue)
{
    if (nameValue.name != getIdentifier())
        return false;
    if (!nameValue.value.starts_with(dataTextPrefix)) {
        if (!PathOption::tryAssign(nameValue))
            return false;
        // Cleared only once the path is accepted, so a refused text leaves the bytes in place.
        clearData();
        return true;
    }
    auto bytes = decode_base64_to_bytes(
        to_plain_ascii_string(nameValue.value.substr(dataTextPrefix.size()), '?'));
    // Decoding comes before any clearing: a text that cannot be decoded leaves the former value as
    // it was.
    if (!bytes)
        return false;
    clearData();
    clearValue();
    m_inMemoryData = std::move(*bytes);
    return true;
}

bool BinaryDataOption::tryAssign(const Option& other)
{
    const auto* otherData = dynamic_cast<const BinaryDataOption*>(&other);
    if (!otherData || !isSameOption(other) || !other.hasValidValue())
        return false;
    if (!otherData->getPath().empty())
        setPath(otherData->getPath());
    else
        setData(otherData->getData());
    return true;
}

} // namespace ov::options
