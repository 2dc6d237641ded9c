#include <miravel/multiflux/layersolver/LinearSolvers.h>

#include "TestSupport.h"

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

TEST(GaussJordan, PivotsOnTheLargestMagnitudeUppermostFirst)
{
    double swapped[] = { 0, 1, 1, 0 };
    double b[] = { 2, 3 };
    EXPECT_EQ(0, simeqsolver(swapped, b, 2));
    EXPECT_EQ(3.0, b[0]);
    EXPECT_EQ(2.0, b[1]);

    // Rows 0 and 2 tie in the first column: row 0 stays the pivot, its value stays in place.
    double tie[] = { 2, 1, 0, 1, 3, 1, -2, 0, 4 };
    double c[] = { 1, 2, 3 };
    EXPECT_EQ(0, simq_QTV(tie, c, 3));
    EXPECT_EQ(2.0, tie[0]);

    double untouched[] = { 5 };
    double d[] = { 7 };
    EXPECT_EQ(0, simeqsolver(untouched, d, 0));
    EXPECT_EQ(5.0, untouched[0]);
    EXPECT_EQ(7.0, d[0]);
}

TEST(GaussJordan, SingularityThresholdsDiffer)
{
    // A pivot of 1e-40 is singular for one routine and fine for the other.
    double a1[] = { 1e-40, 0, 0, 1 };
    double b1[] = { 1e-40, 2 };
    EXPECT_EQ(1, simeqsolver(a1, b1, 2));
    double a2[] = { 1e-40, 0, 0, 1 };
    double b2[] = { 1e-40, 2 };
    EXPECT_EQ(0, simq_QTV(a2, b2, 2));
    EXPECT_DOUBLE_EQ(1.0, b2[0]);
    EXPECT_DOUBLE_EQ(2.0, b2[1]);
}

TEST(SolveDenseSystem, SingularMatrixIsOnlyPrinted)
{
    const MfMatrix A = matrixOf({ { 1, 0, 2 }, { 0, 0, 1 }, { 3, 0, 1 } });
    const MfMatrix b = matrixOf({ { 1 }, { 2 }, { 3 } });
    const struct {
        DenseSolverRoutine routine;
        const char* notice;
    } routines[] = {
        { DenseSolverRoutine::simq_QTV, "*****Singular matrix in simq_QTV*****\n" },
        { DenseSolverRoutine::simeqsolver, "*****Singular matrix in simeqsolver*****\n" },
    };
    for (const auto& r : routines) {
        testing::internal::CaptureStdout();
        const MfMatrix x = SolveDenseSystem(A, b, r.routine);
        EXPECT_EQ(r.notice, testing::internal::GetCapturedStdout());
        // The partly reduced right-hand side: after the first column, row 2 was the pivot.
        ASSERT_EQ(3u, x.rows());
        EXPECT_DOUBLE_EQ(1.0, x(0, 0));
    }

    testing::internal::CaptureStdout();
    const MfMatrix x = SolveDenseSystem(matrixOf({ { 4, 1 }, { 2, 3 } }),
        matrixOf({ { 1 }, { 2 } }), DenseSolverRoutine::simeqsolver);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_NEAR(0.1, x(0, 0), 1e-15);
    EXPECT_NEAR(0.6, x(1, 0), 1e-15);
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
