#pragma once

#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Core/Common/ComputationalGeometry/RadialTetrahedron.h>
#include <kelvane/Core/Common/LinearCal/CalcFunction.h>
#include <kelvane/Core/Common/LinearCal/LinearCalculation.h>
#include <kelvane/Export.h>

#include <memory>
#include <vector>

namespace kelvane {

/// The hue-linear Lab model: a Lab-like space in which the lines of constant
/// Munsell hue are straight rays from the neutral axis. Built once per
/// process from the Munsell renotation data: least-squares fits of each
/// Munsell hue page give a cylindrical grid of nodes in both spaces (10
/// lightness levels, 14 chroma rings, one sector per page), cut into
/// tetrahedra; `toLab` and `fromLab` interpolate inside them.
///
/// Obtained only through `getLinearHueModel`; never changed after it is
/// built. Thread safety: `toLab` and `fromLab` only read and may run on any
/// number of threads. Released when the library unloads.
class KELVANE_EXPORT cLinearHueModel {
public:
    static constexpr int numLightnessLevels = 10;
    static constexpr int numChromaLevels = 15;

    /// Hue-linear Lab to CIE Lab; `in` and `out` may be the same storage.
    /// 0 when a value was produced; 1, out untouched, when no cell gives one
    /// or the input is not finite.
    int toLab(const double* in, double* out) const;
    /// CIE Lab to hue-linear Lab; the same conventions.
    int fromLab(const double* in, double* out) const;

    int numPages() const { return m_numPages; }
    /// The CIE Lab hue (degrees) of page p at L* 50, C* 75.
    double pageHue(int p) const { return m_pageHues.getItem(p)[0]; }

    cLinearHueModel(const cLinearHueModel&) = delete;
    cLinearHueModel& operator=(const cLinearHueModel&) = delete;
    ~cLinearHueModel();

private:
    friend struct LinearHueModelBuilder;
    friend struct LinearHueModelFactory;
    cLinearHueModel();

    int lookUp(const std::vector<std::unique_ptr<cRadialCell>>& cells,
        const cDataCollection& values, const RadialPoint& point, double* out) const;

    CPolynomialFunction m_basisQuadratic;
    CPolynomialFunction m_basisCubic;
    std::vector<std::unique_ptr<CMultiLinearCalculation>> m_pageFits;
    int m_numPages = 0;
    cDataCollection m_lightnessLevels;
    cDataCollection m_pageHues;
    cDataCollection m_chromaLevels;
    cDataCollection m_linearGrid;
    cDataCollection m_labGrid;
    std::vector<std::unique_ptr<cRadialCell>> m_linearCells;
    std::vector<std::unique_ptr<cRadialCell>> m_labCells;
    std::vector<std::unique_ptr<cDataCollection>> m_pages;
    std::vector<int> m_pageFitCodes;
    cDataCollection m_hueCorrections;
    cDataCollection m_neutralZones;
    cDataCollection m_hueStretchTo;
    cDataCollection m_hueStretchFrom;
};

/// The process-wide model, built on the first call (other threads wait and
/// get the same instance). 0; 2 when memory ran out while building (nothing
/// is kept, and the next call tries again).
KELVANE_EXPORT int getLinearHueModel(const cLinearHueModel*& model);

/// The light-weight hue linearisation of the colour-harmony functions: L and
/// C pass through, the hue (degrees, any value) is mapped sector by sector
/// by a polynomial. A hue that is not a number gives 0. Always 0.
KELVANE_EXPORT int hueToLinearHue(
    double L, double C, double h, double* outL, double* outC, double* outH);
KELVANE_EXPORT int linearHueToHue(
    double L, double C, double h, double* outL, double* outC, double* outH);

} // namespace kelvane
