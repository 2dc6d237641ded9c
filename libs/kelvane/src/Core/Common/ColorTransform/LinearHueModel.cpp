/*
 * Maps colours between Lab and a space in which lines of constant hue are straight, using two
 * grids built from Munsell renotation data. Both grids number their nodes alike, so a point
 * located in a cell of one grid can be carried to the other by applying its interpolation weights
 * to the same node numbers. LinearHueModelBuilder fills the model in a fixed order: pages, fits,
 * grids, hue adjustments and, last, cells. toLab() and fromLab() only read the result, and
 * getLinearHueModel() builds one instance on first use and shares it.
 */
#include <kelvane/Core/Common/ColorTransform/LinearHueModel.h>

#include "Core/Common/Assorted/AngleUnits.h"
#include "MunsellTable.h"

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/ColorTranslationChain.h>
#include <kelvane/Core/Common/ColorTransform/ColorTriple.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>
#include <kelvane/Core/Common/Interpolate/LinearInterpolate.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>

namespace kelvane {

namespace {

constexpr int numRings = 14; // chroma levels 1..14 around the axis
constexpr int numIntervals = 9; // lightness intervals
using angleunits::degreesPerRadian;
constexpr double d50White[3] = { 0.96422, 1.0, 0.82521 };

using Triple = std::array<double, 3>;

/// An angle difference brought into (-180, 180].
double wrap180(double d)
{
    d = std::fmod(d, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d <= -180.0)
        d += 360.0;
    return d;
}

// The last test catches rounding: a tiny negative hue such as -1e-20 becomes exactly 360 after the
// addition and has to read as 0.
double wrap360(double h)
{
    h = std::fmod(h, 360.0);
    if (h < 0.0)
        h += 360.0;
    return h >= 360.0 ? 0.0 : h;
}

Triple lchOf(const double* lab)
{
    Triple lch;
    labToLch(lab, lch.data());
    return lch;
}

/// Replaces the hue of a Lab triple, keeping L* and C*.
void setHue(double* lab, double hue)
{
    Triple lch = lchOf(lab);
    lch[2] = wrap360(hue);
    lchToLab(lch.data(), lab);
}

double hueOf(const double* lab)
{
    return lchOf(lab)[2];
}

double interpolate(const cDataCollection& x, const cDataCollection& y, double xq)
{
    double out = 0.0;
    linearInterpolate(x.data(), y.data(), nullptr, x.getNumItems(), xq, &out);
    return out;
}

/// Lab points whose hue has been moved along the stretch table.
void stretchHue(double* lab, const cDataCollection& from, const cDataCollection& to)
{
    setHue(lab, interpolate(from, to, hueOf(lab)));
}

// Each row holds a Lab position, the Lab colour whose hue it should get, and the widths in
// lightness, chroma and hue over which the effect fades. A width of 10000 makes lightness
// practically irrelevant.
const double hueCorrections[8][9] = {
    { 33, 10, -41, 33, 4, -44, 10000, 30, 20 },
    { 29, 40, -81, 29, 36, -83, 10000, 30, 20 },
    { 4, 2, -18, 4, -6, -18, 10, 30, 20 },
    { 5, 3, -20, 5, -6, -20, 10, 30, 20 },
    { 20, 6, -22, 20, -1, -26, 10, 30, 20 },
    { 20, 35, -7, 20, 38, 5, 15, 100, 20 },
    { 10, 35, -7, 10, 39, 6, 15, 100, 20 },
    { 0, 35, -7, 0, 40, 7, 15, 100, 20 },
};
// Lower corner (L*, C*, hue), upper corner, then the fading widths outside them: full effect for
// L* 0 to 50, C* 0 to 25 and hue 30 to 90.
const double neutralZone[9] = { 0, 0, 30, 50, 25, 90, 30, 30, 30 };
// Read as a pair of columns: 265 on the linear side corresponds to 280 on the Lab side, and hues
// up to 230 or from 305 on stay as they are. Both columns must rise, as each serves as the
// abscissa in one direction.
const double hueStretchTo[5] = { 0, 230, 280, 305, 360 };
const double hueStretchFrom[5] = { 0, 230, 265, 305, 360 };

} // namespace

// --- building ------------------------------------------------------------------

struct LinearHueModelBuilder {
    // Not owned; the model has to outlive the builder.
    cLinearHueModel& m;
    ColorTranslationChain yxyToXyz;
    ColorTranslationChain xyzToLab;
    ColorTranslationChain labToXyz;

