// Reading and writing the spectral reconstruction of a colour-spec node,
// kept with the material-file layer like the projection storage.

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/resource/SpectralReconstructionSpec.h>
#include <lumf/resource/SpectrumNodeReading.h>

#include <H5Tpublic.h>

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
    if (matrix->writeData("Wavelengths", basisSpectra.wavelengths.data(), H5T_NATIVE_FLOAT,
            sizeof(float), 1, &count))
        matrix->clearDataType("Wavelengths");
    const std::uint64_t dims[2] = { std::uint64_t(basisSpectra.values.rows()), count };
    if (matrix->writeData(
            "Data", basisSpectra.values.data(), H5T_NATIVE_FLOAT, sizeof(float), 2, dims))
        matrix->clearDataType("Data");
    return true;
}

} // namespace lumf::resource
