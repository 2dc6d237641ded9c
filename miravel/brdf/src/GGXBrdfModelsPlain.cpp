/*
 * Explicitly instantiates for float each plain GGX class that the list macro names, through a
 * helper macro undefined afterwards.
 */
#include <miravel/brdf/GGXBrdfModels.h>

namespace MIRAVEL::brdf {

#define MIRAVEL_BRDF_INSTANTIATE_PLAIN_GGX(G, I, M, C, E)                                          \
    template class GGXBrdfModel<float, MicrofacetTrowbridgeReitz<float>, G<float>, I, M, C, E, 1>;
MIRAVEL_BRDF_FOR_EACH_PLAIN_GGX_CLASS(MIRAVEL_BRDF_INSTANTIATE_PLAIN_GGX)
#undef MIRAVEL_BRDF_INSTANTIATE_PLAIN_GGX

} // namespace MIRAVEL::brdf