    explicit LinearHueModelBuilder(cLinearHueModel& model)
        : m(model)
    {
        // Munsell renotation data are under illuminant C.
        ColorSpaceStruct yxy;
        initYxyDescriptor(yxy);
        yxy.m_whitePoint[0] = 98.041 / 100.0;
        yxy.m_whitePoint[1] = 1.0;
        yxy.m_whitePoint[2] = 118.103 / 100.0;
        ColorSpaceStruct xyz;
        xyz.setType(8);
        ColorSpaceStruct lab;
        lab.setType(3);
        yxyToXyz.m_adaptationMethod = 2;
        yxyToXyz.setSource(yxy);
        yxyToXyz.setDestination(xyz);
        xyzToLab.setSource(xyz);
        xyzToLab.setDestination(lab);
        labToXyz.setSource(lab);
        labToXyz.setDestination(xyz);
    }

    Triple toLab(const Triple& xyz)
    {
        Triple lab {};
        xyzToLab.apply(xyz.data(), lab.data());
        return lab;
    }

    std::vector<Triple> labPoints(const std::vector<Triple>& xyzPoints)
    {
        std::vector<Triple> lab;
        lab.reserve(xyzPoints.size());
        for (const Triple& p : xyzPoints)
            lab.push_back(toLab(p));
        return lab;
    }

    /// Least squares of (a*, b*) over (L*, C*) with the basis of `code`; null
    /// when the fit fails.
    std::unique_ptr<CMultiLinearCalculation> fitPage(const std::vector<Triple>& xyzPoints, int code)
    {
        std::vector<double> inputs;
        std::vector<double> targets;
        for (const Triple& lab : labPoints(xyzPoints)) {
            inputs.push_back(lab[0]);
            inputs.push_back(std::hypot(lab[1], lab[2]));
            targets.push_back(lab[1]);
            targets.push_back(lab[2]);
        }
        // Code 2 selects the quadratic basis, any other code the cubic one. The basis objects
        // belong to the model and not to the fit.
        auto fit = std::make_unique<CMultiLinearCalculation>(
            code == 2 ? &m.m_basisQuadratic : &m.m_basisCubic);
        if (fit->fit(static_cast<int>(xyzPoints.size()), inputs.data(), targets.data()) != 0)
            return nullptr;
        return fit;
    }

    // C is only the input of the fit. The chroma of the returned a*, b* can differ from it, which
    // is why pageColour() has to search for the right input.
    static Triple evaluate(CMultiLinearCalculation& fit, double L, double C)
    {
        const double in[2] = { L, C };
        double ab[2] = { 0.0, 0.0 };
        fit.evaluate(1, in, ab);
        return { L, ab[0], ab[1] };
    }

