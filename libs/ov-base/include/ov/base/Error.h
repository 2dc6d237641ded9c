#pragma once

#include <ov/base/Export.h>

namespace ov {

/// Base of every "this input is bad" exception of the ov- libraries: a damaged
/// or malformed file, archive, image or text. `catch (const ov::Error&)` tells
/// such a case from a bug, which stays a `std::logic_error` and never derives
/// from this.
///
/// Each library area (archive, image file, option, ...) derives its own base
/// from this one; its concrete types also derive from the standard exception
/// the interface documents, so `catch (const std::invalid_argument&)` keeps
/// working. `ErrorOf` joins the two.
class OV_BASE_EXPORT Error {
public:
    virtual ~Error();
    /// The message, as the standard exception carries it.
    virtual const char* what() const noexcept = 0;

protected:
    Error() = default;
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
};

/// A concrete bad-input exception: a `StdException` (for example
/// `std::invalid_argument`) that is also of the error family `Area`.
/// Exported, so that every library that throws or catches one instance
/// shares a single type identity.
template <class StdException, class Area = Error>
class OV_BASE_EXPORT ErrorOf : public StdException, public Area {
public:
    using StdException::StdException;
    const char* what() const noexcept override { return StdException::what(); }
};

} // namespace ov
