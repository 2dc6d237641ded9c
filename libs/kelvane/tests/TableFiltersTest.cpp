/*
 * Checks the smoothing, outlier suppression and spike removal of three- and four-axis tables, and
 * the line dump of a four-axis one. A table is filled through setItem, filtered, and its raw data
 * compared with a reference. The filters overwrite the table they are called on, so input needed
 * later is copied or cloned first. The Gaussian is held against a slow reference that evaluates
 * the kernel item by item; the other filters are held against hand-computed values or inputs they
 * must leave unchanged.
 */
#include "CheckCapture.h"

#include <kelvane/Core/Common/Tables/TableObject3D.h>
#include <kelvane/Core/Common/Tables/TableObject4D.h>

#include <memory>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace kelvane {
namespace {

// The generator is seeded here and drawn from item by item, channel by channel, so two tables of
// the same shape get identical contents from the same seed. The twin and worker comparisons depend
// on that. Values lie in [0, 1).
void fillRandom(TableObject& table, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values(table.getNumChannels());
    for (int item = 0; item < table.getNumItems(); ++item) {
        for (double& value : values)
            value = unit(random);
        table.setItem(item, values.data());
    }
}

void fillConstant(TableObject& table, double value)
{
    std::vector<double> values(table.getNumChannels(), value);
    for (int item = 0; item < table.getNumItems(); ++item)
        table.setItem(item, values.data());
}

/// The edge-corrected Gaussian of half width 2 and spread 1, written out from
/// the separable kernel e^(-d²/2): per axis the weight of offset d at grid
/// index i of an axis of size s.
struct SeparableReference {
    // Weights of offsets 0, 1 and 2: 1, 0.6065 and 0.1353, with sum = 2.4837. Members initialise
    // in declaration order, so g and sum must stay ahead of the fields derived from them.
    double g[3] = { 1.0, std::exp(-0.5), std::exp(-2.0) };
    double sum = g[0] + 2 * (g[1] + g[2]);
    // Entry k is the share of the kernel at offsets beyond k on one side: 0.2987, 0.0545 and 0.
    double edge[3] = { (g[2] + g[1]) / sum, g[2] / sum, 0.0 }; // edgeMass[h - n]
    double side = edge[0];
    double centre = g[0] / sum;

    // With n the distance to the nearer border, offsets pointing inward are scaled by edge[2 - n]
    // / side and the middle by (1 - 2 * edge[2 - n]) / centre. At i = 1 of 9 points that gives
    // 0.1824 and 2.2131. At i = 0 the inward factor is 0, so a border item takes nothing from
    // along that axis.
    double axisWeight(int d, int i, int s) const
    {
        double below = 1.0, middle = 1.0, above = 1.0;
        if (i < 2) {
            above = edge[2 - i] / side;
            middle = (1.0 - 2.0 * edge[2 - i]) / centre;
        }
        // Mirror of the lower end. From four points upwards no index meets both conditions; on a
        // shorter axis the middle factor set here replaces the earlier one.
        if (i + 2 >= s) {
            below = edge[2 - (s - 1 - i)] / side;
            middle = (1.0 - 2.0 * edge[2 - (s - 1 - i)]) / centre;
        }
        const double factor = d < 0 ? below : (d == 0 ? middle : above);
        return g[std::abs(d)] * factor;
    }

