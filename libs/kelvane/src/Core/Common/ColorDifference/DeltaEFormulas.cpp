/*
 * Implements the colour difference of two Lab triples for CIE 1976, CIE 1994, CMC l:c and
 * CIEDE2000. CIE 1994 and CMC start from the squared lightness, chroma and hue differences of
 * pairDifferences and divide them by their own weights. CIEDE2000 rescales the a axis first and
 * therefore forms its own differences, in radians. Each clone makes a new object with the same
 * parameters.
 */
#include <kelvane/Core/Common/ColorDifference/DeltaE.h>

#include "Core/Common/Assorted/AngleUnits.h"

#include <cmath>

namespace kelvane {

namespace {

using angleunits::degreesPerRadian;
using angleunits::pi;
constexpr double twentyFiveToTheSeventh = 6103515625.0;

double chroma(const double* lab)
{
    return std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]);
}

/// The squared differences every formula starts from; the hue term is
/// formed in the order that keeps it stable and is never negative.
struct PairDifferences {
    // Chroma of the first and of the second sample.
    double c1;
    double c2;
    double dL2;
    double dC2;
    double dH2;
};

PairDifferences pairDifferences(const double* lab1, const double* lab2)
{
    PairDifferences d {};
    d.c1 = chroma(lab1);
    d.c2 = chroma(lab2);
    const double dL = lab1[0] - lab2[0];
    const double da = lab1[1] - lab2[1];
    const double db = lab1[2] - lab2[2];
    const double dC = d.c1 - d.c2;
    d.dL2 = dL * dL;
    d.dC2 = dC * dC;
    // Hue has no direct difference here: it is what remains of the squared distance after
    // lightness and chroma. For (50, 3, 4) and (50, 0, 5) both chromas are 5, so dC2 is 0 and dH2
    // is 9 + 1 = 10.
    d.dH2 = (db * db + (d.dL2 + da * da)) - d.dL2 - d.dC2;
    // Rounding can push the remainder just below zero for samples of equal hue.
    if (d.dH2 < 0.0)
        d.dH2 = 0.0;
    return d;
}

double seventhPowerRatio(double c)
{
    const double c7 = std::pow(c, 7.0);
    // Rises from 0 at c = 0 through about 0.707 at c = 25 towards 1.
    return std::sqrt(c7 / (c7 + twentyFiveToTheSeventh));
}

} // namespace

// --- CIE 1976 ----------------------------------------------------------------

double cCIE1976ColorDifference::colorDifference(const double* lab1, const double* lab2) const
{
    const double dL = lab1[0] - lab2[0];
    const double da = lab1[1] - lab2[1];
    const double db = lab1[2] - lab2[2];
    return std::sqrt(dL * dL + da * da + db * db);
}

std::unique_ptr<cDeltaEBase> cCIE1976ColorDifference::clone() const
{
    return std::make_unique<cCIE1976ColorDifference>();
}

// --- CIE 1994 ----------------------------------------------------------------

cCIE1994ColorDifference::cCIE1994ColorDifference(double kL, double kC, double kH, int chromaMode)
    : m_kl(kL)
    , m_kc(kC)
    , m_kh(kH)
    , m_chromaMode(chromaMode)
{
}

double cCIE1994ColorDifference::colorDifference(const double* lab1, const double* lab2) const
{
    const PairDifferences d = pairDifferences(lab1, lab2);
    // The mode answers two separate questions: whose chroma weights the result, and which
    // constants apply. A value that matches none of the named modes gets the geometric mean with
    // the 0.048 and 0.014 constants.
    const bool referenceChroma
        = m_chromaMode == kReferenceChromaGraphicArts || m_chromaMode == kReferenceChromaTextiles;
    const bool graphicArts
        = m_chromaMode == kReferenceChromaGraphicArts || m_chromaMode == kMeanChromaGraphicArts;
    // Chroma 4 and 9 give 4 with the reference modes and 6 with the geometric mean. Only the mean
    // is unchanged when the samples are swapped.
    const double weightChroma = referenceChroma ? d.c1 : std::sqrt(d.c1 * d.c2);
    const double k1 = graphicArts ? 0.045 : 0.048;
    const double k2 = graphicArts ? 0.015 : 0.014;
    // With the 0.045 and 0.015 constants, a weighting chroma of 20 gives sC = 1.9 and sH = 1.3, so
    // chroma differences are damped more than hue differences.
    const double sC = 1.0 + k1 * weightChroma;
    const double sH = 1.0 + k2 * weightChroma;
    return std::sqrt(
        d.dC2 / (sC * sC * m_kc * m_kc) + d.dL2 / (m_kl * m_kl) + d.dH2 / (sH * sH * m_kh * m_kh));
}

