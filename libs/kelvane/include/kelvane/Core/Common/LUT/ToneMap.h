#pragma once

#include <kelvane/Core/Common/LinearCal/MatrixDC.h>
#include <kelvane/Export.h>

namespace kelvane {

/// Settings of a tone map as the C interface hands them over.
/// Ownership: belongs to the caller of the C interface.
class KELVANE_EXPORT cKV_ToneMap {
public:
    virtual ~cKV_ToneMap();
    /// 0 for the simple HSV tone map, the only kind.
    virtual int toneMapType() const = 0;

protected:
    cKV_ToneMap() = default;
    cKV_ToneMap(const cKV_ToneMap&) = default;
    cKV_ToneMap& operator=(const cKV_ToneMap&) = default;
};

/// The three parameters of the HSV tone map.
class KELVANE_EXPORT cKV_ToneMap_SimpleHSV final : public cKV_ToneMap {
public:
    cKV_ToneMap_SimpleHSV(double kneeValue, double scaleValue, double shapeValue);
    int toneMapType() const override;

    double knee;
    double scale;
    double shape;
};

/// The identity tone map: colours pass unchanged, scale factor 1.
/// Thread safety: no state.
class KELVANE_EXPORT cToneMapBase {
public:
    cToneMapBase() = default;
    virtual ~cToneMapBase();
    cToneMapBase(const cToneMapBase&) = delete;
    cToneMapBase& operator=(const cToneMapBase&) = delete;

    /// Maps one XYZ triple relative to the PCS white (D50, white Y = 1).
    /// `source` and `destination` may be the same array.
    virtual void apply(const float source[3], float destination[3]) const;
    /// The factor by which a LUT object's matrix divides its input.
    virtual double scaleFactor() const;
};

/// Compresses the red, green and blue of linear Adobe RGB (1998) above a knee
/// through one 1024-point tone curve that ends at exactly 1, and keeps the
/// hue of the incoming colour.
///
/// The curve is the identity up to the knee; above it, it rises ever more
/// slowly towards 1 at `scale`: for `shape` 1 with a constant rate of decay,
/// for any other shape following exp(-x^shape).
///
/// Ownership: owns its two curves. Thread safety: immutable after
/// construction; `apply` may run on several threads.
/// Throws: `kelvane::InvalidArgument` (a std::invalid_argument) "Invalid tone-map settings" when a
/// setting is not finite, `knee` < 0, `scale` <= 0, `shape` <= 0, or the curve's value at the knee
/// is 1 or more (no headroom left); std::bad_alloc.
class KELVANE_EXPORT cToneMapHSV final : public cToneMapBase {
public:
    static constexpr int curvePoints = 1024;

    cToneMapHSV(double kneeValue, double scaleValue, double shapeValue);
    void apply(const float source[3], float destination[3]) const override;
    double scaleFactor() const override;

    const cMatrixDC& inputCurve() const { return curveInput; }
    const cMatrixDC& outputCurve() const { return curveOutput; }

    /// Whether the settings make a curve (the conditions above).
    static bool validSettings(double knee, double scale, double shape);

private:
    /// The curve above the knee for shape 1; false when it stays the identity.
    bool bendExponential(int k, double g, double r);
    void bendFallOff(int k, double g, double r, double shape);
    void normalise(int k);
    double lookUp(double value) const;

    cMatrixDC curveInput;
    cMatrixDC curveOutput;
    double scale;
};

} // namespace kelvane
