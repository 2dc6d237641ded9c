/*
 * Instantiates for float the classes in the shared Ward list, by passing it a one-line
 * instantiation macro.
 */
#include <miravel/brdf/WardBrdfModels.h>

namespace MIRAVEL::brdf {

#define MIRAVEL_BRDF_INSTANTIATE_WARD(Leaf, form, fresnel, normalized)                             \
    template class Leaf<float, form, fresnel, normalized>;
MIRAVEL_BRDF_FOR_EACH_WARD_CLASS(MIRAVEL_BRDF_INSTANTIATE_WARD)
#undef MIRAVEL_BRDF_INSTANTIATE_WARD

} // namespace MIRAVEL::brdf
