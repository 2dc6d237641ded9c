/*
 * Checks tables as containers and as functions: how values are encoded into each element type, how
 * indices map to items, how copies and clones treat kinds and grids, and how interpolation reads
 * between grid points. Many tables hold an identity or a function linear along each axis, because
 * interpolation must reproduce these between the items too, which gives exact expected values.
 * Refusals are checked through the returned status, and failed internal checks through a capture
 * object that collects their reports.
 */
#include "CheckCapture.h"

#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Core/Common/Tables/TableObject1D.h>
#include <kelvane/Core/Common/Tables/TableObject3D.h>
#include <kelvane/Core/Common/Tables/TableObject4D.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace kelvane {
namespace {

// One item written as in, expected as the raw elements stored, and expected again as decoded when
// read back. The last two are kept apart because encoding rounds and clamps, so decoded can differ
// from in. The three vectors need the same length, which sets the channel count.
struct EncodingCase {
    const char* name;
    int outputKind;
    int ntype;
    std::vector<double> in;
    std::vector<double> stored;
    std::vector<double> decoded;
};

// Reads the raw element without decoding. The channel serves as a flat offset, so this reaches
// item 0 only. Types other than the three named fall through to longData, so a case has to use an
// integer type.
double storedElement(const TableObject& table, int channel)
{
    switch (table.getElementType()) {
    case UCharType:
        return table.ucharData()[channel];
    case UShortType:
        return table.ushortData()[channel];
    case SShortType:
        return table.sshortData()[channel];
    default:
        return table.longData()[channel];
    }
}

TEST(TableObjectEncoding, StoresAndReadsColourValuesByKindAndType)
{
    // For example, 0.5 * 255 = 127.5 is stored as 128 and read back as 128 / 255. In the lab uchar
    // case 50 becomes 128 by the same rounding on a range of 100, while -10 and 20 are shifted by
    // 128 to 118 and 148. Hue 360 would need 256, is held at 255, and reads back as 255 * 360 /
    // 256 = 358.59375.
    const std::vector<EncodingCase> cases = {
        { "normalised half", 1, UCharType, { 0.5 }, { 128 }, { 128.0 / 255.0 } },
        { "normalised below", 1, UCharType, { -0.1 }, { 0 }, { 0.0 } },
        { "normalised above", 1, UCharType, { 1.2 }, { 255 }, { 1.0 } },
        { "lab uchar", 4, UCharType, { 50, -10, 20 }, { 128, 118, 148 },
            { 50.196078431, -10, 20 } },
        { "lab ushort", 4, UShortType, { 100, 0, -128 }, { 65535, 32768, 0 }, { 100, 0, -128 } },
        { "lch hue 360", 5, UCharType, { 0, 0, 360 }, { 0, 0, 255 }, { 0, 0, 358.59375 } },
        { "xyz long", 10, LongType, { 1.0, 0, 0 }, { 2147483647, 0, 0 }, { 0.5, 0, 0 } },
        { "normalised long", 1, LongType, { -1.0 }, { -2147483645 },
            { -2147483645.0 / 2147483647.0 } },
        { "unscaled sshort", 7, SShortType, { -40000.0 }, { -32768 }, { -32768 } },
    };
    const int size = 2;
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int channels = static_cast<int>(c.in.size());
        TableObject table(c.outputKind, 1, c.ntype, channels, 1, &size);
        table.setItem(0, c.in.data());
        std::vector<double> out(channels);
        table.getItem(0, out.data());
        for (int k = 0; k < channels; ++k) {
            EXPECT_EQ(storedElement(table, k), c.stored[k]) << "channel " << k;
            EXPECT_NEAR(out[k], c.decoded[k], 1e-6) << "channel " << k;
        }
    }
}