    // Groups the renotation rows into one list of XYZ points per hue name. Rows of one hue have to
    // be adjacent in the table, because any change of name opens a new page. Rows that do not
    // yield all six fields are skipped.
    std::vector<std::vector<Triple>> readPages()
    {
        std::vector<Triple> neutral;
        // Eleven greys from L* 0 to 100 start each page and tie its fit to the neutral axis.
        for (int i = 0; i <= 10; ++i) {
            const double lab[3] = { 10.0 * i, 0.0, 0.0 };
            Triple xyz {};
            labToXyz.apply(lab, xyz.data());
            neutral.push_back(xyz);
        }
        std::vector<std::vector<Triple>> pages;
        char previous[32] = "";
        for (int line = 0; line < munsell::renotationLineCount; ++line) {
            char name[32] = "";
            double value = 0, chroma = 0, x = 0, y = 0, Y = 0;
            if (std::sscanf(munsell::renotationLines[line], "%31s %lf %lf %lf %lf %lf", name,
                    &value, &chroma, &x, &y, &Y)
                != 6)
                continue;
            // The empty start value differs from any name that %s can read, so the first row opens
            // a page and pages.back() below has something to refer to. Both buffers hold 32
            // characters, enough for the 31 read and the terminator.
            if (std::strcmp(name, previous) != 0) {
                pages.push_back(neutral);
                std::strcpy(previous, name);
            }
            // The table lists x and y before Y; the chain expects Y first.
            const double yxy[3] = { Y, x, y };
            Triple xyz {};
            yxyToXyz.apply(yxy, xyz.data());
            const Triple lch = lchOf(toLab(xyz).data());
            if (lch[1] >= 200.0 || lch[1] <= 20.0)
                continue;
            // Dark reds and oranges are left out.
            if (lch[0] >= 0.0 && lch[0] <= 30.0 && lch[2] >= 0.0 && lch[2] <= 70.0)
                continue;
            pages.back().push_back(xyz);
        }
        return pages;
    }

    /// Anchors at C* 180 where a page has no data near them, so that the
    /// cubic fits do not run wild beyond the measured chromas.
    void addExtrapolatedAnchors(std::vector<Triple>& page)
    {
        // Taken before the loop, so that anchors added in it do not count as measured points and
        // suppress their neighbours.
        const std::vector<Triple> measured = labPoints(page);
        // The quadratic basis serves here, as it bends less than the cubic one beyond the data.
        std::unique_ptr<CMultiLinearCalculation> fit = fitPage(page, 2);
        if (!fit)
            return;
        for (int j = 0; j <= 9; ++j) {
            const Triple lab = evaluate(*fit, j * 100.0 / 9.0, 180.0);
            const bool near = std::any_of(measured.begin(), measured.end(), [&](const Triple& p) {
                return std::hypot(p[0] - lab[0], p[1] - lab[1], p[2] - lab[2]) < 20.0;
            });
            if (near)
                continue;
            Triple xyz {};
            labToXyzRelative(lab.data(), xyz.data());
            // labToXyzRelative() works relative to white, whereas the points of the page are
            // scaled to D50.
            for (int i = 0; i < 3; ++i)
                xyz[static_cast<size_t>(i)] *= d50White[i];
            // Written as a negated comparison so that a NaN chroma is reported too.
            if (!(lchOf(toLab(xyz).data())[1] > 75.0))
                detail::reportCheck("Lab[1] > 75", __FILE__, __LINE__);
            page.push_back(xyz);
        }
    }

    /// The colour of page p at L whose own chroma is C: the fit's input
    /// chroma is found by inverting the chroma it produces.
    Triple pageColour(int p, double L, double C)
    {
        CMultiLinearCalculation& fit = *m.m_pageFits[static_cast<size_t>(p)];
        auto chromaAt = [&](double cIn) {
            // The fit need not pass exactly through the axis, so zero chroma is pinned to zero
            // here.
            if (cIn == 0.0)
                return 0.0;
            const Triple lab = evaluate(fit, L, cIn);
            return std::hypot(lab[1], lab[2]);
        };
        double coarse[25];
        for (int j = 0; j <= 24; ++j)
            coarse[j] = chromaAt(10.0 * j);
        int bracket = -1;
        // There is no break: where the chroma of the fit rises and falls again, the last matching
        // interval wins, meaning the one with the highest input chroma.
        for (int j = 0; j <= 23; ++j) {
            if (coarse[j] <= C && C <= coarse[j + 1])
                bracket = j;
        }
        // Beyond what the fit reaches: the nearest end interval.
        if (bracket < 0)
            bracket = C < coarse[0] ? 0 : 23;
        double inputs[25];
        double chromas[25];
        // Refines the chosen interval in 24 steps. If C = 75 lies between chroma 68 at input 70
        // and 77 at input 80, the bracket is 7 and the inputs run from 70 to 80 about 0.42 apart.
        // Interpolating with the chromas as abscissa then gives the input that produces C.
        for (int n = 0; n <= 24; ++n) {
            inputs[n] = 10.0 * bracket + 10.0 * n / 24.0;
            chromas[n] = chromaAt(inputs[n]);
        }
        double cIn = 0.0;
        linearInterpolate(chromas, inputs, nullptr, 25, C, &cIn);
        if (cIn == 0.0)
            return { L, 0.0, 0.0 };
        return evaluate(fit, L, cIn);
    }

