/*
 * Instantiates the Levenberg-Marquardt functor and its minimizers for both norms in single
 * precision.
 */
#include "LevenbergMarquardtMinimizerImpl.h"

namespace MIRAVEL::minimizer {

template class LevenbergMarquardtNS<float>;
template class NonlinearMinimizerLevenbergMarquardt<float, NormL<1>>;
template class NonlinearMinimizerLevenbergMarquardt<float, NormL<2>>;

} // namespace MIRAVEL::minimizer