// With zero channels construction still succeeds, but there is nothing to store. The later calls
// must report this through their status instead of touching data.
TEST(TableObject, WithoutChannelsHasNoStorageAndCannotBeCloned)
{
    const int sizes[3] = { 2, 2, 2 };
    TableObject table(kOutputKindNormalised, kInputKindRGB, DoubleType, 0, 3, sizes);
    EXPECT_FALSE(table.hasStorage());
    std::unique_ptr<TableObject> clone;
    EXPECT_EQ(table.cloneAs(clone, FloatType), kTableOutOfMemory);
    EXPECT_EQ(table.smooth(0.5, nullptr, nullptr, nullptr, 1.0), kTableNoSmoothing);
    const double point[3] = { 0.5, 0.5, 0.5 };
    double out = 0.0;
    EXPECT_EQ(table.interpolate(point, &out), kTableFailure);
}

TEST(TableObject, GenericInterpolationHitsTheLastPointAndExtrapolatesBeyond)
{
    // The value 100 * i + 10 * j shows the position directly. The last point is 200 + 40 = 240.
    // Coordinate 1.2 on the second axis lies at 1.2 * 4 = 4.8, so the last cell is extended to 200
    // + 48 = 248. The inside point lies at 0.5 and 2.4, which gives 50 + 24 = 74.
    const int sizes[2] = { 3, 5 };
    TableObject table(kOutputKindUnscaled, kInputKindRGB, UShortType, 1, 2, sizes);
    for (int item = 0; item < table.getNumItems(); ++item) {
        int indices[2];
        table.indicesOf(indices, item);
        const double value = 100.0 * indices[0] + 10.0 * indices[1];
        table.setItem(item, &value);
    }
    const double last[2] = { 1.0, 1.0 };
    double out = 0.0;
    ASSERT_EQ(table.interpolate(last, &out), QVL_SUCCESS);
    EXPECT_EQ(out, 240.0);
    const double beyond[2] = { 1.0, 1.2 };
    table.interpolate(beyond, &out);
    EXPECT_NEAR(out, 248.0, 1e-9);

    auto data = table.createInterpolationData();
    const double inside[2] = { 0.25, 0.6 };
    double fast = 0.0;
    ASSERT_EQ(table.interpolateWith(inside, &fast, data.get()), QVL_SUCCESS);
    table.interpolate(inside, &out);
    EXPECT_NEAR(fast, out, 1e-12);
    EXPECT_NEAR(out, 74.0, 1e-9);
}

TEST(TableObject, FastInterpolationsAgreeWithTheGenericOne)
{
    const int sizes[3] = { 3, 4, 5 };
    TableObject exact(kOutputKindUnscaled, kInputKindRGB, DoubleType, 2, 3, sizes);
    for (int item = 0; item < exact.getNumItems(); ++item) {
        // The sine is not linear from item to item, so reading a wrong neighbour or weight shows
        // up in the result.
        const double values[2] = { std::sin(item * 0.7), 0.1 * item };
        exact.setItem(item, values);
    }
    std::unique_ptr<TableObject> single;
    ASSERT_EQ(exact.cloneAs(single, FloatType), QVL_SUCCESS);
    // One data object serves both the Double table and its Float clone, which share the same grid.
    auto data = exact.createInterpolationData();
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 50; ++n) {
        // Exact zeros exercise the axes the Float path leaves out.
        const double point[3]
            = { n % 5 == 0 ? 0.0 : unit(random), unit(random), n % 7 == 0 ? 0.0 : unit(random) };
        double generic[2], fast[2], fastSingle[2];
        exact.interpolate(point, generic);
        ASSERT_EQ(exact.interpolateWith(point, fast, data.get()), QVL_SUCCESS);
        ASSERT_EQ(single->interpolateWith(point, fastSingle, data.get()), QVL_SUCCESS);
        for (int c = 0; c < 2; ++c) {
            EXPECT_NEAR(fast[c], generic[c], 1e-12);
            EXPECT_NEAR(fastSingle[c], generic[c], 1e-5);
        }
    }
    const double origin[3] = { 0.0, 0.0, 0.0 };
    double ignored[2];
    EXPECT_EQ(exact.interpolateWith(origin, ignored, nullptr), kTableMissingArgument);
}