std::unique_ptr<cDeltaEBase> cCIE1994ColorDifference::clone() const
{
    return std::make_unique<cCIE1994ColorDifference>(m_kl, m_kc, m_kh, m_chromaMode);
}

// --- CMC l:c -----------------------------------------------------------------

cCMCColorDifference::cCMCColorDifference(double lightnessWeight, double chromaWeight)
    : m_lightnessWeight(lightnessWeight)
    , m_chromaWeight(chromaWeight)
{
}

double cCMCColorDifference::colorDifference(const double* lab1, const double* lab2) const
{
    const PairDifferences d = pairDifferences(lab1, lab2);
    const double l1 = lab1[0];
    // All the weights come from the first sample, so swapping the samples can change the result. A
    // lightness of 50 gives about 1.088; below 16 the weight is constant.
    const double sL = l1 < 16.0 ? 0.511 : 0.040975 * l1 / (1.0 + 0.01765 * l1);
    const double sC = 0.0638 * d.c1 / (1.0 + 0.0131 * d.c1) + 0.638;
    const double c1Fourth = d.c1 * d.c1 * d.c1 * d.c1;
    // Near 0 for greys, which makes sH equal to sC, and near 1 for strong chroma, where the hue
    // factor t takes full effect.
    const double f = std::sqrt(c1Fourth / (c1Fourth + 1900.0));
    double h1 = 0.0;
    // A neutral first sample has no hue and keeps 0; it also has f = 0, so t does not matter then.
    if (lab1[1] != 0.0 || lab1[2] != 0.0) {
        h1 = std::atan2(lab1[2], lab1[1]) * degreesPerRadian;
        if (h1 < 0.0)
            h1 += 360.0;
    }
    // h1 is in degrees within [0, 360), and dividing by degreesPerRadian converts for the cosine.
    // At 282 degrees the cosine term vanishes and t is 0.56; at 55 degrees it vanishes in the
    // other branch and t is 0.36.
    const double t = (h1 >= 164.0 && h1 <= 345.0)
        ? 0.56 + std::fabs(0.2 * std::cos((h1 + 168.0) / degreesPerRadian))
        : 0.36 + std::fabs(0.4 * std::cos((h1 + 35.0) / degreesPerRadian));
    const double sH = sC * (f * t + 1.0 - f);
    const double l = m_lightnessWeight;
    const double c = m_chromaWeight;
    return std::sqrt(d.dC2 / (sC * sC * c * c) + d.dL2 / (sL * sL * l * l) + d.dH2 / (sH * sH));
}

std::unique_ptr<cDeltaEBase> cCMCColorDifference::clone() const
{
    return std::make_unique<cCMCColorDifference>(m_lightnessWeight, m_chromaWeight);
}

// --- CIEDE2000 ---------------------------------------------------------------

cCIEDE2000::cCIEDE2000(double kL, double kC, double kH)
    : m_kl(kL)
    , m_kc(kC)
    , m_kh(kH)
{
}

namespace {

// Hue angle in radians, brought from the range of atan2 into [0, 2 pi); a sample without chroma
// gets 0.
double primeHue(double aPrime, double b)
{
    if (std::fabs(aPrime) + std::fabs(b) == 0.0)
        return 0.0;
    double h = std::atan2(b, aPrime);
    if (h < 0.0)
        h += 2.0 * pi;
    return h;
}

} // namespace