    /// The smoothed value of channel c of item (i0, i1, i2) of `source`.
    double smoothed(
        const TableObject& table, const std::vector<double>& source, const int* at, int c) const
    {
        // Visits the 5 x 5 x 5 block around the item, weighing each neighbour by the product of
        // its three axis weights. Dividing by the weights actually used makes up for neighbours
        // off the grid. The table supplies only the geometry, because its values have already been
        // smoothed when this runs.
        double sums = 0.0, weights = 0.0;
        for (int d0 = -2; d0 <= 2; ++d0)
            for (int d1 = -2; d1 <= 2; ++d1)
                for (int d2 = -2; d2 <= 2; ++d2) {
                    const int n[3] = { at[0] + d0, at[1] + d1, at[2] + d2 };
                    const int index = table.indexOf(n);
                    // indexOf answers a position outside the grid with a negative value.
                    if (index < 0)
                        continue;
                    const double w = axisWeight(d0, at[0], table.getGridSize(0))
                        * axisWeight(d1, at[1], table.getGridSize(1))
                        * axisWeight(d2, at[2], table.getGridSize(2));
                    sums += w * source[index * table.getNumChannels() + c];
                    weights += w;
                }
        return sums / weights;
    }
};

// Pins the reference to numbers that can be worked out by hand, such as edge[0] = (0.6065 +
// 0.1353) / 2.4837 = 0.29869, before the filter is measured against it.
TEST(TableGaussianFilters, EdgeMassesOfHalfWidthTwo)
{
    const SeparableReference reference;
    EXPECT_NEAR(reference.edge[0], 0.298690, 5e-7);
    EXPECT_NEAR(reference.edge[1], 0.054489, 5e-7);
    EXPECT_NEAR(reference.centre, 0.402620, 5e-7);
    EXPECT_NEAR(reference.axisWeight(1, 1, 9) / reference.g[1], 0.182426, 5e-7);
    EXPECT_NEAR(reference.axisWeight(0, 1, 9), 2.213061, 5e-7);
    EXPECT_NEAR(reference.axisWeight(0, 0, 9), 2.483732, 5e-6);
    EXPECT_EQ(reference.axisWeight(1, 0, 9), 0.0);
}

// 12 x 12 x 13 stays on the calling thread, 13 x 13 x 13 goes to four workers:
// both must give the value of the edge-corrected kernel at every item, and two
// runs on equal tables identical results.
TEST(TableGaussianFilters, SmoothGaussianMatchesTheKernelOnOneAndFourThreads)
{
    const SeparableReference reference;
    // These are 1872 and 2197 items, on either side of the size at which work is split. Changing a
    // shape can put both cases on the same side.
    const int shapes[2][3] = { { 12, 12, 13 }, { 13, 13, 13 } };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape[0]);
        TableObject3D table(kOutputKindUnscaled, kInputKindRGB, DoubleType, 2, 3, shape);
        fillRandom(table, 5);
        const std::vector<double> source(
            table.doubleData(), table.doubleData() + table.getNumItems() * 2);
        TableObject3D twin(kOutputKindUnscaled, kInputKindRGB, DoubleType, 2, 3, shape);
        fillRandom(twin, 5);

        // Width factor 0.4 gives w = 5 (h = 2) for 12 and 13 points.
        ASSERT_EQ(table.smoothGaussian(0.4, 1.0, nullptr, nullptr), QVL_SUCCESS);
        ASSERT_EQ(twin.smoothGaussian(0.4, 1.0, nullptr, nullptr), QVL_SUCCESS);
        int at[3];
        for (int item = 0; item < table.getNumItems(); ++item) {
            table.indicesOf(at, item);
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR(table.doubleData()[item * 2 + c],
                    reference.smoothed(table, source, at, c), 1e-12)
                    << item;
        }
        // Compares bits, so even a rounding difference caused by adding in another order fails.
        EXPECT_EQ(0,
            std::memcmp(
                table.doubleData(), twin.doubleData(), sizeof(double) * table.getNumItems() * 2));
    }
}

/// The same table smoothed by one worker: only the worker count differs.
class OneWorkerTable : public TableObject3D {
public:
    using TableObject3D::TableObject3D;
    void useOneWorker() { threadCount = 1; }
};