// The two CMYK kinds may be copied into each other, but not into RGB. This class also refuses a
// target with another grid, even when the kinds match; the one-, three- and four-axis classes
// resample instead.
TEST(TableObject, CopiesOnlyBetweenCompatibleKindsOfTheSameGrid)
{
    const int sizes[3] = { 2, 3, 2 };
    const int other[3] = { 2, 3, 3 };
    TableObject source(kOutputKindNormalised, kInputKindCMYK, DoubleType, 3, 3, sizes);
    source.fillIdentity(nullptr);
    TableObject lab(kOutputKindNormalised, kInputKindCMYKReversed, UShortType, 3, 3, sizes);
    EXPECT_EQ(source.copyTo(lab), QVL_SUCCESS);
    // The last item lies at the far end of each axis, so its value is 1.0 whether or not the copy
    // reverses the axes.
    double values[3];
    lab.getItem(lab.getNumItems() - 1, values);
    EXPECT_NEAR(values[1], 1.0, 1e-12);
    TableObject rgb(kOutputKindNormalised, kInputKindRGB, UShortType, 3, 3, sizes);
    EXPECT_EQ(source.copyTo(rgb), kTableIncompatibleKinds);
    TableObject bigger(kOutputKindNormalised, kInputKindCMYK, UShortType, 3, 3, other);
    EXPECT_EQ(source.copyTo(bigger), kTableNotSupported);
}

// The last axis varies fastest: position (1, 2, 3) in a 3 x 4 x 5 grid is item (1 * 4 + 2) * 5 + 3
// = 33. The grid has 60 items, so 60 is the first index out of range.
TEST(TableObject, IndexArithmeticAndChecks)
{
    const int sizes[3] = { 3, 4, 5 };
    TableObject table(kOutputKindNormalised, kInputKindRGB, FloatType, 1, 3, sizes);
    double coordinates[3];
    ASSERT_EQ(table.coordinatesOf(coordinates, table.getNumItems() - 1), QVL_SUCCESS);
    EXPECT_EQ(coordinates[0], 1.0);
    EXPECT_EQ(coordinates[1], 1.0);
    EXPECT_EQ(coordinates[2], 1.0);
    const int at[3] = { 1, 2, 3 };
    EXPECT_EQ(table.indexOf(at), (1 * 4 + 2) * 5 + 3);

    test::CheckCapture capture;
    const int outside[3] = { 3, 0, 0 };
    double value = 0.0;
    EXPECT_EQ(table.getItemAt(&value, outside), kTableIndexOutside);
    EXPECT_EQ(table.indicesOf(nullptr, 60), kTableFailure);
    // Counted before the calls below, which fail checks of their own. Those compare the text of
    // the failed condition, so respelling a condition in the library breaks them.
    EXPECT_EQ(capture.reports().size(), 2u);
    EXPECT_EQ(test::failedCheckOf([&] { table.doubleData(); }), "ntype == DoubleType");
    EXPECT_EQ(test::failedCheckOf([&] { table.setItem(60, &value); }),
        "(c < (u_int32)numItems) && (c >=0)");
}

