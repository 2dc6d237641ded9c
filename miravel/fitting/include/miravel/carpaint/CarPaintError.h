#pragma once

#include <ov/base/Error.h>

namespace MIRAVEL::carpaint {

/// Base of every error by which the car-paint records refuse their input:
/// a malformed legacy chunk or BRDF parameter string, flake data of the
/// material file that does not fit together, a representation tree that
/// lacks what a car paint needs. `catch (const CarPaintError&)` tells such
/// input from a bug.
class CarPaintError : public ov::Error {
public:
    ~CarPaintError() override;

protected:
    CarPaintError() = default;
    CarPaintError(const CarPaintError&) = default;
    CarPaintError& operator=(const CarPaintError&) = default;
};

/// A car-paint error that is also the standard exception the interface
/// documents, e.g. `CarPaintErrorOf<std::runtime_error>`.
template <class StdException> using CarPaintErrorOf = ov::ErrorOf<StdException, CarPaintError>;

} // namespace MIRAVEL::carpaint