double cCIEDE2000::colorDifference(const double* lab1, const double* lab2) const
{
    const double meanChroma = (chroma(lab1) + chroma(lab2)) / 2.0;
    // Lies between 0 and 0.5: near-neutral pairs have their a values stretched by up to 1.5, while
    // strongly coloured pairs are hardly changed.
    const double g = 0.5 * (1.0 - seventhPowerRatio(meanChroma));
    const double a1 = (1.0 + g) * lab1[1];
    const double a2 = (1.0 + g) * lab2[1];
    const double c1 = std::sqrt(a1 * a1 + lab1[2] * lab1[2]);
    const double c2 = std::sqrt(a2 * a2 + lab2[2] * lab2[2]);
    const double h1 = primeHue(a1, lab1[2]);
    const double h2 = primeHue(a2, lab2[2]);
    const double chromaProduct = c1 * c2;

    double dh = 0.0;
    if (chromaProduct != 0.0) {
        // Takes the shorter way round the circle: from 350 to 10 degrees the raw -340 becomes +20.
        // If either sample is neutral the difference stays 0.
        dh = h2 - h1;
        if (dh > pi)
            dh -= 2.0 * pi;
        else if (dh < -pi)
            dh += 2.0 * pi;
    }
    const double dHue = 2.0 * std::sqrt(chromaProduct) * std::sin(dh / 2.0);

    // When one sample is neutral its hue is 0, so the plain sum is the hue of the other one and
    // must not be halved.
    double meanHue = h1 + h2;
    if (chromaProduct != 0.0) {
        meanHue = (h1 + h2) / 2.0;
        // The midpoint must lie on the shorter arc. Hues of 10 and 200 degrees average to 105,
        // become -75 here and end as 285.
        if (std::fabs(h1 - h2) > pi)
            meanHue -= pi;
        if (meanHue < 0.0)
            meanHue += 2.0 * pi;
    }

    const double meanL = (lab1[0] + lab2[0]) / 2.0;
    const double lOffset2 = (meanL - 50.0) * (meanL - 50.0);
    // Smallest, at 1, for a mean lightness of 50, and growing towards both dark and light pairs.
    const double sL = 1.0 + 0.015 * lOffset2 / std::sqrt(20.0 + lOffset2);
    const double meanPrimeChroma = (c1 + c2) / 2.0;
    const double sC = 1.0 + 0.045 * meanPrimeChroma;
    const double degree = pi / 180.0;
    const double t = 1.0 - 0.17 * std::cos(meanHue - 30.0 * degree) + 0.24 * std::cos(2.0 * meanHue)
        + 0.32 * std::cos(3.0 * meanHue + 6.0 * degree)
        - 0.20 * std::cos(4.0 * meanHue - 63.0 * degree);
    const double sH = 1.0 + 0.015 * meanPrimeChroma * t;

    const double meanHueDegrees = meanHue * 180.0 / pi;
    const double hueOffset = (meanHueDegrees - 275.0) / 25.0;
    // A bell curve around 275 degrees: 30 degrees at its peak and about 11 degrees when the mean
    // hue is 25 degrees away.
    const double dTheta = 30.0 * degree * std::exp(-hueOffset * hueOffset);
    const double rC = 2.0 * seventhPowerRatio(meanPrimeChroma);
    const double rT = -std::sin(2.0 * dTheta) * rC;

    const double dL = (lab2[0] - lab1[0]) / (m_kl * sL);
    const double dC = (c2 - c1) / (m_kc * sC);
    const double dH = dHue / (m_kh * sH);
    // The last term needs the signs of dC and dH, which is why both are kept unsquared until here.
    // Swapping the samples flips both signs and leaves their product alone.
    return std::sqrt(dL * dL + dC * dC + dH * dH + rT * dC * dH);
}

std::unique_ptr<cDeltaEBase> cCIEDE2000::clone() const
{
    return std::make_unique<cCIEDE2000>(m_kl, m_kc, m_kh);
}

} // namespace kelvane