// The last argument is the first output column: with 1, the two channels land in columns 1 and 2
// and column 0 keeps its -1.0, a value the identity cannot produce from these points. In a
// collection one column wide the channels do not fit, so the call fails and leaves one report.
TEST(TableObject, EvaluatesCollectionsIntoAColumn)
{
    const int sizes[2] = { 2, 2 };
    TableObject table(kOutputKindUnscaled, kInputKindRGB, DoubleType, 2, 2, sizes);
    table.fillIdentity(nullptr);
    const double points[4] = { 0.25, 0.5, 1.0, 0.0 };
    cDataCollection in(2, 2, points);
    cDataCollection out(2, 3, nullptr);
    out.resizeAndFill(2, 3, -1.0);
    ASSERT_EQ(table.evaluateAll(in, out, 1), QVL_SUCCESS);
    EXPECT_EQ(out.getElement(0, 0), -1.0);
    EXPECT_NEAR(out.getElement(0, 1), 0.25, 1e-12);
    EXPECT_NEAR(out.getElement(1, 2), 0.0, 1e-12);

    test::CheckCapture capture;
    cDataCollection narrow(2, 1, nullptr);
    narrow.resize(2, 1);
    EXPECT_EQ(table.evaluateAll(in, narrow, 1), kTableFailure);
    ASSERT_EQ(capture.reports().size(), 1u);
    EXPECT_EQ(capture.reports()[0], "false");
}

// The function is linear along each axis when the others are held fixed. Monotone cubic
// interpolation reproduces straight lines, so the result must match to rounding despite the
// product terms.
TEST(TableObject, PchipReproducesMultilinearTables)
{
    const int sizes[3] = { 4, 5, 3 };
    TableObject table(kOutputKindUnscaled, kInputKindRGB, DoubleType, 2, 3, sizes);
    auto exact = [](const double* x, double* v) {
        v[0] = 1.0 + 2.0 * x[0] + 3.0 * x[1] * x[2] + x[0] * x[1] * x[2];
        v[1] = -x[1] + 0.5 * x[0] * x[2];
    };
    for (int item = 0; item < table.getNumItems(); ++item) {
        double coordinates[3], values[2];
        table.coordinatesOf(coordinates, item);
        exact(coordinates, values);
        table.setItem(item, values);
    }
    std::mt19937 random(13);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> points(60);
    for (double& value : points)
        value = unit(random);
    const cDataCollection in(20, 3, points.data());
    // Starts empty; evaluatePchip has to size it to one row per input point and one column per
    // channel.
    cDataCollection out(0, 0, nullptr);
    ASSERT_EQ(table.evaluatePchip(in, out), QVL_SUCCESS);
    ASSERT_EQ(out.getNumItems(), 20);
    for (int row = 0; row < 20; ++row) {
        double expected[2];
        exact(in.getItem(row), expected);
        EXPECT_NEAR(out.getElement(row, 0), expected[0], 1e-12);
        EXPECT_NEAR(out.getElement(row, 1), expected[1], 1e-12);
    }

    const int thin[2] = { 1, 4 };
    TableObject single(kOutputKindUnscaled, kInputKindRGB, DoubleType, 1, 2, thin);
    EXPECT_EQ(single.evaluatePchip(in, out), kTableFailure);
}

// --- one axis -----------------------------------------------------------------

TEST(TableObject1D, LooksUpLinearlyWithTheLastCellShortOfOne)
{
    // Coordinate 1.0 is expected just short of the last item, at 3.999999996 instead of 4. The
    // lookup then stays in the cell between items 3 and 4 and never needs an item 5. The result is
    // about 2.8e-8 below 16, which the tolerance of 1e-9 can tell from 16 itself.
    const int size = 5;
    TableObject1D curve(kOutputKindUnscaled, kInputKindRGB, DoubleType, 1, 1, &size);
    const double values[5] = { 0, 1, 4, 9, 16 };
    for (int i = 0; i < 5; ++i)
        curve.setItem(i, &values[i]);
    double out = 0.0;
    const double zero = 0.0, one = 1.0;
    curve.interpolate(&zero, &out);
    EXPECT_EQ(out, 0.0);
    curve.interpolate(&one, &out);
    EXPECT_NEAR(out, 0.999999996 * 16 + 0.000000004 * 9, 1e-9);
}

