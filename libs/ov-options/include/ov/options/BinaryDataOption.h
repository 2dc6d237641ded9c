#pragma once

#include <ov/options/Export.h>
#include <ov/options/FilePathOption.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace ov::options {

/// A block of bytes, held in memory or named by a file path whose content is
/// read (once, then cached) when the bytes are asked for. At most one of
/// path and in-memory data is set.
///
/// The value text is "data:application/octet-stream;base64," followed by the
/// bytes in base64, or the path. Only a regular file is ever read, and only
/// up to `getMaximumFileSize` bytes, so a text naming a device or a huge file
/// cannot exhaust memory.
///
/// Concurrent `getData` calls on one object are safe; any other operation
/// needs the object to itself. Copies start without cached file content.
/// Abstract: a concrete option supplies name, group and clone.
class OV_OPTIONS_EXPORT BinaryDataOption : public FilePathOption {
public:
    static constexpr std::uint64_t defaultMaximumFileSize = std::uint64_t { 256 } << 20;

    BinaryDataOption() = default;
    BinaryDataOption(const BinaryDataOption& other);
    BinaryDataOption(BinaryDataOption&& other) noexcept;
    BinaryDataOption& operator=(const BinaryDataOption& other);
    BinaryDataOption& operator=(BinaryDataOption&& other) noexcept;

    /// The bytes: the in-memory data, or the content of the file. Throws
    /// OptionErrorOf<std::runtime_error> (OptionError.h) "missing data"
    /// without either, and "unable to open file ..." or "unable to read
    /// file ..." when the file cannot be read, is not a regular file or is
    /// larger than the maximum file size.
    std::vector<std::byte> getData() const;
    /// Stores the bytes in memory and empties the path.
    void setData(const std::vector<std::byte>& data);
    /// Drops the in-memory data and the cached file content; the path stays.
    void clearData();

    /// The largest file `getData` reads.
    void setMaximumFileSize(std::uint64_t bytes) { m_maximumFileSize = bytes; }
    std::uint64_t getMaximumFileSize() const { return m_maximumFileSize; }

    /// Drops any data, then stores the path if the file-path rule accepts it.
    void setPath(const std::filesystem::path& path) override;

    LocalizableString getValue() const override;
    OptionNameValue getNameValue() const override;
    /// A path is stored, or in-memory data (even empty) is held.
    bool hasValidValue() const override;
    bool isSameOption(const Option& other) const override;
    /// The same path, or the same in-memory bytes.
    bool isSameValue(const Option& other) const override;
    /// A data text sets the bytes (false for invalid base64); any other text
    /// becomes the path as it is.
    bool tryAssign(const OptionNameValue& nameValue) override;
    bool tryAssign(const Option& other) override;

private:
    mutable std::mutex m_cacheMutex;
    mutable std::optional<std::vector<std::byte>> m_cachedFileContent; // guarded by m_cacheMutex
    std::optional<std::vector<std::byte>> m_inMemoryData;
    std::uint64_t m_maximumFileSize = defaultMaximumFileSize;
};

} // namespace ov::options
