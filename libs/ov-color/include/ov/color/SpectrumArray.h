#pragma once

#include <ov/color/EigenTypes.h>

namespace ov {

/// Spectra that share one wavelength set: `values` holds one row per
/// spectrum and one column per wavelength. A plain value type.
struct SpectrumArray {
    VectorXf wavelengths;
    RowMajorMatrixXf values;
};

} // namespace ov
