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

    SpectralDefinition getMeasurementIlluminant() const { return mMeasurementIlluminant; }
    /// 1.0 without a table; else the factor of wavelength wlNum (of the first
    /// sampling, on which the fluorescent part lies) in row stepNum.
    double getCorrectionFactor(int wlNum, int stepNum) const;
    double getCorrectionStep(int num) const;
    /// M, the bands of the UV-on sampling.
    int getNumberOfUVOnBands() const;

    bool mUseDifference = true;
    SpectralDefinition mMeasurementIlluminant;
    double UVOnspectStart = 0.0;
    double UVOnspectEnd = 0.0;
    double UVOnspectStep = 0.0;
    std::unique_ptr<double[]> mCorrectionFactors; ///< rows x N
    std::unique_ptr<double[]> mCorrectionSteps; ///< rows
    int mNumberOfCorectionFactorSteps = 0;
    double mExcitationStart = 0.0;
    double mExcitationEnd = 0.0;
    double mExcitationStep = 0.0;
    std::unique_ptr<double[]> mExcitation;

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
    double uvRatio() const { return mUVRatio; }

private:
    void fluorescentPart(const double* in, double* f) const;

    ColorSpaceStructUVOnOff mDescriptor;
    double mUVRatio = 1.0;
    std::unique_ptr<cColorSpaceSpectral> mSpectral;
    std::unique_ptr<cColorSpaceSpectral> mEqualEnergy;
    int mN = 0;
    int mM = 0;
    std::vector<double> mFactors; ///< rows x N
    std::vector<double> mSteps;
    std::vector<double> mViewing;
    std::vector<double> mMeasuring;
    std::vector<double> mWavelengths;
    std::vector<double> mUVOnWavelengths;
    bool mSameSampling = false;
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
