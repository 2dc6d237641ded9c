/*
 * Converts colour values from one described space to another through a short list of prepared
 * steps. Setting the source or destination stores a private copy of the descriptor, and once both
 * sides are known build checks the pair, derives the range maps and picks the steps. apply then
 * scales the input to default ranges, runs the steps through two alternating buffers and scales
 * the result to the destination's ranges. Most plain pairs meet in XYZ, where clipping and white
 * adaptation happen, while compound spaces may pass through a spectrum. applyCollection does the
 * same item by item and rebuilds the chain when a collection brings its own descriptor.
 */
#include <kelvane/Core/Common/ColorTransform/ColorTranslationChain.h>

#include "ChainSteps.h"

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/CompoundDescriptors.h>
#include <kelvane/Core/Common/ColorTransform/DensityColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/ReducedSpectrumSpaces.h>
#include <kelvane/Core/Common/ColorTransform/SpectralColorSpace.h>
#include <kelvane/Core/Common/ColorTransform/UVOnOff.h>

#include <algorithm>
#include <cstring>

namespace kelvane {

namespace {

bool isIsoDensity(int type)
{
    return type >= 94 && type <= 101;
}

bool isNChannel(int type)
{
    return type >= 57 && type <= 92;
}

// Code 54 is left out, although isCompoundCode in ColorSpaceTypes.h includes it: here a UV on/off
// source is handled beside the spectral one, with a step class of its own.
bool isCompound(int type)
{
    return type >= 35 && type <= 53;
}

/// The chain reads subclass fields for these codes, so the code alone is not
/// enough: the descriptor must be of the class that carries them. No class of
/// this library carries a principal-component space.
bool carriesItsFields(const ColorSpaceStruct& d)
{
    if (d.m_type >= 35 && d.m_type <= 43)
        return dynamic_cast<const ColorSpaceStructLabPQR*>(&d) != nullptr;
    if (d.m_type >= 44 && d.m_type <= 53)
        return dynamic_cast<const ColorSpaceStructLabLab*>(&d) != nullptr;
    if (d.m_type == kSpaceUVOnOff)
        return dynamic_cast<const ColorSpaceStructUVOnOff*>(&d) != nullptr;
    return d.m_type != kSpacePrincipalComponents;
}

std::unique_ptr<ColorSpaceStruct> refreshedClone(const ColorSpaceStruct& descriptor)
{
    std::unique_ptr<DescriptionStruct> copy = descriptor.clone();
    // clone() hands back the base type, so ownership is released and taken up again under the
    // derived type.
    std::unique_ptr<ColorSpaceStruct> clone(static_cast<ColorSpaceStruct*>(copy.release()));
    // The illuminant takes over the descriptor's observer settings before computeWhite runs; in
    // the other order the white would be computed from the illuminant's previous settings.
    clone->m_illuminant.m_observer = clone->m_observer;
    clone->m_illuminant.m_observerAge = clone->m_observerAge;
    clone->m_illuminant.m_observerFieldSize = clone->m_observerFieldSize;
    clone->m_illuminant.computeWhite();
    return clone;
}

/// The space of a compound descriptor's second colour triple (type 0 for
/// none). Only a Lab-Lab colour has one: the values after a Lab-PQR triple
/// are residual coordinates, which its model reads unconverted (and which
/// may be fewer than three).
ColorSpaceStruct& secondTriple(const ColorSpaceStruct& compound, ColorSpaceStruct& out)
{
    if (dynamic_cast<const ColorSpaceStructLabLab*>(&compound))
        return compound.getBaseSpace(out, 1);
    out.m_type = 0;
    return out;
}

// The mode numbers are those passed to addStep: 1 and 2 go to and from XYZ, 3 and 4 to and from a
// spectrum. An unlisted mode writes nothing.
void runStep(const cColorSpace& step, int mode, const double* in, double* out)
{
    switch (mode) {
    case 0:
        step.convert(in, out);
        break;
    case 1:
        step.toXYZ(in, out);
        break;
    case 2:
        step.fromXYZ(in, out);
        break;
    case 3:
        step.toSpectrum(in, out);
        break;
    case 4:
        step.fromSpectrum(in, out);
        break;
    case 5:
        step.toComponents(in, out);
        break;
    case 6:
        step.fromComponents(in, out);
        break;
    default:
        break;
    }
}

} // namespace

ColorTranslationChain::ColorTranslationChain() = default;
ColorTranslationChain::~ColorTranslationChain() = default;

int ColorTranslationChain::setSource(const ColorSpaceStruct& descriptor)
{
    m_source = refreshedClone(descriptor);
    // With the other side still unset there is nothing to join yet, so 0 here means only that the
    // descriptor was stored.
    if (m_destination && m_destination->m_type != kSpaceNone)
        return build();
    return 0;
}

int ColorTranslationChain::setDestination(const ColorSpaceStruct& descriptor)
{
    m_destination = refreshedClone(descriptor);
    if (m_source && m_source->m_type != kSpaceNone)
        return build();
    return 0;
}

// Needs both descriptors and an up-to-date m_sameSpace, which build provides before the call.
// Returns 0 or cannotJoin and changes nothing.
int ColorTranslationChain::validate() const
{
    const ColorSpaceStruct& s = *m_source;
    const ColorSpaceStruct& d = *m_destination;
    if (!carriesItsFields(s) || !carriesItsFields(d))
        return cannotJoin;
    // Values already tied to an observer cannot be moved to another one here. Spectral and UV
    // on/off sources are exempt, since their conversion to the destination's observer is still
    // ahead.
    if (s.m_type != kSpaceSpectral && s.m_type != kSpaceUVOnOff
        && (s.m_observer != d.m_observer || s.m_observerAge != d.m_observerAge
            || s.m_observerFieldSize != d.m_observerFieldSize))
        return cannotJoin;
    // A plain colour triple does not determine a spectrum; only sources that hold one or have a
    // model to rebuild one may lead to a spectral destination.
    if (d.m_type == kSpaceSpectral && s.m_type != kSpaceSpectral && s.m_type != kSpaceUVOnOff
        && !isCompound(s.m_type))
        return cannotJoin;
    // Density values have no way back to colour, so they are accepted only when source and
    // destination are the same description.
    if ((s.m_type == kSpaceDensity || isIsoDensity(s.m_type)) && !m_sameSpace)
        return cannotJoin;
    if (d.m_type == kSpaceDensity && s.m_type != kSpaceDensity && s.m_type != kSpaceSpectral)
        return cannotJoin;
    if (isIsoDensity(d.m_type) && s.m_type != kSpaceSpectral)
        return cannotJoin;
    return 0;
}

int ColorTranslationChain::build()
{
    // Cleared first and set again only at the end, so after any early return apply refuses to run
    // on steps left over from an earlier pair.
    m_built = false;
    if (!m_source || !m_destination)
        return cannotJoin;
    ColorSpaceStruct& s = *m_source;
    ColorSpaceStruct& d = *m_destination;
    m_sourceWork.assign(static_cast<size_t>(std::max(s.getNumberOfDataElements(), 0)), 0.0);
    // The whites must be settled before the comparisons and the adaptation matrix below, which
    // work on these descriptors.
    for (ColorSpaceStruct* side : { &s, &d }) {
        if (side->m_useIlluminant)
            std::memcpy(
                side->m_whitePoint, side->m_illuminant.m_whitePoint, sizeof side->m_whitePoint);
    }
    // An n-channel source does not make the build fail; it makes every apply return
    // notConvertible, even when both sides are the same space.
    m_notConvertible = isNChannel(s.m_type);
    m_destinationCount = d.getNumberOfDataElements();
    m_sameSpace = s.isSameDescription(d);
    const int status = validate();
    if (status != 0) {
        detail::reportCheck("status == QVL_SUCCESS", __FILE__, __LINE__);
        return status;
    }
    buildRangeMaps();
    m_steps.clear();
    m_modes.clear();
    m_copyCounts.clear();
    m_inOffsets.clear();
    m_outOffsets.clear();
    // By default the XYZ result of step 0 gets the clipping and adaptation. The value -1 matches
    // no step and turns both off, as compound chains do.
    m_postStep = 0;
    m_adaptation.reset();
    if (!m_sameSpace && (isCompound(s.m_type) || isCompound(d.m_type))) {
        m_postStep = -1;
        if (chooseCompoundSteps() != 0) {
            m_steps.clear();
            detail::reportCheck("status == QVL_SUCCESS", __FILE__, __LINE__);
            return cannotJoin;
        }
    } else if (!m_sameSpace) {
        // The call stands on the left of the || so that it runs for n-channel sources too. Its
        // failure is kept for apply to report, whereas a failure of chooseCompoundSteps ends the
        // build.
        m_notConvertible = chooseSteps() != 0 || m_notConvertible;
    }
    if (m_adaptationMethod >= 1 && m_adaptationMethod <= 5) {
        m_adaptation = std::make_unique<AdaptationMatrix>();
        buildAdaptationMatrix(*m_adaptation, m_adaptationMethod, s.m_whitePoint, d.m_whitePoint);
    }
    m_built = true;
    return 0;
}

// The five vectors run in parallel, with index k describing step k in each. copyCount is how many
// values are carried from the step's input to its output before the step overwrites its own part;
// the offsets shift where it reads and writes.
void ColorTranslationChain::addStep(
    std::unique_ptr<cColorSpace> step, int mode, int copyCount, int inOffset, int outOffset)
{
    m_steps.push_back(std::move(step));
    m_modes.push_back(mode);
    m_copyCounts.push_back(copyCount);
    m_inOffsets.push_back(inOffset);
    m_outOffsets.push_back(outOffset);
}

std::unique_ptr<cColorSpace> ColorTranslationChain::compoundConversion(
    const ColorSpaceStruct& descriptor) const
{
    if (const auto* pqr = dynamic_cast<const ColorSpaceStructLabPQR*>(&descriptor))
        return std::make_unique<cColorSpaceLabPQR>(*pqr);
    // The cast holds because validate has already rejected codes 35 to 53 whose object is not of
    // the matching class, and both callers pass compound descriptors only.
    return std::make_unique<cColorSpaceLabLab>(
        static_cast<const ColorSpaceStructLabLab&>(descriptor));
}

// Lays out up to three stretches: source triples to XYZ, XYZ to a spectrum and on where needed,
// then the destination's model and triples. On failure steps may already have been added, which
// build clears.
int ColorTranslationChain::chooseCompoundSteps()
{
    const ColorSpaceStruct& s = *m_source;
    const ColorSpaceStruct& d = *m_destination;
    const int sourceCount = s.getNumberOfDataElements();
    const int destinationCount = d.getNumberOfDataElements();
    ColorSpaceStruct sourceSpectral;
    s.getSpectralSpace(sourceSpectral);
    // Both buffers must hold the widest vector of any stage, whether a spectrum, a compound item
    // or an XYZ triple.
    const size_t bufferSize = static_cast<size_t>(std::max({ 3, sourceCount, destinationCount,
        s.getNumberOfBands(), sourceSpectral.getNumberOfBands(), d.getNumberOfBands() }));
    m_buffers[0].assign(bufferSize, 0.0);
    m_buffers[1].assign(bufferSize, 0.0);

    if (isCompound(s.m_type)) {
        // The base-space triples become connection XYZ first.
        ColorSpaceStruct base;
        s.getBaseSpace(base, 0);
        std::unique_ptr<cColorSpace> first = chainsteps::makeStep(base);
        if (!first)
            return cannotJoin;
        // Copying the whole item keeps the values behind the first triple. With six values, this
        // step replaces 0 to 2 by XYZ and carries 3 to 5 along; the next copies all six again and
        // converts 3 to 5, so both triples end up in one buffer.
        addStep(std::move(first), 1, sourceCount);
        ColorSpaceStruct second;
        secondTriple(s, second);
        if (second.m_type != kSpaceNone) {
            std::unique_ptr<cColorSpace> step = chainsteps::makeStep(second);
            if (!step)
                return cannotJoin;
            addStep(std::move(step), 1, sourceCount, 3, 3);
        }
        // With the same white and a shared model the destination can take over these XYZ values
        // and residuals directly, so the detour through a spectrum is skipped.
        if (!(s.hasSameWhite(d) && s.sharesModelWith(d))) {
            addStep(compoundConversion(s), 3);
            if (d.m_type != kSpaceSpectral)
                addStep(std::make_unique<cColorSpaceSpectral>(sourceSpectral, d), 1,
                    sourceSpectral.getNumberOfBands());
        }
    } else if (s.m_type != kSpaceSpectral && s.m_type != kSpaceUVOnOff) {
        return cannotJoin;
    }

    if (isCompound(d.m_type)) {
        if (s.m_type == kSpaceSpectral || s.m_type == kSpaceUVOnOff) {
            // The first step added here carries the source spectrum into its output; once one step
            // has taken it, later ones start from 0 copied values.
            int copyCount = s.getNumberOfBands();
            if (s.m_type == kSpaceUVOnOff) {
                addStep(std::make_unique<cColorSpaceUVOnOff>(
                            static_cast<const ColorSpaceStructUVOnOff&>(s)),
                    4, copyCount);
                copyCount = 0;
            }
            // The model expects its spectrum on the destination's wavelength grid, so a differing
            // start, end or step calls for resampling first.
            if (s.spectStart != d.spectStart || s.spectEnd != d.spectEnd
                || s.spectStep != d.spectStep) {
                addStep(std::make_unique<cColorSpaceSpectral>(s, d), 4, copyCount);
                copyCount = 0;
            }
            addStep(compoundConversion(d), 4, copyCount);
        } else if (!s.sharesModelWith(d)) {
            return cannotJoin;
        }
        ColorSpaceStruct base;
        d.getBaseSpace(base, 0);
        std::unique_ptr<cColorSpace> first = chainsteps::makeStep(base);
        if (!first)
            return cannotJoin;
        addStep(std::move(first), 2, destinationCount);
        ColorSpaceStruct second;
        secondTriple(d, second);
        if (second.m_type != kSpaceNone) {
            std::unique_ptr<cColorSpace> step = chainsteps::makeStep(second);
            if (!step)
                return cannotJoin;
            // The second XYZ triple starts at 3 in the input because XYZ takes three places, while
            // the output position follows the number of values the base space has.
            addStep(std::move(step), 2, destinationCount, 3, base.getNumberOfDataElements());
        }
    } else if (d.m_type != kSpaceSpectral) {
        std::unique_ptr<cColorSpace> step = chainsteps::makeStep(d);
        if (!step)
            return cannotJoin;
        addStep(std::move(step), 2, destinationCount);
    }
    return 0;
}

// The branches go from special to general: density and spectral pairs first, then a direct
// converter, and last the two-step route through XYZ. The order matters because the last branch
// takes whatever is left.
int ColorTranslationChain::chooseSteps()
{
    const ColorSpaceStruct& s = *m_source;
    const ColorSpaceStruct& d = *m_destination;
    const size_t bufferSize = static_cast<size_t>(std::max({ 3, s.getNumberOfDataElements(),
        d.getNumberOfDataElements(), s.getNumberOfBands(), d.getNumberOfBands() }));
    m_buffers[0].assign(bufferSize, 0.0);
    m_buffers[1].assign(bufferSize, 0.0);

    if (s.m_type == kSpaceSpectral && d.m_type == kSpaceDensity) {
        addStep(std::make_unique<cColorSpaceDensity>(d, s), 0);
    } else if (s.m_type == kSpaceSpectral && isIsoDensity(d.m_type)) {
        addStep(std::make_unique<cColorspaceDensityISO>(d, s), 0);
    } else if (s.m_type == kSpaceSpectral && d.m_type == kSpaceSpectral) {
        addStep(std::make_unique<cColorSpaceSpectral>(s, d), 3);
    } else if (s.m_type == kSpaceUVOnOff && d.m_type == kSpaceSpectral) {
        addStep(
            std::make_unique<cColorSpaceUVOnOff>(static_cast<const ColorSpaceStructUVOnOff&>(s)),
            3);
        addStep(std::make_unique<cColorSpaceSpectral>(s, d), 4);
    } else if (auto direct
        = s.hasSameWhite(d) ? chainsteps::makeDirectConverter(s.m_type, d.m_type) : nullptr) {
        addStep(std::move(direct), 0);
    } else {
        std::unique_ptr<cColorSpace> first;
        if (s.m_type == kSpaceSpectral)
            first = std::make_unique<cColorSpaceSpectral>(s, d);
        else if (s.m_type == kSpaceUVOnOff)
            first = std::make_unique<cColorSpaceUVOnOff>(
                static_cast<const ColorSpaceStructUVOnOff&>(s));
        else
            first = chainsteps::makeStep(s);
        std::unique_ptr<cColorSpace> second = chainsteps::makeStep(d);
        // Without a step on either side a colour would pass unconverted:
        // every apply then reports the failure instead.
        if (!first || !second)
            return notConvertible;
        addStep(std::move(first), 1);
        addStep(std::move(second), 2);
    }
    // Neither a single step nor the UV on/off to spectral pair has XYZ after step 0, so clipping
    // and adaptation would alter the wrong values.
    if (m_steps.size() == 1 || (s.m_type == kSpaceUVOnOff && d.m_type == kSpaceSpectral))
        m_postStep = -1;
    return 0;
}

void ColorTranslationChain::buildRangeMaps()
{
    const ColorSpaceStruct& s = *m_source;
    const ColorSpaceStruct& d = *m_destination;
    m_sourceScale.clear();
    m_sourceOffset.clear();
    m_destinationScale.clear();
    m_destinationOffset.clear();
    if (!s.hasDefaultRanges()) {
        for (int i = 0; i < s.getNumberOfDataElements(); ++i) {
            const double scale
                = (getDefaultMax(s, i) - getDefaultMin(s, i)) / (s.getMax(i) - s.getMin(i));
            m_sourceScale.push_back(scale);
            m_sourceOffset.push_back(getDefaultMin(s, i) - s.getMin(i) * scale);
        }
    }
    if (!d.hasDefaultRanges()) {
        for (int i = 0; i < d.getNumberOfDataElements(); ++i) {
            const double scale
                = (d.getMax(i) - d.getMin(i)) / (getDefaultMax(d, i) - getDefaultMin(d, i));
            m_destinationScale.push_back(scale);
            m_destinationOffset.push_back(d.getMin(i) - getDefaultMin(d, i) * scale);
        }
    }
}

void ColorTranslationChain::postProcess(double* xyz) const
{
    // Clipping precedes the matrix, which would otherwise mix a negative component into all three
    // results.
    if (m_clipNegativeXYZ && m_source->m_type == kSpaceLab) {
        for (int i = 0; i < 3; ++i)
            xyz[i] = std::max(xyz[i], 0.0);
    }
    if (m_adaptation) {
        const double* m = m_adaptation->m_matrix;
        // The inputs are saved first because the rows overwrite xyz in place.
        const double x = xyz[0];
        const double y = xyz[1];
        const double z = xyz[2];
        xyz[0] = m[0] * x + m[1] * y + m[2] * z;
        xyz[1] = m[3] * x + m[4] * y + m[5] * z;
        xyz[2] = m[6] * x + m[7] * y + m[8] * z;
    }
}

// Uses the chain's own work buffers, so one chain cannot serve two calls at the same time. in must
// hold the source's element count and out the destination's.
int ColorTranslationChain::apply(const double* in, double* out)
{
    if (!m_built)
        return cannotJoin;
    if (m_notConvertible)
        return notConvertible;
    const double* cur = in;
    if (!m_sourceScale.empty()) {
        for (size_t i = 0; i < m_sourceScale.size(); ++i)
            m_sourceWork[i] = m_sourceOffset[i] + m_sourceScale[i] * cur[i];
        cur = m_sourceWork.data();
    }
    if (m_sameSpace) {
        // m_sourceWork has the source's element count even when no range map filled it, so its
        // size serves as the length here.
        std::copy(cur, cur + m_sourceWork.size(), out);
    } else {
        const size_t count = m_steps.size();
        for (size_t k = 0; k < count; ++k) {
            // Alternating buffers keep a step from overwriting its own input: step 1 reads buffer
            // 0 and writes buffer 1, step 2 the reverse.
            double* stepOut = k + 1 == count ? out : m_buffers[k % 2].data();
            // The last step writes the caller's vector: never past its end.
            const int copyCount
                = k + 1 == count ? std::min(m_copyCounts[k], m_destinationCount) : m_copyCounts[k];
            if (copyCount > 0)
                std::copy(cur, cur + copyCount, stepOut);
            runStep(*m_steps[k], m_modes[k], cur + m_inOffsets[k], stepOut + m_outOffsets[k]);
            if (static_cast<int>(k) == m_postStep)
                postProcess(stepOut);
            cur = stepOut;
        }
    }
    for (size_t i = 0; i < m_destinationScale.size(); ++i)
        out[i] = out[i] * m_destinationScale[i] + m_destinationOffset[i];
    return 0;
}

int ColorTranslationChain::applyCollection(const cDataCollection& in, cDataCollection& out)
{
    const auto* inDescriptor = dynamic_cast<const ColorSpaceStruct*>(in.getDescription());
    const auto* outDescriptor = dynamic_cast<const ColorSpaceStruct*>(out.getDescription());
    if (!inDescriptor && (!m_source || m_source->m_type == kSpaceNone))
        return notConvertible;
    if (!outDescriptor && (!m_destination || m_destination->m_type == kSpaceNone))
        return notConvertible;
    // The returned status can be dropped, because a failed build leaves m_built false and apply
    // reports it. If both descriptors change, the first rebuild may pair the new source with the
    // old destination; the second one decides.
    if (inDescriptor && (!m_source || !m_source->isEqual(inDescriptor)))
        setSource(*inDescriptor);
    if (outDescriptor && (!m_destination || !m_destination->isEqual(outDescriptor)))
        setDestination(*outDescriptor);
    const ColorSpaceStruct& destination = outDescriptor ? *outDescriptor : *m_destination;
    out.resize(in.getNumItems(), destination.getNumberOfDataElements());
    // Stops at the first failing item; results already written to out stay there.
    for (int i = 0; i < in.getNumItems(); ++i) {
        const int status = apply(in.getItem(i), out.getItem(i));
        if (status != 0) {
            detail::reportCheck("status == QVL_SUCCESS", __FILE__, __LINE__);
            return status;
        }
    }
    return 0;
}

} // namespace kelvane
