#pragma once

#include <kelvane/Core/Common/ColorTransform/DescriptionStruct.h>
#include <kelvane/Core/Common/ColorTransform/SpectralDefinition.h>
#include <kelvane/Export.h>

#include <array>
#include <memory>

namespace kelvane {

/// The colour-space descriptor: what a vector of doubles means. The type
/// code `m_type` names the space (3 CIELAB, 4 CIE LCh, 8 XYZ, 2 spectral,
/// 14 to 25 CIECAM02 correlates, 28 and 29 Adobe RGB and sRGB, ...), the
/// other fields give the observer, the white, the spectral sampling, the
/// viewing conditions of the appearance models and the value ranges.
///
/// The fields are public: callers fill descriptors by direct assignment.
/// `m_min` and `m_max`, when present, hold `getNumberOfDataElements()` values;
/// null means the type's default ranges (`getDefaultMin`, `getDefaultMax`).
/// `m_brightnessCount` entries of the two brightness arrays are used, never
/// more than 8.
///
/// The compound codes 35 to 54 belong to subclasses that carry the fields
/// those spaces need; this class refuses them in `setType`.
///
/// Ownership: the descriptor owns its range arrays and spectral definition;
/// copies are deep. Thread safety: none.
/// Throws: `setMax` with an element index outside the type's elements throws
/// `CheckFailure` "dimNum<getNumberOfDataElements()" (or "dimNum >= 0").
class KELVANE_EXPORT ColorSpaceStruct : public DescriptionStruct {
public:
    static constexpr int maxBrightnessEntries = 8;

    int m_type = 0;
    int m_observer = 0;
    double m_observerAge = 32.0;
    double m_observerFieldSize = 2.0;
    double m_whitePoint[3] = { 0.96422, 1.0, 0.82521 };
    bool m_useIlluminant = false;
    SpectralDefinition m_illuminant;
    double spectStart = 0.0;
    double spectEnd = 0.0;
    double spectStep = 0.0;
    int m_spectralMethod = 4;
    double m_yb = 50.0;
    double m_la = 300.0;
    double m_c = 0.69;
    double m_nc = 1.0;
    double m_fll = 1.0;
    double m_f = 1.0;
    int m_brightnessCount = 6;
    double m_brightnessLa[maxBrightnessEntries] = { 0.0, 15.0, 31.8, 40.0, 80.0, 10000000.0 };
    double m_brightnessFactor[maxBrightnessEntries] = { 1.0, 1.0, 0.95, 0.9, 0.7, 0.0 };
    double m_gamma = 1.0;
    bool m_emissive = false;
    std::unique_ptr<double[]> m_min;
    std::unique_ptr<double[]> m_max;

    ColorSpaceStruct();
    ColorSpaceStruct(const ColorSpaceStruct& other);
    ColorSpaceStruct& operator=(const ColorSpaceStruct& other);
    ~ColorSpaceStruct() override;

    std::unique_ptr<DescriptionStruct> clone() const override;
    int getNumberOfDataElements() const override;
    bool isEqual(const DescriptionStruct* other) const override;
    /// The stored bound when a range array exists (0.0 for an element the
    /// type does not have), else the type's default.
    double getMin(int dim) const override;
    double getMax(int dim) const override;

    /// Stores `code` and drops the range arrays; false, changing nothing,
    /// for the compound codes 35 to 54 that only a subclass can carry.
    virtual bool setType(int code);
    virtual int getType() const;
    /// Whether a compound source and destination share one reduced-spectrum
    /// model; never for a plain descriptor.
    virtual bool sharesModelWith(const ColorSpaceStruct& other) const;
    virtual int getNumberOfIlluminants() const;
    /// The plain space of the values; for a plain descriptor, a copy of it.
    virtual ColorSpaceStruct& getBaseSpace(ColorSpaceStruct& out, int which) const;
    /// The spectral space the values live in; for a plain descriptor, a
    /// default descriptor.
    virtual ColorSpaceStruct& getSpectralSpace(ColorSpaceStruct& out) const;

    /// Makes this descriptor's `ColorSpaceStruct` fields a copy of `other`'s.
    void copyFrom(const ColorSpaceStruct& other);
    /// Sets the upper bound of one element, creating the array from the
    /// type's defaults first.
    void setMax(int dimNum, double value);
    bool hasDefaultRanges() const;
    /// `isEqual` without the ranges, and requiring both to take the white
    /// from the illuminant when this one does.
    bool isSameDescription(const ColorSpaceStruct& other) const;
    bool hasSameWhite(const ColorSpaceStruct& other) const;
    /// Viewing conditions preset 0 to 6 (Yb, LA, c, Nc, FLL, F); another
    /// preset changes nothing.
    void setViewingConditions(int preset);
    /// The white a white-dependent space works with: the illuminant's when
    /// `m_useIlluminant` is set, otherwise `m_whitePoint`.
    std::array<double, 3> getWhitePoint() const;
    /// The number of spectral bands of the sampling; 0 for a sampling that
    /// gives none (no step, end before start, not finite).
    int getNumberOfBands() const;

protected:
    /// What a successful `setType` does, for the subclasses' own `setType`.
    void storeType(int code);

private:
    bool equalsExceptRanges(const ColorSpaceStruct& other, bool bothUseIlluminant) const;
};

/// The default lower and upper bound of element `dim` for the descriptor's type.
KELVANE_EXPORT double getDefaultMin(const ColorSpaceStruct& descriptor, int dim);
KELVANE_EXPORT double getDefaultMax(const ColorSpaceStruct& descriptor, int dim);
/// The plain space of the first triple of a compound code (0 for none).
KELVANE_EXPORT int getBaseType(int code);
/// The space of the second triple of a Lab-Lab code (0 for none).
KELVANE_EXPORT int getSecondBaseType(int code);

} // namespace kelvane
