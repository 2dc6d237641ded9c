#pragma once

#include <ov/base/Error.h>
#include <ov/options/Export.h>

namespace ov::options {

/// Base of every error that says an option's value cannot be used: the data
/// a binary-data option names is missing or unreadable, or the file system
/// refuses to look at a path given as a value. `catch (const OptionError&)`
/// tells such a value from a bug.
class OV_OPTIONS_EXPORT OptionError : public ov::Error {
public:
    ~OptionError() override;

protected:
    OptionError() = default;
    OptionError(const OptionError&) = default;
    OptionError& operator=(const OptionError&) = default;
};

/// An option error that is also the standard exception the option
/// documents, e.g. `OptionErrorOf<std::runtime_error>` for "missing data".
template <class StdException> using OptionErrorOf = ov::ErrorOf<StdException, OptionError>;

} // namespace ov::options
