#pragma once

// Forward declarations of the colour library's classes, for headers that
// only pass them around.

#include <memory>

namespace ov {

struct Spectrum;
struct SpectrumArray;
class CommonWavelengths;
class SpectrumResampler;
class ColorSpace;

class ColorTransform;
class MatrixColorTransform;
class IdentityColorTransform;
class TrichromaticColorTransform;
class GenericMatrixColorTransform;
class SpectralResampleColorTransform;

using ColorTransformPtr = std::shared_ptr<const ColorTransform>;
using MatrixColorTransformPtr = std::shared_ptr<const MatrixColorTransform>;

} // namespace ov