    // The first ten nodes are the grey axis, one per level, and have no ring or page; ring
    // therefore starts at 1. With 40 pages, level 1, ring 1, page 0 is node 10 + 14 * 40 = 570.
    int nodeIndex(int level, int ring, int page) const
    {
        return 10 + (level * numRings + (ring - 1)) * m.m_numPages + page;
    }

    // The steps depend on each other: anchors come before any cubic fit, sorted pages before the
    // grids, and all hue changes before the cells, which are built from the node positions as they
    // then stand.
    void build()
    {
        std::vector<std::vector<Triple>> pages = readPages();
        for (std::vector<Triple>& page : pages)
            addExtrapolatedAnchors(page);

        m.m_hueCorrections.resizeAndCopy(8, 9, &hueCorrections[0][0]);
        m.m_neutralZones.resizeAndCopy(1, 9, neutralZone);

        // Pages in the order of their hue at L* 50, C* 75.
        std::vector<double> hues;
        for (const std::vector<Triple>& page : pages) {
            std::unique_ptr<CMultiLinearCalculation> fit = fitPage(page, 3);
            const Triple lab = fit ? evaluate(*fit, 50.0, 75.0) : Triple { 0, 0, 0 };
            hues.push_back(hueOf(lab.data()));
        }
        std::vector<size_t> order(pages.size());
        std::iota(order.begin(), order.end(), 0);
        // Sorting makes neighbouring indices neighbouring hues, which buildCells() relies on when
        // it joins page p to p + 1. The sort is stable, so pages of equal hue keep their table
        // order.
        std::stable_sort(
            order.begin(), order.end(), [&](size_t a, size_t b) { return hues[a] < hues[b]; });
        m.m_hueStretchTo.resizeAndCopy(5, 1, hueStretchTo);
        m.m_hueStretchFrom.resizeAndCopy(5, 1, hueStretchFrom);

        m.m_numPages = static_cast<int>(pages.size());
        m.m_lightnessLevels.resize(cLinearHueModel::numLightnessLevels, 1);
        // The top level ends up a hair above 100, so that L* = 100 still lies below the upper face
        // of the last cell.
        for (int i = 0; i < cLinearHueModel::numLightnessLevels; ++i)
            m.m_lightnessLevels.getItem(i)[0] = i * 100.000000001 / 9.0;
        m.m_chromaLevels.resize(cLinearHueModel::numChromaLevels, 1);
        for (int k = 0; k < cLinearHueModel::numChromaLevels; ++k)
            m.m_chromaLevels.getItem(k)[0] = k * 200.0 / 14.0;
        m.m_pageFitCodes.assign(pages.size(), 3);
        for (size_t index : order) {
            const std::vector<Triple>& page = pages[index];
            auto collection = std::make_unique<cDataCollection>(0, 3, nullptr);
            for (const Triple& xyz : page)
                collection->addItem(xyz.data());
            m.m_pages.push_back(std::move(collection));
            m.m_pageFits.push_back(fitPage(page, 3));
        }
        // getLinearHueModel() catches std::bad_alloc and nothing else, so this type turns a
        // missing fit into its error code 2.
        for (const auto& fit : m.m_pageFits) {
            if (!fit)
                throw std::bad_alloc(); // the built-in table always fits
        }

        // Here 75 is the chroma of the colour itself, while the sorting above used 75 as the input
        // of the fit.
        m.m_pageHues.resize(m.m_numPages, 1);
        for (int p = 0; p < m.m_numPages; ++p)
            m.m_pageHues.getItem(p)[0] = wrap360(hueOf(pageColour(p, 50.0, 75.0).data()));

        buildGrids();
        correctHues();
        fadeNeutralZones();
        repairHueOrder();
        buildCells(m.m_linearGrid, m.m_linearCells);
        buildCells(m.m_labGrid, m.m_labCells);
    }

