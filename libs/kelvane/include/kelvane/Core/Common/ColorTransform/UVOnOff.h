#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/SpectralColorSpace.h>
#include <kelvane/Export.h>

#include <memory>
#include <vector>

namespace kelvane {

/// A spectrum measured without UV (N values on spectStart..spectEnd) followed
/// by one measured with UV (M values on the UVOn sampling), type 54, with the
/// measuring illuminant, correction factors (one row of N factors per key
/// value, keys ascending) and the UV excitation curve (null: the built-in one).
/// Ownership: owns every array; copies are deep. Thread safety: none.
/// Throws: `CheckFailure` "wlNum >= 0", "wlNum < getNumberOfBands()", "stepNum >=0",
/// "stepNum < mNumberOfCorectionFactorSteps" (`getCorrectionFactor`),
/// "num >=0", "num < mNumberOfCorectionFactorSteps" (`getCorrectionStep`).
class KELVANE_EXPORT ColorSpaceStructUVOnOff : public ColorSpaceStruct {
public:
    ColorSpaceStructUVOnOff();
    ColorSpaceStructUVOnOff(const ColorSpaceStructUVOnOff& other);
    ColorSpaceStructUVOnOff& operator=(const ColorSpaceStructUVOnOff& other);
    ~ColorSpaceStructUVOnOff() override;

    std::unique_ptr<DescriptionStruct> clone() const override;
    /// N + M.
    int getNumberOfDataElements() const override;
    bool isEqual(const DescriptionStruct* other) const override;
    /// Accepts 54 only.
    bool setType(int code) override;
    void copyFrom(const ColorSpaceStructUVOnOff& other);

    SpectralDefinition getMeasurementIlluminant() const { return m_measurementIlluminant; }
    /// 1.0 without a table; else the factor of wavelength wlNum (of the first
    /// sampling, on which the fluorescent part lies) in row stepNum.
    double getCorrectionFactor(int wlNum, int stepNum) const;
    double getCorrectionStep(int num) const;
    /// M, the bands of the UV-on sampling.
    int getNumberOfUVOnBands() const;

    bool m_useDifference = true;
    SpectralDefinition m_measurementIlluminant;
    double UVOnspectStart = 0.0;
    double UVOnspectEnd = 0.0;
    double UVOnspectStep = 0.0;
    std::unique_ptr<double[]> m_correctionFactors; ///< rows x N
    std::unique_ptr<double[]> m_correctionSteps; ///< rows
    int m_numberOfCorectionFactorSteps = 0;
    double m_excitationStart = 0.0;
    double m_excitationEnd = 0.0;
    double m_excitationStep = 0.0;
    std::unique_ptr<double[]> m_excitation;

    int getNumberOfExcitationValues() const;
};

/// Turns a UV on/off measurement into the spectrum (or XYZ) the sample shows
/// under the descriptor's own illuminant: the fluorescent part (the UV-on
/// spectrum on the first sampling minus the UV-off one, times the measuring
/// illuminant) is scaled by the ratio of UV excitation of the two
/// illuminants and the correction factors, and divided by the viewing
/// illuminant (0 where that is 0).
/// Thread safety: one thread at a time (work rows).
class KELVANE_EXPORT cColorSpaceUVOnOff final : public cColorSpace {
public:
    explicit cColorSpaceUVOnOff(const ColorSpaceStructUVOnOff& descriptor);
    ~cColorSpaceUVOnOff() override;
    void toSpectrum(const double* in, double* out) const override;
    void toXYZ(const double* in, double* out) const override;
    double uvRatio() const { return m_uvRatio; }

private:
    void fluorescentPart(const double* in, double* f) const;

    ColorSpaceStructUVOnOff m_descriptor;
    double m_uvRatio = 1.0;
    std::unique_ptr<cColorSpaceSpectral> m_spectral;
    std::unique_ptr<cColorSpaceSpectral> m_equalEnergy;
    int m_n = 0;
    int m_m = 0;
    std::vector<double> m_factors; ///< rows x N
    std::vector<double> m_steps;
    std::vector<double> m_viewing;
    std::vector<double> m_measuring;
    std::vector<double> m_wavelengths;
    std::vector<double> m_uvOnWavelengths;
    bool m_sameSampling = false;
};

/// Y, x, y relative to the descriptor's white chromaticity (black gives the
/// white's x, y; y = 0 gives black).
class KELVANE_EXPORT cColorSpaceYxy final : public cColorSpace {
public:
    explicit cColorSpaceYxy(const ColorSpaceStruct& descriptor);
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;

private:
    double xw;
    double yw;
};

} // namespace kelvane
