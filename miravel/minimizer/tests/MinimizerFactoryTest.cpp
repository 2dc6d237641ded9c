/*
 * Pins down what createMinimizer() hands back for a norm and a kind, and when it refuses. An
 * unknown number yields an empty pointer, while a scalar minimizer given a vector-valued cost
 * function throws during construction. Call counters on the cost function show which minimizers
 * query it while being built.
 */
#include "TestCostFunctions.h"

#include <miravel/minimizer/DownhillSimplexMinimizer.h>
#include <miravel/minimizer/LevenbergMarquardtMinimizer.h>
#include <miravel/minimizer/MinimizerFactory.h>
#include <miravel/minimizer/Norm.h>
#include <miravel/minimizer/PowellConjugateDirectionsMinimizer.h>
#include <miravel/minimizer/TrustRegionQuasiNewtonMinimizer.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

namespace MIRAVEL::minimizer {
namespace {

using test::constantResiduals;

// Holding the type by reference is sound because type_info objects live until the program ends.
template <typename T> struct FactoryCase {
    int norm;
    int kind;
    const std::type_info& type;
};

template <typename T> void expectFactoryTable()
{
    // Kind 0 lets the norm decide: L1 gives the trust-region minimizer and L2 gives
    // Levenberg-Marquardt. Kinds 1 to 4 name the algorithm themselves, and the norm then selects
    // just the template argument.
    const FactoryCase<T> cases[] = {
        { 1, 0, typeid(TrustRegionQuasiNewtonMinimizer<T, NormL<1>>) },
        { 2, 0, typeid(NonlinearMinimizerLevenbergMarquardt<T, NormL<2>>) },
        { 1, 1, typeid(NonlinearMinimizerLevenbergMarquardt<T, NormL<1>>) },
        { 2, 1, typeid(NonlinearMinimizerLevenbergMarquardt<T, NormL<2>>) },
        { 1, 2, typeid(TrustRegionQuasiNewtonMinimizer<T, NormL<1>>) },
        { 2, 2, typeid(TrustRegionQuasiNewtonMinimizer<T, NormL<2>>) },
        { 1, 3, typeid(CDownhillSimplexT<T, NormL<1>>) },
        { 2, 3, typeid(CDownhillSimplexT<T, NormL<2>>) },
        { 1, 4, typeid(PowellConjugateDirectionsMinimizer<T, NormL<1>>) },
        { 2, 4, typeid(PowellConjugateDirectionsMinimizer<T, NormL<2>>) },
    };
    // One residual of one value suits all the kinds, including the scalar ones, which would throw
    // on more.
    auto costFunction = constantResiduals<T>({ 1 });
    for (const auto& c : cases) {
        auto minimizer = createMinimizer<T>(c.norm, &costFunction, 1, 1, false, nullptr, c.kind);
        ASSERT_TRUE(minimizer) << "norm " << c.norm << " kind " << c.kind;
        // typeid on the dereferenced pointer gives the dynamic type and must match exactly, so a
        // class derived from the expected one would fail too.
        EXPECT_EQ(typeid(*minimizer), c.type) << "norm " << c.norm << " kind " << c.kind;
        EXPECT_EQ(minimizer->costThreshold, T(0));
    }
    // Kinds 5 and -1 and norms 3 and 0 lie outside the table. They end in an empty pointer rather
    // than an exception, so callers have to test the result.
    for (auto [norm, kind] : { std::pair { 1, 5 }, { 2, -1 }, { 3, 0 }, { 0, 1 } })
        EXPECT_FALSE(createMinimizer<T>(norm, &costFunction, 1, 1, false, nullptr, kind));
}

TEST(MinimizerFactory, SelectsByKindAndNorm)
{
    expectFactoryTable<float>();
    expectFactoryTable<double>();
}

TEST(MinimizerFactory, ScalarMinimizersRefuseVectorCostFunctions)
{
    auto two = constantResiduals<double>({ 1, 2 });
    const std::pair<int, const char*> cases[] = {
        { 4, "Powell minimizer expects real-valued functions" },
        { 3, "Downhill-simplex expects real-valued functions" },
    };
    for (const auto& [kind, message] : cases) {
        // The refusal and its exact text do not depend on the norm.
        for (int norm : { 1, 2 }) {
            try {
                createMinimizer<double>(norm, &two, 1, 1, false, nullptr, kind);
                ADD_FAILURE() << "kind " << kind << " accepted two residuals";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), message);
            }
        }
        // The product of residuals and values per residual decides: 2 x 0 is real-valued.
        EXPECT_TRUE(createMinimizer<double>(2, &two, 1, 0, false, nullptr, kind));
    }
    auto one = constantResiduals<float>({ 1 });
    // The precision is taken from the cost function, even with a null callback.
    EXPECT_TRUE(createMinimizer(1, &one, 1, 1, false, nullptr, 4));
}

// Kinds 0 to 2 can be built before the cost function knows its residual count, whereas kinds 3 and
// 4 need it ready at construction.
TEST(MinimizerFactory, OnlyScalarMinimizersAskForTheResidualCountWhenBuilt)
{
    auto costFunction = constantResiduals<double>({ 1 });
    for (int kind : { 0, 1, 2 })
        createMinimizer<double>(2, &costFunction, 1, 1, false, nullptr, kind);
    EXPECT_EQ(costFunction.getNumResidualsCalls, 0);
    EXPECT_EQ(costFunction.setParametersCalls, 0);
    createMinimizer<double>(2, &costFunction, 1, 1, false, nullptr, 3);
    createMinimizer<double>(2, &costFunction, 1, 1, false, nullptr, 4);
    // The counter is never reset, so 2 means one query from each of the two scalar minimizers.
    EXPECT_EQ(costFunction.getNumResidualsCalls, 2);
}

TEST(DownhillSimplex, RefusesAnEmptyParameterVector)
{
    auto costFunction = constantResiduals<double>({ 1 });
    using Simplex = CDownhillSimplexT<double, NormL<2>>;
    // The constructor itself throws, before any minimize() call. Powell, by contrast, accepts zero
    // parameters.
    EXPECT_THROW(Simplex(&costFunction, 0, 1, nullptr), std::invalid_argument);
}

} // namespace
} // namespace MIRAVEL::minimizer
