#pragma once

#include <ov/base/Error.h>
#include <ov/color/Export.h>

namespace ov {

/// Base of every error that says colour data given to ov-color is bad: a
/// colour-space or white-point name no table knows, or spectral values that
/// do not match their wavelengths. `catch (const ColorDataError&)` tells such
/// data from a bug.
class OV_COLOR_EXPORT ColorDataError : public Error {
public:
    ~ColorDataError() override;

protected:
    ColorDataError() = default;
    ColorDataError(const ColorDataError&) = default;
    ColorDataError& operator=(const ColorDataError&) = default;
};

/// A colour data error that is also the standard exception the function
/// documents, e.g. `ColorDataErrorOf<std::runtime_error>` for an unknown
/// colour-space name.
template <class StdException> using ColorDataErrorOf = ErrorOf<StdException, ColorDataError>;

} // namespace ov