TEST(TableGaussianFilters, FourWorkersEqualOneWorkerBitForBit)
{
    // The grid must be large enough for the default table to use several workers; on a smaller one
    // both tables would run alike and the comparison would prove nothing.
    const int sizes[3] = { 13, 13, 13 };
    OneWorkerTable single(7, 1, DoubleType, 3, 3, sizes);
    single.useOneWorker();
    fillRandom(single, 8);
    TableObject3D threaded(kOutputKindUnscaled, kInputKindRGB, DoubleType, 3, 3, sizes);
    fillRandom(threaded, 8);
    ASSERT_EQ(single.smoothGaussian(0.3, 0.6, nullptr, nullptr), QVL_SUCCESS);
    ASSERT_EQ(threaded.smoothGaussian(0.3, 0.6, nullptr, nullptr), QVL_SUCCESS);
    EXPECT_EQ(0,
        std::memcmp(single.doubleData(), threaded.doubleData(),
            sizeof(double) * threaded.getNumItems() * 3));
}

// A weighted mean of equal values is that value, at borders too, so a drift from 0.3 means the
// weights do not add up to one.
TEST(TableGaussianFilters, ConstantTablesStayConstant)
{
    const int sizes[3] = { 6, 6, 6 };
    TableObject3D smoothed(kOutputKindUnscaled, kInputKindRGB, DoubleType, 3, 3, sizes);
    fillConstant(smoothed, 0.3);
    ASSERT_EQ(smoothed.smoothGaussian(0.5, 0.7, nullptr, nullptr), QVL_SUCCESS);
    TableObject3D suppressed(kOutputKindUnscaled, kInputKindRGB, DoubleType, 3, 3, sizes);
    fillConstant(suppressed, 0.3);
    ASSERT_EQ(suppressed.suppressOutliers(0.5, 0.7, 0.25, 40.0, nullptr, nullptr), QVL_SUCCESS);
    const int four[4] = { 4, 4, 4, 4 };
    TableObject4D hyper(kOutputKindUnscaled, kInputKindCMYK, DoubleType, 1, 4, four);
    fillConstant(hyper, 0.3);
    ASSERT_EQ(hyper.smoothGaussian(0.9, 1.0, nullptr, nullptr), QVL_SUCCESS);
    // The casts give the braced list one element type, which could not be deduced from pointers to
    // different classes.
    for (const TableObject* table :
        { static_cast<const TableObject*>(&smoothed), static_cast<const TableObject*>(&suppressed),
            static_cast<const TableObject*>(&hyper) })
        for (int i = 0; i < table->getNumItems() * table->getNumChannels(); ++i)
            ASSERT_NEAR(table->doubleData()[i], 0.3, 1e-12) << i;
}

// The clones are taken while exact still holds the random input; after its own smoothing they
// would start from different data. The tolerance of 1e-5 allows for single precision.
TEST(TableGaussianFilters, SinglePrecisionTablesFollowTheDoubleResult)
{
    const int sizes[3] = { 7, 7, 7 };
    TableObject3D exact(kOutputKindUnscaled, kInputKindRGB, DoubleType, 2, 3, sizes);
    fillRandom(exact, 17);
    std::unique_ptr<TableObject> single;
    ASSERT_EQ(exact.cloneAs(single, FloatType), QVL_SUCCESS);
    std::unique_ptr<TableObject> singleOutliers;
    ASSERT_EQ(exact.cloneAs(singleOutliers, FloatType), QVL_SUCCESS);
    std::unique_ptr<TableObject> exactOutliers;
    ASSERT_EQ(exact.cloneAs(exactOutliers, DoubleType), QVL_SUCCESS);

    ASSERT_EQ(exact.smoothGaussian(0.5, 0.8, nullptr, nullptr), QVL_SUCCESS);
    ASSERT_EQ(single->smoothGaussian(0.5, 0.8, nullptr, nullptr), QVL_SUCCESS);
    ASSERT_EQ(exactOutliers->suppressOutliers(0.5, 0.8, 0.3, 20.0, nullptr, nullptr), QVL_SUCCESS);
    ASSERT_EQ(singleOutliers->suppressOutliers(0.5, 0.8, 0.3, 20.0, nullptr, nullptr), QVL_SUCCESS);
    for (int i = 0; i < exact.getNumItems() * 2; ++i) {
        ASSERT_NEAR(single->floatData()[i], exact.doubleData()[i], 1e-5) << i;
        ASSERT_NEAR(singleOutliers->floatData()[i], exactOutliers->doubleData()[i], 1e-5) << i;
    }
}