    double level(int i) const { return m.m_lightnessLevels.getItem(i)[0]; }
    double ring(int k) const { return m.m_chromaLevels.getItem(k)[0]; }

    // Each node gets the same lightness and nominal chroma in both grids. The linear grid keeps
    // the one hue of the page at all levels and rings, and the Lab grid takes the hue the page's
    // fit shows there, so the difference between the two is the hue bending to be modelled. The
    // zero fill supplies a* and b* of the axis nodes.
    void buildGrids()
    {
        const int count = 10 + 10 * numRings * m.m_numPages;
        m.m_linearGrid.resizeAndFill(count, 3, 0.0);
        m.m_labGrid.resizeAndFill(count, 3, 0.0);
        for (int i = 0; i < 10; ++i) {
            m.m_linearGrid.getItem(i)[0] = level(i);
            m.m_labGrid.getItem(i)[0] = level(i);
        }
        for (int i = 0; i < 10; ++i) {
            for (int k = 1; k <= numRings; ++k) {
                for (int p = 0; p < m.m_numPages; ++p) {
                    const int n = nodeIndex(i, k, p);
                    const double lch[3] = { level(i), ring(k), m.m_pageHues.getItem(p)[0] };
                    lchToLab(lch, m.m_linearGrid.getItem(n));
                    const Triple lab = pageColour(p, level(i), ring(k));
                    std::copy(lab.begin(), lab.end(), m.m_labGrid.getItem(n));
                }
            }
        }
    }

    // Shifts Lab hues near the listed positions, with a Gaussian falloff measured on the linear
    // grid. The records are not summed: the one with the largest weighted shift acts alone, so
    // overlapping records do not add up.
    void correctHues()
    {
        for (int n = 0; n < m.m_linearGrid.getNumItems(); ++n) {
            const Triple node = lchOf(m.m_linearGrid.getItem(n));
            double strongest = 0.0;
            for (int r = 0; r < 8; ++r) {
                const double* rec = m.m_hueCorrections.getItem(r);
                const Triple position = lchOf(rec);
                const double targetHue = std::atan2(rec[5], rec[4]) * degreesPerRadian;
                // The first row shows why wrapping is needed: its position has hue 283.7 and atan2
                // gives -84.8 for its target, a raw difference of 368.5 that stands for 8.5
                // degrees.
                const double shift = wrap180(position[2] - targetHue);
                const double dL = position[0] - node[0];
                const double dC = position[1] - node[1];
                const double dh = wrap180(position[2] - node[2]);
                const double w = std::exp(-(dL * dL / (rec[6] * rec[6])
                    + dC * dC / (rec[7] * rec[7]) + dh * dh / (rec[8] * rec[8])));
                const double candidate = shift * w;
                if (std::fabs(candidate) > std::fabs(strongest))
                    strongest = candidate;
            }
            if (strongest != 0.0) {
                double* lab = m.m_labGrid.getItem(n);
                setHue(lab, hueOf(lab) - strongest);
            }
        }
    }

