#include <miravel/brdf/CookTorranceBrdfModels.h>

namespace MIRAVEL::brdf {

template class CookTorranceBrdfModelClassic<float, 1, 1>;
template class CookTorranceBrdfModelClassic<float, 1, 0>;
template class CookTorranceBrdfModelFSchlick<float, 1, 1>;
template class CookTorranceBrdfModelFSchlick<float, 1, 0>;
template class CookTorranceBrdfModelFSchlickNormalized<float, 1, 1>;
template class CookTorranceBrdfModelFSchlickNormalized<float, 1, 0>;

} // namespace MIRAVEL::brdf
