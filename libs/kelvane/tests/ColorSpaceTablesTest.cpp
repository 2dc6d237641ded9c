/*
 * Exercises lookup tables over Lab, RGB and CMYK grids and per-channel curves: identity fills,
 * neutral axis work, smoothing, an embedded mark and cloning. A test builds a small grid, fills it
 * by fillIdentity or item by item, runs an operation and reads the result back through getItem or
 * the raw storage. Items are stored with the last axis running fastest and their channels side by
 * side, which the raw indices here rely on. Operations answer with a status code, so unsuitable
 * shapes are tested as return values.
 */
#include <kelvane/Core/Common/Tables/TableObjectCMYK.h>
#include <kelvane/Core/Common/Tables/TableObjectCurves.h>
#include <kelvane/Core/Common/Tables/TableObjectLAB.h>
#include <kelvane/Core/Common/Tables/TableObjectRGB.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kelvane {
namespace {

TEST(TableObjectLAB, IdentityFillStoresTheAxisUnits)
{
    const int sizes[3] = { 17, 17, 17 };
    TableObjectLAB table(kOutputKindLab, kInputKindLab, UCharType, 3, 3, sizes);
    EXPECT_EQ(table.getClassKind(), kClassLab);
    ASSERT_EQ(table.fillIdentity(nullptr), QVL_SUCCESS);
    const unsigned char* stored = table.ucharData();
    EXPECT_EQ(stored[0], 0);
    EXPECT_EQ(stored[1], 0);
    EXPECT_EQ(stored[2], 0);
    const int last = (table.getNumItems() - 1) * 3;
    EXPECT_EQ(stored[last], 255);
    EXPECT_EQ(stored[last + 1], 255);
    EXPECT_EQ(stored[last + 2], 255);
    double lab[3];
    // On 17 nodes, L is 8 / 16 x 100 = 50, a is -128 + 4 x 16 = -64 and b is -128 + 12 x 16 = 64.
    // A byte step of L is 100 / 255, so 50 comes back about 0.196 off, hence the tolerance of 0.2;
    // a and b come back exactly.
    const int at[3] = { 8, 4, 12 };
    table.getItemAt(lab, at);
    EXPECT_NEAR(lab[0], 50.0, 0.2);
    EXPECT_EQ(lab[1], -64.0);
    EXPECT_EQ(lab[2], 64.0);
}

TEST(TableObjectLAB, MaskedFillLeavesOtherItems)
{
    const int sizes[3] = { 3, 3, 3 };
    TableObjectLAB table(kOutputKindLab, kInputKindLab, DoubleType, 3, 3, sizes);
    std::vector<char> mask(27, 0);
    // The mask has one entry per item, and a nonzero entry selects it. Item 26 is the last of 27
    // and starts at element 26 x 3 = 78.
    mask[26] = 1;
    table.fillIdentity(mask.data());
    EXPECT_EQ(table.doubleData()[0], 0.0);
    EXPECT_EQ(table.doubleData()[78], 100.0);
    EXPECT_EQ(table.doubleData()[79], 128.0);
}

TEST(TableObjectLAB, NeutralAxisNeedsOddPlanes)
{
    // With 16 nodes on the a and b axes no node falls on a = b = 0, so there is no neutral axis to
    // read or write. smoothNearNeutral still accepts this shape.
    const int even[3] = { 9, 16, 16 };
    TableObjectLAB table(kOutputKindLab, kInputKindLab, DoubleType, 3, 3, even);
    const double white[3] = { 100, 0, 0 };
    EXPECT_EQ(table.setLast(white), kTableWrongShape);
    std::unique_ptr<TableObject> axis;
    EXPECT_EQ(table.extractNeutralAxis(axis), kTableWrongShape);
    // The shape is checked before the arguments: the same null axis gives kTableMissingArgument on
    // the odd grid below.
    EXPECT_EQ(table.blendNeutralAxis(nullptr, nullptr, 50), kTableWrongShape);
    EXPECT_EQ(table.smoothNearNeutral(0.5), QVL_SUCCESS);

    const int odd[3] = { 5, 5, 5 };
    TableObjectLAB lab(kOutputKindLab, kInputKindLab, DoubleType, 3, 3, odd);
    lab.fillIdentity(nullptr);
    ASSERT_EQ(lab.setLast(white), QVL_SUCCESS);
    double read[3];
    // setLast writes the neutral item of the lightest plane, not the last stored item. The centre
    // of a 5 x 5 plane is index 12, so here it is item 125 - 12 - 1 = 112.
    lab.getItem(lab.getNumItems() - 12 - 1, read);
    EXPECT_EQ(read[0], 100.0);
    lab.getFirst(read);
    EXPECT_EQ(read[0], 0.0);

    ASSERT_EQ(lab.extractNeutralAxis(axis), QVL_SUCCESS);
    // The axis is a table of its own with one item per L plane, so item 2 of 5 is L = 50.
    EXPECT_EQ(axis->getGridSize(0), 5);
    EXPECT_EQ(axis->getInputKind(), kInputKindOther);
    axis->getItem(2, read);
    EXPECT_EQ(read[0], 50.0);
    EXPECT_EQ(lab.blendNeutralAxis(nullptr, nullptr, 50), kTableMissingArgument);
    const int seven = 7;
    TableObject1D longer(kOutputKindLab, kInputKindOther, DoubleType, 3, 1, &seven);
    EXPECT_EQ(lab.blendNeutralAxis(&longer, nullptr, 50), kTableWrongShape);
    for (int l = 0; l < 5; ++l) {
        const double grey[3] = { 10.0 * l, 1.0, 2.0 };
        axis->setItem(l, grey);
    }
    // With 0.0 as the last argument the axis values replace the neutral items, so a and b go from
    // 0 to 1.0 and 2.0.
    ASSERT_EQ(lab.blendNeutralAxis(axis.get(), nullptr, 0.0), QVL_SUCCESS);
    lab.getFirst(read);
    EXPECT_EQ(read[1], 1.0);
    EXPECT_EQ(read[2], 2.0);
}

TEST(TableObjectLAB, OwnerMarkRoundTrips)
{
    const int sizes[3] = { 11, 11, 11 };
    TableObjectLAB table(kOutputKindLab, kInputKindLab, UCharType, 3, 3, sizes);
    table.fillIdentity(nullptr);
    table.embedMark();
    char mark[21] = {};
    table.readMark(mark);
    EXPECT_EQ(std::string(mark, 11), "Kelvane LUT");

    // One node fewer on the first axis, 1210 items in all: embedMark must then leave each stored
    // byte as it was.
    const int short_[3] = { 10, 11, 11 };
    TableObjectLAB small(kOutputKindLab, kInputKindLab, UCharType, 3, 3, short_);
    small.fillIdentity(nullptr);
    std::vector<unsigned char> before(small.ucharData(), small.ucharData() + 1210 * 3);
    small.embedMark();
    EXPECT_EQ(std::vector<unsigned char>(small.ucharData(), small.ucharData() + 1210 * 3), before);

    // Only 792 items and axes as short as 3 nodes, yet the mark survives here, so the Lab table's
    // limit does not carry over to this class.
    const int cmykSizes[4] = { 11, 3, 8, 3 };
    TableObjectCMYK cmyk(kOutputKindLab, kInputKindCMYK, UShortType, 3, 4, cmykSizes);
    cmyk.fillIdentity(nullptr);
    cmyk.embedMark();
    char cmykMark[21] = {};
    cmyk.readMark(cmykMark);
    EXPECT_EQ(std::string(cmykMark, 11), "Kelvane LUT");
}

TEST(TableObjectLAB, UpperEnvelopeHoldsTheMaximumAbove)
{
    const int sizes[3] = { 4, 3, 3 };
    TableObjectLAB table(kOutputKindUnscaled, kInputKindLab, DoubleType, 1, 3, sizes);
    for (int item = 0; item < table.getNumItems(); ++item) {
        int at[3];
        table.indicesOf(at, item);
        const double value = 1.0 + at[0] + 0.1 * at[2];
        table.setItem(item, &value);
    }
    std::unique_ptr<TableObject> envelope;
    ASSERT_EQ(table.upperEnvelope(envelope), QVL_SUCCESS);
    double value = 0.0;
    // The envelope leaves out the item itself: nothing lies above the top plane, which gives 0.0,
    // while the bottom item gets the value of plane 3, 1 + 3 + 0.1 x 2 = 4.2.
    const int top[3] = { 3, 1, 2 }, bottom[3] = { 0, 1, 2 };
    envelope->getItemAt(&value, top);
    EXPECT_EQ(value, 0.0);
    envelope->getItemAt(&value, bottom);
    EXPECT_NEAR(value, 4.2, 1e-12);
}

TEST(TableObjectRGB, GreyDiagonalNeedsACube)
{
    // The grey axis of an RGB grid is the diagonal i, i, i, which joins the corners only if the
    // three sizes agree.
    const int sizes[3] = { 5, 5, 6 };
    TableObjectRGB table(kOutputKindNormalised, kInputKindRGB, DoubleType, 3, 3, sizes);
    std::unique_ptr<TableObject> axis;
    EXPECT_EQ(table.extractNeutralAxis(axis), kTableWrongShape);
    EXPECT_EQ(table.blendNeutralAxis(&table, nullptr, 50), kTableWrongShape);

    const int cube[3] = { 3, 3, 3 };
    TableObjectRGB rgb(kOutputKindNormalised, kInputKindRGB, DoubleType, 3, 3, cube);
    rgb.fillIdentity(nullptr);
    ASSERT_EQ(rgb.extractNeutralAxis(axis), QVL_SUCCESS);
    double grey[3];
    axis->getItem(1, grey);
    EXPECT_EQ(grey[0], 0.5);
    EXPECT_EQ(grey[2], 0.5);
    // Refused for this normalised output; a cube of the same size with Lab output is smoothed in a
    // later test.
    EXPECT_EQ(rgb.smoothNeutralAxis(), kTableNotSupported);
    std::unique_ptr<TableObject> copy;
    ASSERT_EQ(rgb.cloneAs(copy, UShortType), QVL_SUCCESS);
    EXPECT_EQ(copy->getClassKind(), kClassRGB);
    ASSERT_EQ(rgb.blendNeutralAxis(axis.get(), nullptr, 100.0), QVL_SUCCESS);
    rgb.getLast(grey);
    EXPECT_EQ(grey[1], 1.0);
}

TEST(TableObjectCurves, EachChannelReadsItsOwnInput)
{
    const int size = 3;
    // Although the table has one input dimension, interpolate takes one input per channel: 0.5
    // reads node 1 of channel 1 (20), and 1.0 reads node 2 of channel 2 (60).
    TableObjectCurves curves(kOutputKindUnscaled, kInputKindOther, DoubleType, 3, 1, &size);
    EXPECT_EQ(curves.getClassKind(), kClassCurves);
    for (int i = 0; i < 3; ++i) {
        const double values[3] = { 10.0 * i, 20.0 * i, 30.0 * i };
        curves.setItem(i, values);
    }
    const double in[3] = { 0.0, 0.5, 1.0 };
    double out[3];
    ASSERT_EQ(curves.interpolate(in, out), QVL_SUCCESS);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_NEAR(out[1], 20.0, 1e-6);
    EXPECT_NEAR(out[2], 60.0, 1e-6);
}

TEST(TableObjectRGB, GreyDiagonalAveragesItsNeighboursInTurn)
{
    const int cube[3] = { 3, 3, 3 };
    TableObjectRGB rgb(kOutputKindLab, kInputKindRGB, DoubleType, 3, 3, cube);
    const int self[3] = { 1, 1, 1 };
    const int neighbours[6][3]
        = { { 0, 1, 1 }, { 1, 0, 1 }, { 1, 1, 0 }, { 1, 1, 2 }, { 1, 2, 1 }, { 2, 1, 1 } };
    // Each neighbour is averaged into the running value, so the order counts and the last one
    // weighs half: 64, 32.5, 17.25, 10.125, 7.0625, 6.03125, 6.015625. Starting at 64 leaves
    // exactly 1.0 of the old value after six halvings.
    const double value[3] = { 64.0, 64.0, 64.0 };
    rgb.setItemAt(value, self);
    for (int n = 0; n < 6; ++n) {
        const double neighbour[3] = { n + 1.0, n + 1.0, n + 1.0 };
        rgb.setItemAt(neighbour, neighbours[n]);
    }
    ASSERT_EQ(rgb.smoothNeutralAxis(), QVL_SUCCESS);
    double result[3];
    rgb.getItemAt(result, self);
    EXPECT_DOUBLE_EQ(result[0], 1.0 + 1.0 / 64 + 2.0 / 32 + 3.0 / 16 + 4.0 / 8 + 5.0 / 4 + 6.0 / 2);
}

TEST(TableObjectLAB, NearNeutralSmoothingPullsTheInnerRing)
{
    const int sizes[3] = { 2, 5, 5 };
    TableObjectLAB lab(kOutputKindUnscaled, kInputKindLab, DoubleType, 1, 3, sizes);
    int at[3];
    for (int item = 0; item < lab.getNumItems(); ++item) {
        lab.indicesOf(at, item);
        // On a linear surface a ring item already lies midway between the centre and the item
        // beyond it, for example 2 between 4 and 0, so smoothing must change nothing.
        const double value = at[1] + at[2];
        lab.setItem(item, &value);
    }
    const std::vector<double> affine(lab.doubleData(), lab.doubleData() + 50);
    ASSERT_EQ(lab.smoothNearNeutral(0.7), QVL_SUCCESS);
    for (int i = 0; i < 50; ++i)
        EXPECT_NEAR(lab.doubleData()[i], affine[i], 1e-12);

    const int centre[3] = { 0, 2, 2 };
    const double raised = 8.0;
    lab.setItemAt(&raised, centre);
    lab.smoothNearNeutral(0.5);
    double near = 0.0;
    const int ring[3] = { 0, 1, 3 };
    lab.getItemAt(&near, ring);
    // near 4, far 4, neutral 8: 4 + 0.5 x ((4 + 8) / 2 - 4).
    EXPECT_DOUBLE_EQ(near, 5.0);
}

TEST(TableObjectLAB, ChromaSmoothingKeepsConstantTables)
{
    const int sizes[3] = { 5, 9, 9 };
    TableObjectLAB lab(kOutputKindUnscaled, kInputKindLab, DoubleType, 1, 3, sizes);
    for (int item = 0; item < lab.getNumItems(); ++item) {
        // An average of equal values is that value, so a result other than 5.0 would mean weights
        // that do not sum to one, for instance at the grid's edges.
        const double value = 5.0;
        lab.setItem(item, &value);
    }
    const double chroma[2] = { 0.0, 150.0 };
    const double weight[2] = { 1.0, 1.0 };
    ASSERT_EQ(lab.smoothAlongChroma(0.2, 1.0, chroma, weight, 2), QVL_SUCCESS);
    for (int i = 0; i < lab.getNumItems(); ++i)
        ASSERT_NEAR(lab.doubleData()[i], 5.0, 1e-9) << i;
}

TEST(TableObjectCMYK, IdentityAndCloneKeepTheClass)
{
    const int sizes[4] = { 3, 3, 3, 3 };
    TableObjectCMYK cmyk(kOutputKindNormalised, kInputKindCMYK, UCharType, 4, 4, sizes);
    EXPECT_EQ(cmyk.getClassKind(), kClassCMYK);
    cmyk.fillIdentity(nullptr);
    const unsigned char* last = cmyk.ucharData() + (cmyk.getNumItems() - 1) * 4;
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(last[c], 255);
    // Item 1 is one step along the last axis, so its fourth channel is 0.5, or 127.5 rounded up to
    // 128.
    EXPECT_EQ(cmyk.ucharData()[4 * 1 + 3], 128);
    std::unique_ptr<TableObject> copy;
    ASSERT_EQ(cmyk.cloneAs(copy, DoubleType), QVL_SUCCESS);
    EXPECT_EQ(copy->getClassKind(), kClassCMYK);
    double white[4];
    copy->getLast(white);
    // For CMYK the light end of the axis is the item without ink, so getLast gives 0.0 although
    // the last stored item is full ink.
    EXPECT_EQ(white[0], 0.0);
}

} // namespace
} // namespace kelvane
