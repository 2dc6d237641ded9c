#pragma once

#include <ov/base/Error.h>
#include <ov/imageio/Export.h>

#include <stdexcept>

namespace ov {

/// Base of every "this image file is bad" exception of the image readers:
/// truncated, damaged or oversized data, files that do not open, and
/// failures of the image libraries underneath. Those are wrapped at the
/// library's border with their text in ours, and stay reachable as nested
/// exceptions (std::rethrow_if_nested).
class OV_IMAGE_IO_EXPORT ImageFileError : public Error {
public:
    ~ImageFileError() override;

protected:
    ImageFileError() = default;
    ImageFileError(const ImageFileError&) = default;
    ImageFileError& operator=(const ImageFileError&) = default;
};

/// Image data that cannot be read: a std::runtime_error, as the readers
/// document, of the image file family.
class OV_IMAGE_IO_EXPORT ImageFileReadError : public ErrorOf<std::runtime_error, ImageFileError> {
public:
    using ErrorOf::ErrorOf;
    ~ImageFileReadError() override;
};

} // namespace ov