TEST(TableObject1D, SpikeRemovalReplacesStrictExtremaOnly)
{
    // Item 1 lies below both neighbours and becomes (5 + 3) / 2 = 4; item 4 lies above both and
    // becomes (3 + 0) / 2 = 1.5. Each 3 equals a neighbour, so it is no strict extremum and stays.
    // The end items have one neighbour and are kept.
    const int size = 6;
    TableObject1D curve(kOutputKindUnscaled, kInputKindRGB, DoubleType, 1, 1, &size);
    const double values[6] = { 5, 1, 3, 3, 8, 0 };
    for (int i = 0; i < 6; ++i)
        curve.setItem(i, &values[i]);
    ASSERT_EQ(curve.removeSpikes(0.0, nullptr), QVL_SUCCESS);
    const double expected[6] = { 5, 4, 3, 3, 1.5, 0 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(curve.doubleData()[i], expected[i]) << i;

    const int sizes[2] = { 3, 3 };
    TableObject1D flat(kOutputKindUnscaled, kInputKindRGB, DoubleType, 1, 2, sizes);
    EXPECT_EQ(flat.removeSpikes(0.0, nullptr), kTableWrongAxisCount);
    EXPECT_EQ(flat.smoothGaussian(0.5, 1.0, nullptr, nullptr), kTableWrongAxisCount);
}

// The ends are checked too. Averaging only the items inside the curve would pull item 0 of a
// rising line above 2.0, so the border handling has to preserve the slope. The widths run from a
// small fraction of one item to nearly the whole curve.
TEST(TableObject1D, GaussianSmoothingKeepsAStraightLineStraight)
{
    for (const double width : { 0.01, 0.3, 0.9 }) {
        SCOPED_TRACE(width);
        const int size = 11;
        TableObject1D curve(kOutputKindUnscaled, kInputKindRGB, DoubleType, 2, 1, &size);
        for (int i = 0; i < size; ++i) {
            const double values[2] = { 2.0 + 0.5 * i, -3.0 * i };
            curve.setItem(i, values);
        }
        ASSERT_EQ(curve.smoothGaussian(width, 1.0, nullptr, nullptr), QVL_SUCCESS);
        for (int i = 0; i < size; ++i) {
            EXPECT_NEAR(curve.doubleData()[2 * i], 2.0 + 0.5 * i, 1e-12);
            EXPECT_NEAR(curve.doubleData()[2 * i + 1], -3.0 * i, 1e-12);
        }
    }
}

TEST(TableObject1D, ResamplesIntoACurveOfAnotherSize)
{
    // The ramp runs from 0.2 to 0.2 + 0.5 * 255 / 255 = 0.7. With two target points, just the ends
    // remain and must map onto the ends of the source. The tolerance of 1e-4 is wider than one
    // UShort step of about 1.5e-5.
    const int large = 256, small = 2;
    TableObject1D source(kOutputKindNormalised, kInputKindRGB, DoubleType, 1, 1, &large);
    for (int i = 0; i < large; ++i) {
        const double value = 0.2 + 0.5 * i / 255.0;
        source.setItem(i, &value);
    }
    TableObject1D target(kOutputKindNormalised, kInputKindRGB, UShortType, 1, 1, &small);
    ASSERT_EQ(source.copyTo(target), QVL_SUCCESS);
    double value = 0.0;
    target.getFirst(&value);
    EXPECT_NEAR(value, 0.2, 1e-4);
    target.getLast(&value);
    EXPECT_NEAR(value, 0.7, 1e-4);
}

// --- three and four axes --------------------------------------------------------

TEST(TableObject3D, DoubleIdentityReturnsEveryPointOfTheCube)
{
    // The axis sizes differ, so exchanging two axes inside the lookup cannot go unnoticed.
    const int sizes[3] = { 5, 4, 6 };
    TableObject3D table(kOutputKindUnscaled, kInputKindRGB, DoubleType, 3, 3, sizes);
    table.fillIdentity(nullptr);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double out[3];
    for (int n = 0; n < 200; ++n) {
        const double point[3] = { unit(random), unit(random), unit(random) };
        ASSERT_EQ(table.interpolate(point, out), QVL_SUCCESS);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], point[k], 1e-12);
    }
    const double corner[3] = { 1.0, 1.0, 1.0 };
    table.interpolate(corner, out);
    double last[3];
    table.getItem(table.getNumItems() - 1, last);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(out[k], last[k], 1e-12);
}

