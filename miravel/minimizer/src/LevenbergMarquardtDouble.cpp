/*
 * Instantiates the Levenberg-Marquardt functor and its minimizers for both norms in double
 * precision.
 */
#include "LevenbergMarquardtMinimizerImpl.h"

namespace MIRAVEL::minimizer {

template class LevenbergMarquardtNS<double>;
template class NonlinearMinimizerLevenbergMarquardt<double, NormL<1>>;
template class NonlinearMinimizerLevenbergMarquardt<double, NormL<2>>;

} // namespace MIRAVEL::minimizer
