#pragma once

#include <ov/base/Chromaticity.h>
#include <ov/image/ImageFwd.h>
#include <ov/imageio/Export.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace ov {

/// Reads one image from a file or from memory. A reader owns the image it
/// read until releaseImage hands it over. Concrete readers are owned and
/// destroyed through their own type; this interface has no virtual
/// destructor. A reader serves one thread at a time.
class OV_IMAGE_IO_EXPORT ImageReader {
public:
    using Chromaticity = ov::Chromaticity;
    using Primaries = ov::Primaries;

    /// Reads the file; true when an image was read and is now held.
    virtual bool readFile(const std::filesystem::path& path) = 0;
    /// Reads from `size` bytes at `data`, which need to stay valid during the
    /// call only; true when an image was read and is now held.
    virtual bool readMemory(const std::uint8_t* data, std::size_t size) = 0;
    /// Hands the held image over; empty when none is held.
    virtual std::unique_ptr<ImageBase> releaseImage() = 0;
    /// True when the held values are linear in light rather than
    /// display-encoded.
    virtual bool isImageLinearized() const = 0;
    /// The primaries the file states, if it states them; formats that cannot
    /// state them keep this empty answer.
    virtual std::optional<Primaries> getPrimaries() const { return std::nullopt; }
    /// The white point the file states, if it states it; formats that cannot
    /// state it keep this empty answer.
    virtual std::optional<Chromaticity> getWhitePoint() const { return std::nullopt; }

protected:
    ImageReader() = default;
    ImageReader(const ImageReader&) = default;
    ImageReader& operator=(const ImageReader&) = default;
    ~ImageReader() = default;
};

} // namespace ov