    // Pulls Lab hues back towards the linear hue in and around the neutral zone. Inside it the
    // weight is 1 and the page hue replaces the Lab hue, including any shift from correctHues(),
    // so this has to run after that step. A node at L* 80 with chroma and hue inside the zone is
    // 30 away, one full width, and moves by exp(-1), about 37 percent.
    void fadeNeutralZones()
    {
        const double* z = m.m_neutralZones.getItem(0);
        for (int n = 0; n < m.m_linearGrid.getNumItems(); ++n) {
            const Triple node = lchOf(m.m_linearGrid.getItem(n));
            const double dL = std::max({ z[0] - node[0], node[0] - z[3], 0.0 });
            const double dC = std::max({ z[1] - node[1], node[1] - z[4], 0.0 });
            const double dh = std::max({ wrap180(z[2] - node[2]), wrap180(node[2] - z[5]), 0.0 });
            const double weight = std::exp(
                -(dC * dC / (z[7] * z[7]) + dL * dL / (z[6] * z[6]) + dh * dh / (z[8] * z[8])));
            double* lab = m.m_labGrid.getItem(n);
            const double labHue = hueOf(lab);
            setHue(lab, labHue + weight * wrap180(node[2] - labHue));
        }
    }

    // Lab hues have to rise from each page to the next, or the cells between them would fold over.
    // A page at 121 whose successor is at 120 is set just below it, to 119.9999988. That may put
    // it below its predecessor, which this pass has already visited, hence the repeated passes.
    void repairHueOrder()
    {
        for (int pass = 0; pass < 3; ++pass) {
            for (int i = 0; i < 10; ++i) {
                for (int k = 1; k <= numRings; ++k) {
                    for (int p = 0; p < m.m_numPages; ++p) {
                        double* lab = m.m_labGrid.getItem(nodeIndex(i, k, p));
                        // The modulo closes the circle: the last page is compared with the first,
                        // and wrap180() makes 355 against 5 count as rising.
                        const double nextHue
                            = hueOf(m.m_labGrid.getItem(nodeIndex(i, k, (p + 1) % m.m_numPages)));
                        if (wrap180(hueOf(lab) - nextHue) >= 0.0)
                            setHue(lab, 0.99999999 * nextHue);
                    }
                }
            }
        }
    }

