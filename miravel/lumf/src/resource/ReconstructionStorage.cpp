// Reading and writing the spectral reconstruction of a colour-spec node,
// kept with the material-file layer like the projection storage.

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/resource/SpectralReconstructionSpec.h>
#include <lumf/resource/SpectrumNodeReading.h>

#include <boost/make_shared.hpp>

#include <cstdint>

namespace lumf::resource {

boost::shared_ptr<SpectralReconstructionSpec> SpectralReconstructionSpec::fromNode(
    const LumfBaseNode* colorSpecNode)
{
    if (!colorSpecNode)
        return nullptr;
    return boost::make_shared<SpectralReconstructionSpec>(
        readSpectrumArrayFromNode(getToSpectralMatrix(*colorSpecNode)), false);
}

bool SpectralReconstructionSpec::writeToNode(
    LumfBaseNode* colorSpecNode, bool invalidateCache) const
{
    if (!colorSpecNode)
        return false;
    // A provisional basis is derived again from the default training set.
    if (basisSpectra.values.rows() == 0 || isProvisional)
        return true;
    LumfSpectrumArrayNode* matrix
        = getOrCreateToSpectralMatrix(*colorSpecNode, true, invalidateCache);
    if (!matrix)
        return false;
    const std::uint64_t count = std::uint64_t(basisSpectra.wavelengths.size());
    writeFloatArray(*matrix, "Wavelengths", basisSpectra.wavelengths.data(), 1, &count);
    const std::uint64_t dims[2] = { std::uint64_t(basisSpectra.values.rows()), count };
    writeFloatArray(*matrix, "Data", basisSpectra.values.data(), 2, dims);
    return true;
}

} // namespace lumf::resource
