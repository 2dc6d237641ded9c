/*
 * Generates the float code of the microfacet base class once for each Fresnel policy, so its
 * members compile here.
 */
#include <miravel/brdf/MicrofacetBasedBrdfModel.h>

namespace MIRAVEL::brdf {

template class MicrofacetBasedBrdfModel<float, DefaultFresnelTerm>;
template class MicrofacetBasedBrdfModel<float, NormalizedFresnelFull>;
template class MicrofacetBasedBrdfModel<float, NormalizedFresnelSchlick>;
template class MicrofacetBasedBrdfModel<float, NormalizedFresnelSchlickNormalized>;

} // namespace MIRAVEL::brdf