// The product of two indices makes the value depend on how a cell is interpolated, so the Float
// paths must use the same scheme as the Double one. At (0, 0, 1.5) the product vanishes and the
// last axis is extended to position 1.5 * 4 = 6, giving 0.25 * 6 = 1.5.
TEST(TableObject3D, ExtrapolatesTheEdgeCellAndAgreesAcrossElementTypes)
{
    const int sizes[3] = { 3, 4, 5 };
    TableObject3D table(kOutputKindUnscaled, kInputKindRGB, DoubleType, 1, 3, sizes);
    for (int item = 0; item < table.getNumItems(); ++item) {
        int at[3];
        table.indicesOf(at, item);
        const double value = at[0] * 0.1 + at[1] * at[2] * 0.05 + 0.25 * at[2];
        table.setItem(item, &value);
    }
    const double beyond[3] = { 0.0, 0.0, 1.5 };
    double out = 0.0;
    table.interpolate(beyond, &out);
    EXPECT_NEAR(out, 0.25 * 6, 1e-9);

    std::unique_ptr<TableObject> single;
    ASSERT_EQ(table.cloneAs(single, FloatType), QVL_SUCCESS);
    // The clone comes back through a base pointer but must keep the three-axis class.
    EXPECT_EQ(single->getClassKind(), kClassThreeAxes);
    EXPECT_EQ(single->floatData()[7], static_cast<float>(table.doubleData()[7]));
    auto data = single->createInterpolationData();
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 100; ++n) {
        const double point[3] = { unit(random), unit(random), unit(random) };
        double exact = 0.0, viaFloat = 0.0, viaFloatWith = 0.0;
        table.interpolate(point, &exact);
        single->interpolate(point, &viaFloat);
        single->interpolateWith(point, &viaFloatWith, data.get());
        EXPECT_NEAR(viaFloat, exact, 1e-5);
        EXPECT_NEAR(viaFloatWith, exact, 1e-5);
    }
}

TEST(TableObject3D, IntegerTablesDecodeAndResample)
{
    const int sizes[3] = { 3, 3, 3 };
    TableObject3D full(kOutputKindNormalised, kInputKindRGB, UCharType, 2, 3, sizes);
    const double one[2] = { 1.0, 1.0 };
    for (int item = 0; item < full.getNumItems(); ++item)
        full.setItem(item, one);
    const double point[3] = { 0.3, 0.7, 1.0 };
    double out[2];
    full.interpolate(point, out);
    EXPECT_DOUBLE_EQ(out[0], 1.0);

    // Resampling from 5 to 9 points puts index 3 at 3 / 8, halfway between the source points 1 / 4
    // and 1 / 2, where the linear identity is still exact. The values follow the target's own
    // index order, so with three axes the reversed kind does not turn the axes round.
    const int five[3] = { 5, 5, 5 }, nine[3] = { 9, 9, 9 };
    TableObject3D source(kOutputKindUnscaled, kInputKindCMYK, DoubleType, 3, 3, five);
    source.fillIdentity(nullptr);
    TableObject3D target(kOutputKindNormalised, kInputKindCMYKReversed, UShortType, 3, 3, nine);
    ASSERT_EQ(source.copyTo(target), QVL_SUCCESS);
    double values[3];
    const int at[3] = { 3, 8, 1 };
    target.getItemAt(values, at);
    EXPECT_NEAR(values[0], 3.0 / 8, 1e-4);
    EXPECT_NEAR(values[1], 1.0, 1e-4);
    EXPECT_NEAR(values[2], 1.0 / 8, 1e-4);
    TableObject3D rgb(kOutputKindNormalised, kInputKindRGB, UShortType, 3, 3, nine);
    EXPECT_EQ(source.copyTo(rgb), kTableIncompatibleKinds);
}