TEST(TableGaussianFilters, MasksKeepValuesExactly)
{
    const int sizes[3] = { 5, 5, 5 };
    TableObject3D table(kOutputKindUnscaled, kInputKindRGB, DoubleType, 2, 3, sizes);
    fillRandom(table, 9);
    const std::vector<double> before(table.doubleData(), table.doubleData() + 250);
    // A zero freezes its channel: channel 1 must stay exactly equal, while channel 0 has to change
    // somewhere so that a filter doing nothing does not pass.
    const unsigned short channelMask[2] = { 1, 0 };
    ASSERT_EQ(table.smoothGaussian(0.6, 1.0, channelMask, nullptr), QVL_SUCCESS);
    bool changed = false;
    for (int item = 0; item < 125; ++item) {
        EXPECT_EQ(table.doubleData()[item * 2 + 1], before[item * 2 + 1]);
        changed = changed || table.doubleData()[item * 2] != before[item * 2];
    }
    EXPECT_TRUE(changed);
    // A zero for each of the 125 items excludes the whole table. Both filters run before the one
    // comparison, which catches a change by either.
    const std::vector<char> none(125, 0);
    const std::vector<double> smoothedOnce(table.doubleData(), table.doubleData() + 250);
    table.smoothGaussian(0.6, 1.0, nullptr, none.data());
    table.suppressOutliers(0.6, 1.0, 0.0, 10.0, nullptr, none.data());
    EXPECT_EQ(std::vector<double>(table.doubleData(), table.doubleData() + 250), smoothedOnce);
}

// A single 3.0 stands among values of 1.0. With 1e6 as third argument its deviation counts as
// small and it stays, which lets the second call start from the same spike. With 0.25 it must
// become 1.0 to within 1e-9, so the spike's own value may not enter the mean that replaces it.
TEST(TableGaussianFilters, SuppressOutliersMovesOnlyLargeDeviations)
{
    const int sizes[3] = { 5, 5, 5 };
    TableObject3D table(kOutputKindUnscaled, kInputKindRGB, DoubleType, 1, 3, sizes);
    fillConstant(table, 1.0);
    const int centre[3] = { 2, 2, 2 };
    const double spike = 3.0;
    table.setItemAt(&spike, centre);
    ASSERT_EQ(table.suppressOutliers(0.6, 1.0, 1e6, 1.0, nullptr, nullptr), QVL_SUCCESS);
    double value = 0.0;
    table.getItemAt(&value, centre);
    EXPECT_NEAR(value, 3.0, 1e-9);
    ASSERT_EQ(table.suppressOutliers(0.6, 1.0, 0.25, 1e4, nullptr, nullptr), QVL_SUCCESS);
    table.getItemAt(&value, centre);
    EXPECT_NEAR(value, 1.0, 1e-9);
}

