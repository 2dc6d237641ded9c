// Reading and writing the spectral projection of a colour-spec node. It
// lives with the material-file layer, not with the colour records, so that
// the records stay free of nodes.

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/resource/CanonicalSpectralProjectionSpec.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectrumNodeReading.h>
#include <lumf/resource/SpectrumNodeWriting.h>

#include "ColorSpecLog.h"

#include <boost/make_shared.hpp>

#include <cstdint>

namespace lumf::resource {

namespace {

// One count, taken from the values, serves both arrays, so the spectrum must hold at least as many
// wavelengths as values.
void writeSpectrum(LumfBaseNode& node, const ov::Spectrum& spectrum)
{
    const std::uint64_t count = spectrum.values.size();
    writeFloatArray(node, "Wavelengths", spectrum.wavelengths.data(), 1, &count);
    writeFloatArray(node, "Data", spectrum.values.data(), 1, &count);
}

ov::Chromaticity chromaticityOf(const float* xy)
{
    return ov::Chromaticity(xy[0], xy[1]);
}

void warnAbout(const LumfBaseNode& node, const std::string& what)
{
    detail::logWarning("Lumf color spec '" + node.getName() + "': " + what);
}

} // namespace

// Returns null only for a null node. Otherwise the caller gets a record even if no valid
// projection could be derived; that case is logged, and validity has to be asked of the record.
CanonicalSpectralProjectionSpecPtr CanonicalSpectralProjectionSpec::fromNode(
    const LumfBaseNode* colorSpecNode)
{
    if (!colorSpecNode)
        return nullptr;
    const LumfBaseNode& node = *colorSpecNode;
    auto record = boost::make_shared<CanonicalSpectralProjectionSpec>();
    if (const LumfSpectralSpecNode* spectral = getSpectralSpec(node)) {
        record->spectralResponses = readSpectrumArrayFromNode(getSpectralResponse(*spectral));
        record->lightSpectrum = readSpectrumFromNode(getLightSpectrum(*spectral));
    }
    record->observer = getTristimulusObserver(node);
    // The default observer is filled in only when the node brings no responses of its own; with
    // responses, an unset observer stays unset.
    if (!record->observer.isSet() && record->spectralResponses.values.rows() == 0)
        record->observer = CIEObserver(CIEObserver::CIE1931_2Degree);
    record->method = getTristimulusMethod(node);
    // A light spectrum implies a method, so a missing one becomes Default. writeToNode relies on
    // this rule when it leaves the method out, so the two must change together.
    if (!record->method.isSet() && !record->lightSpectrum.values.empty())
        record->method = TristimulusMethod(TristimulusMethod::Default);
    // Depends on the fallback above: the illuminant is read only once a method is known, be it
    // stored or implied.
    if (record->method.isSet())
        record->illuminant = getTristimulusIlluminant(node);
    // Has to follow all the reads, since it derives the projection from the fields filled above.
    if (!record->initialize())
        detail::logWarning("Invalid or incompatible color spec '" + node.getName()
            + "' encountered in Lumf file: Could not derive a valid (canonical) spectral "
              "projection.");
    return record;
}

// Writes observer, responses, method, illuminant and light spectrum in turn. A false return can
// therefore leave the earlier parts already written to the node.
bool CanonicalSpectralProjectionSpec::writeToNode(
    LumfBaseNode* colorSpecNode, bool invalidateCache) const
{
    if (!colorSpecNode)
        return false;
    LumfBaseNode& node = *colorSpecNode;
    setTristimulusObserver(node, observer, invalidateCache);
    // Own responses are stored only if there are any, so a spec defined by its observer alone gets
    // no response data from here.
    if (spectralResponses.values.rows() > 0) {
        LumfSpectralSpecNode* spectral = getOrCreateSpectralSpec(node, true, invalidateCache);
        LumfSpectrumArrayNode* responses
            = spectral ? getOrCreateSpectralResponse(*spectral, true) : nullptr;
        if (!responses)
            return false;
        writeSpectrumArrayToNode(*responses, spectralResponses);
    }
    // The reader restores "Default" for a colour specification with a light spectrum.
    const bool methodImplied
        = method == TristimulusMethod::Default && !lightSpectrum.values.empty();
    // An implied Default is written as an unset method. Default without a light spectrum is
    // written out, because the reader would not restore it.
    setTristimulusMethod(node, methodImplied ? TristimulusMethod() : method, invalidateCache);
    setTristimulusIlluminant(node, illuminant, invalidateCache);
    if (lightSpectrum.values.empty())
        return true;
    LumfSpectralSpecNode* spectral = getOrCreateSpectralSpec(node, true, invalidateCache);
    LumfSpectrumNode* light = spectral ? getOrCreateLightSpectrum(*spectral, true) : nullptr;
    if (!light)
        return false;
    writeSpectrum(*light, lightSpectrum);
    return true;
}

SpectralProjectionSpecPtr SpectralProjectionSpec::fromNode(
    const LumfBaseNode* colorSpecNode, const ov::MatrixColorTransformPtr& xyzTransform)
{
    if (!colorSpecNode)
        return nullptr;
    const LumfBaseNode& node = *colorSpecNode;
    // Cannot be null here, as the node was checked above, so it is dereferenced freely below.
    const CanonicalSpectralProjectionSpecPtr canonicalSpec
        = CanonicalSpectralProjectionSpec::fromNode(colorSpecNode);
    // The XYZ matrix has meaning only for standard XYZ responses; for others it is withheld before
    // the record is built.
    const ov::MatrixColorTransformPtr transform
        = canonicalSpec->isStandardXYZ() ? xyzTransform : nullptr;

    float white[2] = {};
    // Read before the channel count is known to matter, so that a white point on a spec without
    // three channels can be reported below.
    const bool hasWhite = getWhitePoint(node, white);
    std::vector<std::pair<float, float>> primaries;
    boost::shared_ptr<SpectralProjectionSpec> record;
    if (canonicalSpec->getNumChannels() == 3) {
        const bool hasPrimaries = getPrimaries(node, primaries);
        // Chromaticities are used only as a complete set. With just one of the two parts present,
        // a warning is logged and the record is built from the transform alone.
        if (hasPrimaries && hasWhite) {
            auto xy = [&](std::size_t i) {
                return ov::Chromaticity(primaries[i].first, primaries[i].second);
            };
            record = boost::make_shared<SpectralProjectionSpec>(
                canonicalSpec, xy(0), xy(1), xy(2), chromaticityOf(white), transform);
        } else if (hasPrimaries || hasWhite) {
            warnAbout(node,
                "Incomplete chromaticities specification encountered (both primaries and white "
                "point must be given). Ignored.");
        }
    } else if (hasWhite) {
        warnAbout(node,
            "Specification of chromaticities not supported for non-trichromatic color spaces. "
            "Ignored.");
    }
    // Common fallback for missing, incomplete or unsupported chromaticities: the canonical
    // projection with the transform, if there is one.
    if (!record)
        record = boost::make_shared<SpectralProjectionSpec>(canonicalSpec, transform);
    if (!record->isValid())
        detail::logWarning("Invalid or incompatible color spec '" + node.getName()
            + "' encountered in Lumf file: Could not derive a valid spectral projection.");
    return record;
}

// The canonical part goes first, and its failure stops the rest. The linear transform is not
// stored here; a reader passes the XYZ matrix to fromNode separately.
bool SpectralProjectionSpec::writeToNode(LumfBaseNode* colorSpecNode, bool invalidateCache) const
{
    if (!colorSpecNode || !canonical || !canonical->writeToNode(colorSpecNode, invalidateCache))
        return false;
    // The same condition under which initialize uses chromaticities, so entries that do not fit
    // the channel count are not written.
    if (hasChromaticities()) {
        if (!setPrimaries(*colorSpecNode, chromaticities[0].data(), chromaticities[1].data(),
                chromaticities[2].data(), invalidateCache)
            || !setWhitePoint(*colorSpecNode, chromaticities[3].data(), invalidateCache))
            return false;
    }
    return true;
}

} // namespace lumf::resource