TEST(TableObject3D, GridCoordinatesAndLocalMeans)
{
    const int sizes[3] = { 2, 3, 2 };
    TableObject3D table(kOutputKindUnscaled, kInputKindRGB, DoubleType, 1, 3, sizes);
    std::unique_ptr<double[]> coordinates;
    ASSERT_EQ(table.gridCoordinates(coordinates), QVL_SUCCESS);
    // Three coordinates are stored per item: entries 3 to 5 belong to item 1 at (0, 0, 1) and
    // entries 33 to 35 to the last item, 11.
    EXPECT_EQ(coordinates[3], 0.0);
    EXPECT_EQ(coordinates[4], 0.0);
    EXPECT_EQ(coordinates[5], 1.0);
    EXPECT_EQ(coordinates[33], 1.0);
    EXPECT_EQ(coordinates[34], 1.0);
    EXPECT_EQ(coordinates[35], 1.0);

    const int cube[3] = { 3, 3, 3 };
    TableObject3D values(kOutputKindUnscaled, kInputKindRGB, DoubleType, 1, 3, cube);
    for (int item = 0; item < 27; ++item) {
        const double value = item;
        values.setItem(item, &value);
    }
    // The mean covers the item and its direct neighbours along the axes, without diagonals: item 0
    // has neighbours 1, 3 and 9, which gives 13 / 4 = 3.25. A full corner block of eight items
    // would give 6.5.
    EXPECT_DOUBLE_EQ(values.localMean(0), (0 + 1 + 3 + 9) / 4.0);
    EXPECT_DOUBLE_EQ(values.localMean(13), 13.0);
}

// The far corner is tested separately because random points stay below 1.0, where no lookup has to
// end on the last item.
TEST(TableObject4D, DoubleIdentityReturnsItsInput)
{
    const int sizes[4] = { 3, 4, 3, 5 };
    TableObject4D table(kOutputKindUnscaled, kInputKindRGB, DoubleType, 4, 4, sizes);
    table.fillIdentity(nullptr);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double out[4];
    for (int n = 0; n < 100; ++n) {
        const double point[4] = { unit(random), unit(random), unit(random), unit(random) };
        table.interpolate(point, out);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out[k], point[k], 1e-12);
    }
    const double corner[4] = { 1, 1, 1, 1 };
    table.interpolate(corner, out);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(out[k], 1.0, 1e-12);

    std::unique_ptr<TableObject> single;
    ASSERT_EQ(table.cloneAs(single, FloatType), QVL_SUCCESS);
    const double point[4] = { 0.3, 0.9, 0.1, 0.55 };
    single->interpolate(point, out);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(out[k], point[k], 1e-6);
}

// Each item holds its own index, so the value read tells which source item it came from. Target
// (1, 2, 3, 4) must hold source (4, 3, 2, 1), which is 586; without the reversal it would be 194.
// Equal axis sizes make the reversed positions fall on grid points.
TEST(TableObject4D, ResamplesBetweenKindsThreeAndFourWithReversedAxes)
{
    const int sizes[4] = { 5, 5, 5, 5 };
    TableObject4D source(kOutputKindUnscaled, kInputKindCMYK, DoubleType, 1, 4, sizes);
    for (int item = 0; item < source.getNumItems(); ++item) {
        const double value = item;
        source.setItem(item, &value);
    }
    TableObject4D target(kOutputKindUnscaled, kInputKindCMYKReversed, DoubleType, 1, 4, sizes);
    ASSERT_EQ(source.copyTo(target), QVL_SUCCESS);
    const int at[4] = { 1, 2, 3, 4 };
    const int reversed[4] = { 4, 3, 2, 1 };
    double got = 0.0, expected = 0.0;
    target.getItemAt(&got, at);
    source.getItemAt(&expected, reversed);
    EXPECT_NEAR(got, expected, 1e-9);
}

} // namespace
} // namespace kelvane