// The uneven 9 x 9 x 8 grid is refused by smoothGaussian for FloatType and by suppressOutliers,
// but accepted by smoothGaussian for DoubleType. For the wrong element type removeSpikes fails a
// check instead of returning a status; the condition's text is compared literally, so respelling
// it breaks this test.
TEST(TableGaussianFilters, StatusesForTypesAndShapes)
{
    const int cube[3] = { 9, 9, 9 }, flat[3] = { 9, 9, 8 }, four[4] = { 3, 3, 3, 3 };
    TableObject3D uchar(kOutputKindNormalised, kInputKindRGB, UCharType, 1, 3, cube);
    EXPECT_EQ(uchar.smoothGaussian(0.3, 1.0, nullptr, nullptr), kTableFailure);
    TableObject3D single(kOutputKindNormalised, kInputKindRGB, FloatType, 1, 3, flat);
    EXPECT_EQ(single.smoothGaussian(0.3, 1.0, nullptr, nullptr), kTableWrongShape);
    TableObject3D dbl(kOutputKindNormalised, kInputKindRGB, DoubleType, 1, 3, flat);
    EXPECT_EQ(dbl.smoothGaussian(0.3, 1.0, nullptr, nullptr), QVL_SUCCESS);
    EXPECT_EQ(dbl.suppressOutliers(0.3, 1.0, 1, 1, nullptr, nullptr), kTableWrongShape);
    TableObject4D hyper(kOutputKindUnscaled, kInputKindRGB, DoubleType, 1, 4, four);
    EXPECT_EQ(hyper.removeSpikes(1.0, nullptr), kTableWrongAxisCount);
    EXPECT_EQ(hyper.smooth(1.5, nullptr, nullptr, nullptr, 1.0), kTableIndexOutside);
    EXPECT_EQ(hyper.smoothNearGamutBoundary(&hyper, nullptr), kTableNoSmoothing);
    EXPECT_EQ(
        test::failedCheckOf([&] { uchar.removeSpikes(1.0, nullptr); }), "ntype == DoubleType");
}

// Between the two calls only the gamut array differs: filled with 1000 it leaves the table
// unchanged, filled with 0 it makes each of the 729 items equal to a plain smoothGaussian of the
// saved input.
TEST(TableGaussianFilters, NearGamutBoundarySmoothsOnlyItemsNearTheBoundary)
{
    const int sizes[3] = { 9, 9, 9 };
    TableObject3D lab(kOutputKindLab, kInputKindLab, DoubleType, 3, 3, sizes);
    lab.fillIdentity(nullptr);
    TableObject3D table(kOutputKindUnscaled, kInputKindLab, DoubleType, 1, 3, sizes);
    fillRandom(table, 21);
    const std::vector<double> before(table.doubleData(), table.doubleData() + 729);
    std::vector<double> gamut(360 * 256 * 4, 1000.0);
    ASSERT_EQ(table.smoothNearGamutBoundary(&lab, gamut.data()), QVL_SUCCESS);
    EXPECT_EQ(std::vector<double>(table.doubleData(), table.doubleData() + 729), before);
    std::fill(gamut.begin(), gamut.end(), 0.0);
    ASSERT_EQ(table.smoothNearGamutBoundary(&lab, gamut.data()), QVL_SUCCESS);
    TableObject3D reference(kOutputKindUnscaled, kInputKindLab, DoubleType, 1, 3, sizes);
    std::copy(before.begin(), before.end(), reference.doubleData());
    // 9 x 5 / 17 gives the narrowest window, w = 3, with spread 0.3.
    reference.smoothGaussian(3.0 / 9.0, 0.3, nullptr, nullptr);
    for (int i = 0; i < 729; ++i)
        ASSERT_NEAR(table.doubleData()[i], reference.doubleData()[i], 1e-12);
}

