#pragma once

#include <ov/base/Error.h>

namespace MIRAVEL::numerics {

/// Base of every error by which the numerics (minimizers, multi-flux engine, layer solver)
/// refuse their input: a cost function that an algorithm cannot take, a value outside its
/// range, sizes that do not match, a decomposition that fails. `catch (const NumericsError&)`
/// tells such input from a bug.
class NumericsError : public ov::Error {
public:
    ~NumericsError() override;

protected:
    NumericsError() = default;
    NumericsError(const NumericsError&) = default;
    NumericsError& operator=(const NumericsError&) = default;
};

/// A numerics error that is also the standard exception the interface documents, e.g.
/// `NumericsErrorOf<std::invalid_argument>` for a cost function that is not real-valued.
template <class StdException> using NumericsErrorOf = ov::ErrorOf<StdException, NumericsError>;

} // namespace MIRAVEL::numerics
