/*
 * Emits the float code of the Charlie sheen plus GGX models: four are written out, and the
 * energy-preserving ones come from a list macro that supplies the remaining arguments for each
 * class.
 */
#include <miravel/brdf/GGXBrdfModels.h>

namespace MIRAVEL::brdf {

template class CharlieSheenGGXBrdfModelSmithFSchlick<float, 1, 0>;
template class CharlieSheenGGXBrdfModelSmithFSchlick<float, 0, 0>;
template class CharlieSheenGGXBrdfModelSmithFSchlickNormalized<float, 1, 0>;
template class CharlieSheenGGXBrdfModelSmithFSchlickNormalized<float, 0, 0>;

#define MIRAVEL_BRDF_INSTANTIATE_EP_SHEEN(I, M, E)                                                 \
    template class CharlieSheenEPGGXBrdfModel<float, I, M, E>;
MIRAVEL_BRDF_FOR_EACH_EP_SHEEN_CLASS(MIRAVEL_BRDF_INSTANTIATE_EP_SHEEN)
#undef MIRAVEL_BRDF_INSTANTIATE_EP_SHEEN

} // namespace MIRAVEL::brdf
