/*
 * Builds reconstruction records around a given basis and hands out one shared empty record, which
 * is created on the first request and returned to every later caller.
 */
#include <lumf/resource/SpectralReconstructionSpec.h>

#include <boost/make_shared.hpp>

namespace lumf::resource {

SpectralReconstructionSpec::SpectralReconstructionSpec(
    const ov::SpectrumArray& basis, bool provisional)
    : basisSpectra(basis)
    , directTransforms(8)
    , isProvisional(provisional)
{
    directTransforms.max_load_factor(1.0f);
}

boost::shared_ptr<const SpectralReconstructionSpec> SpectralReconstructionSpec::getEmpty()
{
    // Not provisional, although it has neither basis rows nor transforms.
    static const boost::shared_ptr<const SpectralReconstructionSpec> empty
        = boost::make_shared<const SpectralReconstructionSpec>(ov::SpectrumArray {}, false);
    return empty;
}

} // namespace lumf::resource
