#pragma once

#include <ov/base/Error.h>

namespace lumf {

/// Base of every error that says a material file, or a value taken from one,
/// cannot be used: a damaged or unsupported file, a failed HDF5 call on it,
/// data of the wrong shape or kind. Texts name the file and the object
/// path where they are known. `catch (const MaterialFileError&)` tells such
/// a case from a bug; the concrete types are also the standard exception
/// each interface documents (`MaterialFileErrorOf<std::runtime_error>`).
class MaterialFileError : public ov::Error {
public:
    ~MaterialFileError() override;

protected:
    MaterialFileError() = default;
    MaterialFileError(const MaterialFileError&) = default;
    MaterialFileError& operator=(const MaterialFileError&) = default;
};

/// A material-file error that is also the standard exception `StdException`.
template <class StdException>
using MaterialFileErrorOf = ov::ErrorOf<StdException, MaterialFileError>;

} // namespace lumf
