/*
 * Compiles the named GGX models for float through explicit instantiation definitions, which make
 * the compiler emit each class member whose definition is visible here, whether or not it is used.
 * No logic runs here: each line only fixes one combination of template arguments. A combination
 * that is absent gets no code from this translation unit, so a new one that other units link
 * against needs its own line.
 */
#include <miravel/brdf/GGXBrdfModels.h>

namespace MIRAVEL::brdf {

template class GGXBrdfModelSmithFSchlick<float, 1, 0>;
template class GGXBrdfModelSmithFSchlick<float, 0, 0>;
template class GGXBrdfModelSmithFSchlick<float, 1, 1>;
template class GGXBrdfModelSmithFSchlick<float, 0, 1>;
template class GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>;
template class GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>;
template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 0>;
template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 0>;
template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 1>;
template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 1>;
template class GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized<float, 1, 0>;
template class GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized<float, 0, 0>;
// The last argument runs over 2, 3 and 4 for both values of the middle one, here and in the
// normalized group below.
template class GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 2>;
template class GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 3>;
template class GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 4>;
template class GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 2>;
template class GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 3>;
template class GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 4>;
template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 1, 2>;
template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 1, 3>;
template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 1, 4>;
template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 0, 2>;
template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 0, 3>;
template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 0, 4>;
// Each of the three energy preservation types is paired with both values of the middle argument.
template class EPGGXBrdfModel<float, 1, EnergyPreservationDSPBR11>;
template class EPGGXBrdfModel<float, 1, EnergyPreservationDSPBR10>;
template class EPGGXBrdfModel<float, 1, EnergyPreservationKullaConty1>;
template class EPGGXBrdfModel<float, 0, EnergyPreservationDSPBR11>;
template class EPGGXBrdfModel<float, 0, EnergyPreservationDSPBR10>;
template class EPGGXBrdfModel<float, 0, EnergyPreservationKullaConty1>;

} // namespace MIRAVEL::brdf
