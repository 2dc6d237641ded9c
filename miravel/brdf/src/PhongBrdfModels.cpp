/*
 * Generates the float code of the Phong and Blinn-Phong models by explicit instantiation; the AS
 * model is built for both values of its integer argument, 1 and 0.
 */
#include <miravel/brdf/PhongBrdfModels.h>

namespace MIRAVEL::brdf {

template class Phong75BrdfModel<float>;
template class PhongNormalizedBrdfModel<float>;
template class PhongCosineLobe93BrdfModel<float>;
template class BlinnPhong77BrdfModel<float>;
template class BlinnPhongNormalizedBrdfModel<float>;
template class BlinnPhongNormalizedVRayBrdfModel<float>;
template class BlinnPhongCosineLobeLikeBrdfModel<float>;
template class BlinnPhongNormalizedASBrdfModel<float, 1>;
template class BlinnPhongNormalizedASBrdfModel<float, 0>;

} // namespace MIRAVEL::brdf