// A neighbour's weight depends on how many axes it differs in: 0.4 for the item itself, then 0.05,
// 0.017, 0.012 and 0.01. The centre has 8, 24, 32 and 16 such neighbours and gives 0.4 / 1.752 =
// 0.2283; a corner has 4, 6, 4 and 1 and gives 0.01 / 0.76 = 0.0132.
TEST(TableGaussianFilters, FourAxisGamutBoundaryWeighsTheBlockByDistance)
{
    const int sizes[4] = { 3, 3, 3, 3 };
    TableObject4D table(kOutputKindLab, kInputKindCMYK, DoubleType, 3, 4, sizes);
    TableObject4D lab(kOutputKindLab, kInputKindCMYK, DoubleType, 3, 4, sizes);
    const int centre[4] = { 1, 1, 1, 1 };
    const double one[3] = { 1.0, 1.0, 1.0 };
    // The other 80 items are not written, so the expected values count on a new table reading as
    // zero. They also require the filter to read unsmoothed neighbours: with results fed back, the
    // centre would pick up more than its own share.
    table.setItemAt(one, centre);
    const std::vector<double> gamut(360 * 256 * 4, 0.0);
    ASSERT_EQ(table.smoothNearGamutBoundary(&lab, gamut.data()), QVL_SUCCESS);
    double value[3];
    table.getItemAt(value, centre);
    EXPECT_NEAR(value[0], 0.4 / (0.4 + 8 * 0.05 + 24 * 0.017 + 32 * 0.012 + 16 * 0.01), 1e-12);
    const int corner[4] = { 0, 0, 0, 0 };
    table.getItemAt(value, corner);
    EXPECT_NEAR(value[0], 0.01 / (0.4 + 4 * 0.05 + 6 * 0.017 + 4 * 0.012 + 0.01), 1e-12);
}

TEST(TableObject4D, DumpsOneLinePerItemAlongAnAxis)
{
    const int sizes[4] = { 2, 2, 2, 3 };
    TableObject4D table(kOutputKindUnscaled, kInputKindCMYK, DoubleType, 2, 4, sizes);
    for (int l = 0; l < 3; ++l) {
        const int at[4] = { 0, 0, 0, l };
        // For l = 0 the product is negative zero, hence the -0.000000 in the first expected line.
        const double values[2] = { l + 0.5, -1.0 * l };
        table.setItemAt(values, at);
    }
    testing::internal::CaptureStdout();
    table.dumpLine(3, 0, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "0.500000\t-0.000000\n1.500000\t-1.000000\n2.500000\t-2.000000\n");
}

// --- spikes and reflected-border smoothing -------------------------------------

TEST(TableSpikeRemoval, RestoresInteriorAndFaceSpikesButNotEdges)
{
    // The spikes lie on none, one and two border planes and stand out by 10 in channel 0, against
    // a limit of 1.0. The first two must return to exactly 1.0 and the third must stay; the loop
    // over the items shows that nothing else moved.
    const int sizes[3] = { 6, 6, 6 };
    TableObject3D table(kOutputKindUnscaled, kInputKindRGB, DoubleType, 2, 3, sizes);
    fillConstant(table, 1.0);
    const int interior[3] = { 3, 2, 3 }, face[3] = { 0, 3, 2 }, edge[3] = { 0, 0, 4 };
    const double spike[2] = { 11.0, 1.0 };
    for (const int* at : { interior, face, edge })
        table.setItemAt(spike, at);
    ASSERT_EQ(table.removeSpikes(1.0, nullptr), QVL_SUCCESS);
    double value[2];
    table.getItemAt(value, interior);
    EXPECT_EQ(value[0], 1.0);
    table.getItemAt(value, face);
    EXPECT_EQ(value[0], 1.0);
    table.getItemAt(value, edge);
    EXPECT_EQ(value[0], 11.0);
    for (int item = 0; item < table.getNumItems(); ++item)
        if (item != table.indexOf(edge)) {
            ASSERT_EQ(table.doubleData()[item * 2], 1.0) << item;
        }

    // The restored item is spiked again. A zero item mask, then a limit of 100 against a deviation
    // of 10, must each leave it alone.
    table.setItemAt(spike, interior);
    const std::vector<char> none(table.getNumItems(), 0);
    table.removeSpikes(1.0, none.data());
    table.removeSpikes(100.0, nullptr);
    table.getItemAt(value, interior);
    EXPECT_EQ(value[0], 11.0);
}

