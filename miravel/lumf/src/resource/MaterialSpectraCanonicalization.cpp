// Canonicalising a colour specification for the spectral data of a material:
// the material's example reflectance spectra train the reconstruction.

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/SpectralColorSpec.h>
#include <lumf/resource/SpectrumNodeReading.h>

namespace lumf::resource {

ColorSpecPtr NonSpectralColorSpec::canonicalizeForSpectrumNode(
    const LumfMaterialNode* material, bool force) const
{
    const ov::SpectrumArray examples = material
        ? readSpectrumArrayFromNode(getExampleReflectanceSpectra(*material))
        : ov::SpectrumArray {};
    return canonicalize(examples, 1, force);
}

} // namespace lumf::resource
