// How minimize() calls end, and what the minimizers refuse instead of reading or writing past
// the memory a cost function is given.
#include <miravel/minimizer/MinimizerFactory.h>
#include <miravel/numerics/NumericsError.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace MIRAVEL::minimizer {
namespace {

/// Residual i is x0 - 1 - i. Like the program's cost functions, evaluateResiduals() writes
/// getNumResiduals() x the values per residual it is told, whatever the minimizer was given.
class ShiftedResiduals final : public NonlinearCostFunction<double> {
public:
    explicit ShiftedResiduals(std::int64_t count)
        : m_count(count)
    {
    }
    void setParameters(const double* parameters) override { m_x0 = parameters[0]; }
    std::int64_t getNumResiduals() override { return m_count; }
    bool hasJacobian() override { return false; }
    void evaluateJacobian(std::int64_t, double*) override { }
    void evaluateResiduals(double* out, int valuesPerResidual) override
    {
        for (std::int64_t i = 0; i < m_count * valuesPerResidual; ++i)
            out[i] = m_x0 - 1.0 - static_cast<double>(i);
    }
    void evaluateResidual(std::int64_t i, double* out) override
    {
        *out = m_x0 - 1.0 - static_cast<double>(i);
    }

private:
    std::int64_t m_count;
    double m_x0 = 0;
};

// 5 residuals of 0 values are real-valued by the product rule, yet the scalar minimizers ask
// for one value per residual: all 5 must find room (they overwrote the stack before).
TEST(ScalarMinimizers, LeaveRoomForEveryResidualOfAZeroValueCost)
{
    ShiftedResiduals costFunction(5);
    for (int kind : { DownhillSimplexMinimizer, PowellMinimizer }) {
        const auto minimizer
            = createMinimizer<double>(2, &costFunction, 1, 0, false, nullptr, kind);
        ASSERT_TRUE(minimizer);
        double x = 0;
        double cost = -1;
        minimizer->minimize(&x, &cost, nullptr, 1e-10, 200);
        // The first value decides: the cost is |x - 1|, and the search moved towards 1.
        EXPECT_DOUBLE_EQ(cost, std::abs(x - 1.0)) << "kind " << kind;
        EXPECT_LT(cost, 0.5) << "kind " << kind;
    }
}

TEST(ScalarMinimizers, RefuseANegativeResidualCount)
{
    ShiftedResiduals costFunction(-1);
    const std::pair<int, const char*> cases[] = {
        { PowellMinimizer, "Powell minimizer expects real-valued functions" },
        { DownhillSimplexMinimizer, "Downhill-simplex expects real-valued functions" },
    };
    for (const auto& [kind, message] : cases) {
        try {
            createMinimizer<double>(2, &costFunction, 1, 1, false, nullptr, kind);
            ADD_FAILURE() << "kind " << kind << " accepted -1 residuals";
        } catch (const std::invalid_argument& error) {
            EXPECT_THAT(error.what(), ::testing::StartsWith(message));
            EXPECT_NE(dynamic_cast<const numerics::NumericsError*>(&error), nullptr);
        }
    }
}

// A residual count of -1 reached Eigen's resize, which asserts; it is refused like any other
// count below the number of parameters.
TEST(LevenbergMarquardt, RefusesANegativeResidualCount)
{
    for (const std::int64_t count : { std::int64_t { -1 }, std::int64_t { -1000 } }) {
        ShiftedResiduals costFunction(count);
        const auto minimizer = createMinimizer<double>(
            2, &costFunction, 1, 1, false, nullptr, LevenbergMarquardtMinimizer);
        double x = 0.25;
        EXPECT_EQ(minimizer->minimize(&x, nullptr, nullptr, 1e-8, 100), 0);
        EXPECT_EQ(x, 0.25);
        EXPECT_EQ(minimizer->summary().status, MinimizationStatus::InvalidInput);
        EXPECT_THAT(minimizer->summary().message,
            ::testing::HasSubstr("fewer residual values (" + std::to_string(count) + ")"));
    }
}

struct EndingCase {
    const char* title;
    int kind;
    std::int64_t residuals;
    int maxIterations;
    double costThreshold;
    MinimizationStatus expected;
};

void PrintTo(const EndingCase& ending, std::ostream* out)
{
    *out << ending.title;
}

class MinimizerEndings : public ::testing::TestWithParam<EndingCase> { };

TEST_P(MinimizerEndings, AreReportedWithAStatusAndAMessage)
{
    const EndingCase& ending = GetParam();
    ShiftedResiduals costFunction(ending.residuals);
    const auto minimizer
        = createMinimizer<double>(2, &costFunction, 1, 1, false, nullptr, ending.kind);
    EXPECT_EQ(minimizer->summary().status, MinimizationStatus::NotRun);
    minimizer->costThreshold = ending.costThreshold;
    double x = 5;
    minimizer->minimize(&x, nullptr, nullptr, 1e-10, ending.maxIterations);
    EXPECT_EQ(minimizer->summary().status, ending.expected);
    EXPECT_FALSE(minimizer->summary().message.empty());
}

INSTANTIATE_TEST_SUITE_P(Minimizers, MinimizerEndings,
    ::testing::Values(EndingCase { "LevenbergMarquardtConverges", LevenbergMarquardtMinimizer, 3,
                          100, 0, MinimizationStatus::Converged },
        EndingCase { "LevenbergMarquardtRunsOutOfEvaluations", LevenbergMarquardtMinimizer, 3, 1, 0,
            MinimizationStatus::IterationLimit },
        EndingCase { "LevenbergMarquardtRefusesNoIterations", LevenbergMarquardtMinimizer, 3, 0, 0,
            MinimizationStatus::InvalidInput },
        EndingCase { "TrustRegionRunsOutOfIterations", TrustRegionMinimizer, 3, 1, 0,
            MinimizationStatus::IterationLimit },
        EndingCase { "TrustRegionConverges", TrustRegionMinimizer, 3, 100, 0,
            MinimizationStatus::Converged },
        EndingCase { "SimplexRunsOutOfIterations", DownhillSimplexMinimizer, 1, 1, 0,
            MinimizationStatus::IterationLimit },
        EndingCase { "SimplexConverges", DownhillSimplexMinimizer, 1, 1000, 0,
            MinimizationStatus::Converged },
        EndingCase { "SimplexFallsBelowTheThreshold", DownhillSimplexMinimizer, 1, 1000, 10,
            MinimizationStatus::CostBelowThreshold },
        EndingCase { "PowellRunsOutOfIterations", PowellMinimizer, 1, 1, 0,
            MinimizationStatus::IterationLimit },
        EndingCase { "PowellFallsBelowTheThreshold", PowellMinimizer, 1, 1000, 10,
            MinimizationStatus::CostBelowThreshold }),
    [](const ::testing::TestParamInfo<EndingCase>& ending) {
        return std::string(ending.param.title);
    });

} // namespace
} // namespace MIRAVEL::minimizer
