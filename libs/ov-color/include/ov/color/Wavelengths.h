#pragma once

#include <ov/color/EigenTypes.h>
#include <ov/color/Export.h>
#include <ov/color/NameArgumentType.h>

#include <optional>

namespace ov {

struct Spectrum;
struct SpectrumArray;

/// @name Regular wavelength sets (nanometres, ascending)
/// @{
/// `count` values from `first` to `last`; the last value is exactly `last`.
/// Empty when first >= last or count is 0; a count of 1 gives just `last`.
OV_COLOR_EXPORT VectorXf getRegularWavelengths(float first, float last, WavelengthCount count);
/// Values from `first` to exactly `last`, spaced as close to `step` as a whole
/// number of intervals allows. Empty when first >= last; a step that is not
/// positive and finite gives just the two ends.
OV_COLOR_EXPORT VectorXf getRegularWavelengths(float first, float last, WavelengthInterval step);
/// `count` values from `first`, `step` apart. A count below 2 gives an empty set.
OV_COLOR_EXPORT VectorXf getRegularWavelengths(
    float first, WavelengthInterval step, WavelengthCount count);
/// @}

/// True when every interval equals the first one within 5e-5 nm.
OV_COLOR_EXPORT bool is_regular(const VectorXf& wavelengths);

/// (last - first) / (n - 1); 0 for fewer than two wavelengths.
OV_COLOR_EXPORT WavelengthInterval mean_interval(const VectorXf& wavelengths);

/// The wavelength set on which two spectral data sets are compared or
/// combined, and how the two sets relate. Both sets must hold at least one
/// wavelength.
class OV_COLOR_EXPORT CommonWavelengths {
public:
    explicit CommonWavelengths(std::optional<WavelengthInterval> requiredResolution = std::nullopt);
    CommonWavelengths(const VectorXf& first, const VectorXf& second,
        std::optional<WavelengthInterval> requiredResolution = std::nullopt);

    /// Recomputes the flags and the common set for two new sets.
    void setWavelengths(const VectorXf& first, const VectorXf& second);

    const VectorXf& getCommonWavelengths() const { return commonWavelengths; }
    const std::optional<WavelengthInterval>& getRequiredResolution() const
    {
        return requiredResolution;
    }
    bool isFirstSubsetOfSecond() const { return firstSubsetOfSecond; }
    bool isSecondSubsetOfFirst() const { return secondSubsetOfFirst; }

private:
    std::optional<WavelengthInterval> requiredResolution;
    bool firstSubsetOfSecond = false;
    bool secondSubsetOfFirst = false;
    VectorXf commonWavelengths;
};

/// The common set of two wavelength sets (see `CommonWavelengths`).
OV_COLOR_EXPORT VectorXf getCommonWavelengths(const VectorXf& first, const VectorXf& second,
    std::optional<WavelengthInterval> requiredResolution = std::nullopt);

/// @name Rectangle-rule integration weights
/// The first and last samples carry a whole interval; inner samples half of
/// each neighbouring interval. With `useMeanInterval` every sample weighs the
/// mean interval. Values that do not match the wavelengths throw
/// ColorDataErrorOf<std::invalid_argument>.
/// @{
/// One row per wavelength, one column per spectrum: a row vector of spectral
/// values times this matrix gives the weighted sums with each spectrum.
OV_COLOR_EXPORT RowMajorMatrixXf rectangularIntegrationMatrix(
    const SpectrumArray& spectra, bool useMeanInterval);
/// The spectrum's values times their weights.
OV_COLOR_EXPORT VectorXf rectangularIntegrationVector(
    const Spectrum& spectrum, bool useMeanInterval);
/// @}

} // namespace ov
