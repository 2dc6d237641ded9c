#pragma once

#include <ov/base/Error.h>
#include <ov/base/Export.h>

namespace ov {

/// Base of every error that says a text is malformed: bytes that are not the
/// encoding a conversion expects ("bad conversion", a `std::range_error`),
/// or a text that had to be a number and is not one. `catch (const
/// TextError&)` tells such a text from a bug; a format string with an
/// unknown directive is a bug and stays a plain `std::invalid_argument`.
class OV_BASE_EXPORT TextError : public Error {
public:
    ~TextError() override;

protected:
    TextError() = default;
    TextError(const TextError&) = default;
    TextError& operator=(const TextError&) = default;
};

/// A text error that is also the standard exception the function documents,
/// e.g. `TextErrorOf<std::range_error>` for malformed UTF-8.
template <class StdException> using TextErrorOf = ErrorOf<StdException, TextError>;

} // namespace ov
