#pragma once

#include <kelvane/Export.h>

namespace kelvane {

/// One conversion step of a translation chain. Between steps colours pass as
/// CIE XYZ relative to a white of Y = 1 (spectral steps pass spectra). Every
/// operation reads its input array and writes its output array; none
/// reports an error (values outside a space's domain give what the formulas
/// give) and none changes the step, so a built step may be shared by
/// threads. An operation a class does not implement is the one shared empty
/// operation, which leaves the output untouched.
///
/// The chain calls `convert` for mode 0 and `toXYZ`, `fromXYZ`,
/// `toSpectrum`, `fromSpectrum`, `toComponents`, `fromComponents` for modes 1
/// to 6. Steps are owned by their chain and deleted through this class.
class KELVANE_EXPORT cColorSpace {
public:
    virtual ~cColorSpace();
    /// This space's values to connection XYZ (spectral steps: spectrum to XYZ).
    virtual void toXYZ(const double* in, double* out) const;
    /// Connection XYZ to this space's values.
    virtual void fromXYZ(const double* in, double* out) const;
    virtual void toSpectrum(const double* in, double* out) const;
    virtual void fromSpectrum(const double* in, double* out) const;
    virtual void toComponents(const double* in, double* out) const;
    virtual void fromComponents(const double* in, double* out) const;
    /// A whole conversion done by one object (direct converters, densities).
    virtual void convert(const double* in, double* out) const;

    cColorSpace(const cColorSpace&) = delete;
    cColorSpace& operator=(const cColorSpace&) = delete;

protected:
    cColorSpace() = default;
};

} // namespace kelvane