// Unlike the three-axis filter, this one also restores items on several borders. The corner's
// block holds 2 x 2 x 2 x 2 = 16 items, 15 of them 2.0, so its median is exactly 2.0.
TEST(TableSpikeRemoval, FourAxesTakeTheBlockMedianEverywhere)
{
    const int sizes[4] = { 5, 5, 5, 3 };
    TableObject4D table(kOutputKindUnscaled, kInputKindCMYK, DoubleType, 1, 4, sizes);
    fillConstant(table, 2.0);
    const int corner[4] = { 0, 0, 0, 2 };
    const double spike = 9.0;
    table.setItemAt(&spike, corner);
    ASSERT_EQ(table.removeSpikes(1.0, nullptr), QVL_SUCCESS);
    double value = 0.0;
    table.getItemAt(&value, corner);
    EXPECT_EQ(value, 2.0);
}

// A ramp survives at the border if the values beyond it continue the slope. Channel 1 starts -2.0,
// -1.6 along axis 2; continued backwards it gives -2.4 and the mean stays -2.0, whereas a plain
// mirror would supply -1.6 and lift it.
TEST(TableReflectedSmoothing, KeepsAffineTablesAndHonoursBlend)
{
    const int sizes[3] = { 5, 6, 7 };
    const double weights[3] = { 1.0, 0.5, 2.0 };
    const double sigma[2] = { 0.8, 2.0 };
    for (const double amount : { 0.3, 0.6, 1.0 }) {
        SCOPED_TRACE(amount);
        TableObject3D table(kOutputKindUnscaled, kInputKindRGB, DoubleType, 2, 3, sizes);
        int at[3];
        for (int item = 0; item < table.getNumItems(); ++item) {
            table.indicesOf(at, item);
            const double values[2]
                = { 0.5 + 0.1 * at[0] - 0.3 * at[1] + 0.07 * at[2], -2.0 + 0.4 * at[2] };
            table.setItem(item, values);
        }
        const std::vector<double> before(
            table.doubleData(), table.doubleData() + table.getNumItems() * 2);
        ASSERT_EQ(table.smooth(amount, sigma, nullptr, weights, 0.7), QVL_SUCCESS);
        for (std::size_t i = 0; i < before.size(); ++i)
            ASSERT_NEAR(table.doubleData()[i], before[i], 1e-9) << i;
    }

    TableObject3D noisy(kOutputKindUnscaled, kInputKindRGB, DoubleType, 1, 3, sizes);
    fillRandom(noisy, 4);
    const std::vector<double> before(noisy.doubleData(), noisy.doubleData() + 210);
    // A spread of 0 and a blend of 0 must each switch the filter off; random values would reveal
    // any smoothing.
    const double spread = 1.0, none = 0.0;
    noisy.smooth(0.6, &spread, nullptr, nullptr, 0.0);
    noisy.smooth(0.6, &none, nullptr, nullptr, 1.0);
    EXPECT_EQ(std::vector<double>(noisy.doubleData(), noisy.doubleData() + 210), before);
}

// Repeats the ramp argument with a different slope on each axis, and with null in place of the
// axis weights.
TEST(TableReflectedSmoothing, FourAxesKeepAffineTables)
{
    const int sizes[4] = { 4, 5, 4, 6 };
    TableObject4D table(kOutputKindUnscaled, kInputKindCMYK, DoubleType, 1, 4, sizes);
    int at[4];
    for (int item = 0; item < table.getNumItems(); ++item) {
        table.indicesOf(at, item);
        const double value = 1.0 + 0.2 * at[0] - 0.1 * at[1] + 0.3 * at[2] - 0.05 * at[3];
        table.setItem(item, &value);
    }
    const std::vector<double> before(table.doubleData(), table.doubleData() + table.getNumItems());
    const double sigma = 1.0;
    ASSERT_EQ(table.smooth(0.8, &sigma, nullptr, nullptr, 1.0), QVL_SUCCESS);
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_NEAR(table.doubleData()[i], before[i], 1e-9) << i;
}

} // namespace
} // namespace kelvane
