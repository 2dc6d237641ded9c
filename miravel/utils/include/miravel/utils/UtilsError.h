#pragma once

#include <ov/base/Error.h>

namespace MIRAVEL::utils {

/// Base of every error the core utilities throw for bad input: a picture
/// or XML text they cannot take, arguments outside what a function accepts
/// (k-means clusters, density bins), a triangulation that cannot be made.
/// `catch (const UtilsError&)` tells such a case from a bug.
class UtilsError : public ov::Error {
public:
    ~UtilsError() override;

protected:
    UtilsError() = default;
    UtilsError(const UtilsError&) = default;
    UtilsError& operator=(const UtilsError&) = default;
};

/// A core-utilities error that is also the standard exception the function
/// documents, e.g. `UtilsErrorOf<std::runtime_error>`.
template <class StdException> using UtilsErrorOf = ov::ErrorOf<StdException, UtilsError>;

} // namespace MIRAVEL::utils