    void buildCells(const cDataCollection& grid, std::vector<std::unique_ptr<cRadialCell>>& cells)
    {
        auto point = [&](int n) {
            const double* v = grid.getItem(n);
            return RadialPoint { v[0], v[1], v[2] };
        };
        // Cells are stored by lightness interval, then page, then ring. lookUp() computes
        // positions from this order, so the loops cannot be swapped on their own.
        cells.clear();
        for (int i = 0; i < numIntervals; ++i) {
            for (int p = 0; p < m.m_numPages; ++p) {
                const int q = (p + 1) % m.m_numPages;
                for (int c = 0; c < numRings; ++c) {
                    auto cell = std::make_unique<cRadialCell>();
                    if (c == 0) {
                        // Axis (lower, upper), then the first ring: page p + 1 and
                        // page p at the lower level, the same at the upper level.
                        const std::array<int, 6> items { i, i + 1, nodeIndex(i, 1, q),
                            nodeIndex(i, 1, p), nodeIndex(i + 1, 1, q), nodeIndex(i + 1, 1, p) };
                        std::array<RadialPoint, 6> corners;
                        for (size_t k = 0; k < 6; ++k)
                            corners[k] = point(items[k]);
                        makeWedgeCell(*cell, corners, items);
                    } else {
                        // Upper level first, outer ring first, page p before p + 1:
                        // the faces this cell shares with its neighbours (and the
                        // wedge) are then cut along the same diagonals, so that no
                        // gap opens where a Lab-side face is not flat.
                        std::array<int, 8> items {};
                        // The bits of the corner number choose level, ring and page. Corner 5,
                        // binary 101, is the lower level, the outer ring and page q.
                        for (int corner = 0; corner < 8; ++corner)
                            items[static_cast<size_t>(corner)] = nodeIndex(i + 1 - (corner >> 2),
                                c + 1 - ((corner >> 1) & 1), (corner & 1) ? q : p);
                        std::array<RadialPoint, 8> corners;
                        for (size_t k = 0; k < 8; ++k)
                            corners[k] = point(items[k]);
                        makeHexahedronCell(*cell, corners, items);
                    }
                    cells.push_back(std::move(cell));
                }
            }
        }
    }
};

// --- lookups -------------------------------------------------------------------

cLinearHueModel::cLinearHueModel()
    : m_basisQuadratic(2, 2, false)
    , m_basisCubic(2, 3, false)
    , m_lightnessLevels(0, 1, nullptr)
    , m_pageHues(0, 1, nullptr)
    , m_chromaLevels(0, 1, nullptr)
    , m_linearGrid(0, 3, nullptr)
    , m_labGrid(0, 3, nullptr)
    , m_hueCorrections(0, 9, nullptr)
    , m_neutralZones(0, 9, nullptr)
    , m_hueStretchTo(0, 1, nullptr)
    , m_hueStretchFrom(0, 1, nullptr)
{
}

cLinearHueModel::~cLinearHueModel() = default;

namespace {

// Locates p by the nodes of one grid and reads the result from the other through the shared node
// numbers. Nothing is written to out when the weights cannot be computed. A point outside the
// tetrahedron is not refused here, which lookUp() uses to extrapolate.
bool interpolateIn(
    const cRadialTetrahedron& t, const cDataCollection& values, const RadialPoint& p, double* out)
{
    double w[4];
    if (!t.weights(p, w))
        return false;
    double result[3] = { 0.0, 0.0, 0.0 };
    for (int k = 0; k < 4; ++k) {
        const double* v = values.getItem(t.itemIndex(k));
        for (int i = 0; i < 3; ++i)
            result[i] += w[k] * v[i];
    }
    std::copy(result, result + 3, out);
    return true;
}

bool interpolateInCell(
    const cRadialCell& cell, const cDataCollection& values, const RadialPoint& p, double* out)
{
    // The box test spares most cells the check of their tetrahedra.
    if (!cell.boxContains(p))
        return false;
    for (int k = 0; k < cell.m_count; ++k) {
        const cRadialTetrahedron& t = *cell.m_tetrahedra[static_cast<size_t>(k)];
        if (t.contains(p) && interpolateIn(t, values, p, out))
            return true;
    }
    return false;
}

} // namespace

// Tries three ways in turn: the cells expected from lightness and chroma, then all cells, then
// extrapolation from the nearest one. Returns 0 on success and 1 on failure, when out is left
// alone. The lightness must not be negative, as it is turned into an index; limited() sees to
// that.
int cLinearHueModel::lookUp(const std::vector<std::unique_ptr<cRadialCell>>& cells,
    const cDataCollection& values, const RadialPoint& point, double* out) const
{
    const double chroma = std::hypot(point[1], point[2]);
    // Rings are 200 / 14 apart, so chroma 50 gives 3.5 and interval 3.
    const int c = static_cast<int>(std::floor(14.0 * chroma * 0.005));
    if (c < numRings && !cells.empty()) {
        // The factor just under 0.01 keeps L* = 100 in interval 8 and not 9, which does not exist.
        const int l = std::min(
            static_cast<int>(std::floor(9.0 * point[0] * 0.0099999999999)), numIntervals - 1);
        // The edge between two nodes of a ring is a chord that runs inside the circle, so a point
        // just short of a ring can lie in the next cell outwards. Two intervals are therefore
        // tried; at the last ring the pair moves inwards to stay within the array.
        const int first = c == numRings - 1 ? c - 1 : c;
        // Hue is not used to guess the page, since Lab nodes have moved away from their page hues.
        for (int p = 0; p < m_numPages; ++p) {
            for (int interval = first; interval <= first + 1; ++interval) {
                const cRadialCell& cell
                    = *cells[static_cast<size_t>((l * m_numPages + p) * numRings + interval)];
                if (interpolateInCell(cell, values, point, out))
                    return 0;
            }
        }
    }
    for (const auto& cell : cells) {
        if (interpolateInCell(*cell, values, point, out))
            return 0;
    }
    // Outside every cell: extrapolate from the nearest one.
    const cRadialCell* nearest = nullptr;
    double nearestDistance = 0.0;
    for (const auto& cell : cells) {
        const double distance = minVolumeInCell(*cell, point);
        if (!nearest || distance < nearestDistance) {
            nearest = cell.get();
            nearestDistance = distance;
        }
    }
    // Only cells of six or three tetrahedra are handled, as the two middle candidates below are
    // picked by fixed position.
    if (!nearest || (nearest->m_count != 6 && nearest->m_count != 3))
        return 1;
    const int firstChoice = nearest->m_count == 6 ? 2 : 1;
    const cRadialTetrahedron& a = *nearest->m_tetrahedra[static_cast<size_t>(firstChoice)];
    const cRadialTetrahedron& b = *nearest->m_tetrahedra[static_cast<size_t>(firstChoice + 1)];
    // The candidate whose smallest face volume is larger is preferred.
    const cRadialTetrahedron& chosen = a.minFaceVolume(point) >= b.minFaceVolume(point) ? a : b;
    return interpolateIn(chosen, values, point, out) ? 0 : 1;
}

namespace {

bool finiteTriple(const double* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The limits on a* and b* form a square, so its corners reach chroma 256, past the outer ring at
// 200. Such points skip the quick search in lookUp() and may end in the extrapolation.
RadialPoint limited(const double* in)
{
    return { std::clamp(in[0], 0.0, 100.0), std::clamp(in[1], -181.0, 181.0),
        std::clamp(in[2], -181.0, 181.0) };
}

} // namespace

int cLinearHueModel::toLab(const double* in, double* out) const
{
    // C callers pass arbitrary doubles: a NaN would index no cell.
    if (!finiteTriple(in))
        return 1;
    // The hue is stretched before the search, because the linear cells are laid out in stretched
    // hues. fromLab() undoes it after its search, with the two columns exchanged.
    RadialPoint point = limited(in);
    stretchHue(point.data(), m_hueStretchFrom, m_hueStretchTo);
    return lookUp(m_linearCells, m_labGrid, point, out);
}

int cLinearHueModel::fromLab(const double* in, double* out) const
{
    if (!finiteTriple(in))
        return 1;
    // A local result keeps out unchanged on failure and holds the value while its hue is still
    // being moved back.
    double result[3];
    if (lookUp(m_labCells, m_linearGrid, limited(in), result) != 0)
        return 1;
    stretchHue(result, m_hueStretchTo, m_hueStretchFrom);
    std::copy(result, result + 3, out);
    return 0;
}

// --- the process-wide instance -------------------------------------------------

namespace {

struct ModelHolder {
    std::once_flag built;
    std::unique_ptr<cLinearHueModel> model;
};

ModelHolder& holder()
{
    // Destroyed with the library's other statics when it unloads.
    static ModelHolder instance;
    return instance;
}

} // namespace

struct LinearHueModelFactory {
    static std::unique_ptr<cLinearHueModel> make()
    {
        // The owner exists before the build starts, so a build that throws frees the half-filled
        // model.
        std::unique_ptr<cLinearHueModel> model(new cLinearHueModel());
        LinearHueModelBuilder(*model).build();
        return model;
    }
};

// Returns 0 and the shared model, or 2 when memory runs out, in which case the caller's pointer is
// not touched. Threads that arrive during the first build wait in call_once until it ends. The
// holder keeps ownership, so callers must not delete the model.
int getLinearHueModel(const cLinearHueModel*& model)
{
    ModelHolder& h = holder();
    try {
        // A build that throws leaves the flag unset: the next call tries again.
        std::call_once(h.built, [&] { h.model = LinearHueModelFactory::make(); });
    } catch (const std::bad_alloc&) {
        return 2;
    }
    model = h.model.get();
    return 0;
}

} // namespace kelvane
