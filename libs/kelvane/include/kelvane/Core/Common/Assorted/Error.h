#pragma once

#include <kelvane/Export.h>

#include <stdexcept>

namespace kelvane {

/// Base of every exception Kelvane throws itself (out of memory stays
/// `std::bad_alloc`): `catch (const kelvane::Error&)` catches them all. The
/// library links against no other library of the program, so the family has
/// its own root; it has the same shape as the program's.
///
/// Each concrete type also derives, as its first base, from the standard
/// exception its interface documents (`ErrorOf`), so a `catch` of that
/// standard type keeps working, and `what()` is that exception's text.
class KELVANE_EXPORT Error {
public:
    virtual ~Error();
    /// The message, as the standard exception carries it.
    virtual const char* what() const noexcept = 0;

protected:
    Error() = default;
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
};

/// A concrete Kelvane exception: a `StdException` that is also a
/// `kelvane::Error`. Exported, so that a throw in the library and a catch
/// in a caller share one type identity.
template <class StdException> class KELVANE_EXPORT ErrorOf : public StdException, public Error {
public:
    using StdException::StdException;
    const char* what() const noexcept override { return StdException::what(); }
};

// Instantiated once, inside the library.
extern template class ErrorOf<std::invalid_argument>;
extern template class ErrorOf<std::runtime_error>;

/// Settings that describe nothing usable (for example a tone curve without
/// headroom).
using InvalidArgument = ErrorOf<std::invalid_argument>;
/// Something the operation needs is not there: a standard table the library
/// does not have, a profile the colour-management module would not write.
using Unavailable = ErrorOf<std::runtime_error>;

} // namespace kelvane
