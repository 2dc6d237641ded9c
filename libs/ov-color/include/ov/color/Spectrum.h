#pragma once

#include <ov/color/EigenTypes.h>
#include <ov/color/Export.h>

namespace ov {

/// One spectrum: wavelengths in nanometres (ascending) and one value per
/// wavelength. A plain value type.
struct Spectrum {
    VectorXf wavelengths;
    VectorXf values;
};

/// Spectra that share one wavelength set: `values` holds one row per
/// spectrum and one column per wavelength. A plain value type.
struct SpectrumArray {
    VectorXf wavelengths;
    RowMajorMatrixXf values;
};

} // namespace ov
