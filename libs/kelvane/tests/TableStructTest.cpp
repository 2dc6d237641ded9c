/*
 * Exercises the path from a table description to a table object and back. A description is first
 * set up by `define` with space codes, element type, channel count and grid; its storage is then
 * filled and turned into an object, which a second description can read back. The tests pin down
 * which definitions are refused, that a refusal keeps the describing side's earlier state but
 * clears the caller's object pointer, and which codes change on the round trip.
 */
#include <kelvane/Core/Common/Tables/TableObjectLAB.h>
#include <kelvane/Core/Common/TablesAPI/TableStruct.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kelvane {
namespace {

TEST(TableStruct, DefineChecksCodesAndSize)
{
    TableStruct table;
    const int grid[3] = { 2, 2, 2 };
    EXPECT_EQ(table.define(kInputSpaceThreeAxes, kOutputSpaceUnscaled, UCharType, 3, 3, grid),
        QVL_SUCCESS);
    EXPECT_EQ(table.define(kInputSpaceThreeAxes, kOutputSpaceUndescribable, UCharType, 3, 3, grid),
        kTableBadDescription);
    EXPECT_EQ(table.define(kInputSpaceNone, 1, UCharType, 3, 3, grid), kTableBadDescription);
    EXPECT_EQ(table.define(kInputSpaceThreeAxes, 1, 6, 3, 3, grid), kTableBadDescription);
    // 1000 * 1000 * 101 is 101,000,000 grid points, refused even with a single channel.
    const int large[3] = { 1000, 1000, 101 };
    EXPECT_EQ(table.define(kInputSpaceThreeAxes, 1, UCharType, 1, 3, large), kTableBadDescription);
    // The grid alone has 1,000,000 points. With 101 channels that makes 101,000,000 values and is
    // refused; with 10 channels it makes 10,000,000 and passes.
    const int wide[3] = { 100, 100, 100 };
    EXPECT_EQ(table.define(kInputSpaceThreeAxes, 1, UCharType, 101, 3, wide), kTableBadDescription);
    EXPECT_EQ(table.define(kInputSpaceThreeAxes, 1, UCharType, 10, 3, wide), QVL_SUCCESS);
    // Counts grid points, not values: the 10 channels don't enter into it.
    EXPECT_EQ(table.totalTableItems, 1000000);
}

// Sizes whose 32-bit product wraps around (to 0, or to a small number) were
// once accepted with too little storage.
TEST(TableStruct, DefineRefusesGridsThatOverflowOrAreEmpty)
{
    TableStruct table;
    const int grid[3] = { 3, 3, 3 };
    ASSERT_EQ(table.define(kInputSpaceLab, kOutputSpaceLab, UCharType, 3, 3, grid), QVL_SUCCESS);
    // As 32-bit products, 65536 * 65536 * 2 wraps to 0, 65536 * 65537 to 65536 and 2147483647 * 2
    // to -2. The last two rows have no wrap, but a zero and a negative axis.
    const std::vector<std::vector<int>> bad = { { 65536, 65536, 2 }, { 65536, 65537, 1 },
        { 2147483647, 2, 1 }, { 0, 5, 5 }, { 5, -1, 5 } };
    for (const auto& sizes : bad) {
        EXPECT_EQ(table.define(kInputSpaceThreeAxes, 1, DoubleType, 1, 3, sizes.data()),
            kTableBadDescription)
            << sizes[0];
        // The refused call must leave the first definition whole: its Lab input code and its 3 * 3
        // * 3 = 27 points.
        EXPECT_EQ(table.inputColorSpace, 5);
        EXPECT_EQ(table.totalTableItems, 27);
    }
}

TEST(TableStruct, LabDescriptionRoundTripsThroughItsObject)
{
    TableStruct description;
    const int grid[3] = { 9, 9, 9 };
    ASSERT_EQ(
        description.define(kInputSpaceLab, kOutputSpaceLab, UCharType, 3, 3, grid), QVL_SUCCESS);
    // 9 * 9 * 9 = 729 grid points with three one-byte channels each.
    const std::size_t bytes = 729 * 3;
    // The cast keeps the low byte, so index 37 stores 259 - 256 = 3. Neighbouring bytes differ,
    // which lets the comparison below notice shifted or swapped channels.
    for (std::size_t i = 0; i < bytes; ++i)
        description.tableData[i] = static_cast<unsigned char>(i * 7);
    std::unique_ptr<TableObject> object;
    ASSERT_EQ(description.createTableObject(object), QVL_SUCCESS);
    ASSERT_NE(dynamic_cast<TableObjectLAB*>(object.get()), nullptr);
    EXPECT_EQ(object->getOutputKind(), kOutputKindLab);
    EXPECT_EQ(object->getInputKind(), kInputKindLab);

    TableStruct back;
    ASSERT_EQ(back.assignFromTableObject(*object), QVL_SUCCESS);
    EXPECT_EQ(back.inputColorSpace, kInputSpaceLab);
    EXPECT_EQ(back.outputColorSpace, kOutputSpaceLab);
    EXPECT_EQ(back.dataType, UCharType);
    EXPECT_EQ(0, std::memcmp(back.tableData, description.tableData, bytes));

    double lab[3];
    ASSERT_EQ(description.getItem(lab, 0), QVL_SUCCESS);
    // Byte 1 of the fill is 7; the second Lab channel is read with an offset of 128, giving -121.
    EXPECT_EQ(lab[1], 7 - 128.0);
}

TEST(TableStruct, CodesThatDoNotComeBack)
{
    TableStruct description;
    const int grid[3] = { 2, 3, 2 };
    ASSERT_EQ(description.define(kInputSpaceThreeAxes, kOutputSpaceNColour, UShortType, 3, 3, grid),
        QVL_SUCCESS);
    std::unique_ptr<TableObject> object;
    ASSERT_EQ(description.createTableObject(object), QVL_SUCCESS);
    EXPECT_EQ(object->getClassKind(), kClassThreeAxes);
    EXPECT_EQ(object->getOutputKind(), kOutputKindNColour);
    TableStruct back;
    ASSERT_EQ(back.assignFromTableObject(*object), QVL_SUCCESS);
    // Several codes share one object kind, so reading back yields one representative: three axes
    // return as RGB, and N-colour output as XYZ.
    EXPECT_EQ(back.inputColorSpace, kInputSpaceRGB);
    EXPECT_EQ(back.outputColorSpace, kOutputSpaceXYZ);

    const int sizes[3] = { 2, 2, 2 };
    // This object's output kind has no description code, so `back` must keep what it read before,
    // including its 2 * 3 * 2 = 12 points.
    TableObject3D unwritable(kOutputKindUndescribable, kInputKindRGB, UCharType, 3, 3, sizes);
    EXPECT_EQ(back.assignFromTableObject(unwritable), kTableBadDescription);
    EXPECT_EQ(back.outputColorSpace, kOutputSpaceXYZ);
    EXPECT_EQ(back.totalTableItems, 12);

    const int seven[7] = { 2, 2, 2, 2, 2, 2, 2 };
    ASSERT_EQ(description.define(12, kOutputSpaceNormalised, DoubleType, 1, 7, seven), QVL_SUCCESS);
    ASSERT_EQ(description.createTableObject(object), QVL_SUCCESS);
    EXPECT_EQ(object->getClassKind(), kClassGeneric);
    ASSERT_EQ(back.assignFromTableObject(*object), QVL_SUCCESS);
    EXPECT_EQ(back.inputColorSpace, 12);

    const int finer[3] = { 5, 5, 5 };
    ASSERT_EQ(
        description.define(kInputSpaceThreeAxes, kOutputSpaceNormalised, UCharType, 3, 3, grid),
        QVL_SUCCESS);
    // Resamples the 2 x 3 x 2 byte table onto a 5 x 5 x 5 grid, with doubles as elements whatever
    // the source type.
    ASSERT_EQ(description.createDoubleTableObject(object, finer), QVL_SUCCESS);
    EXPECT_EQ(object->getClassKind(), kClassThreeAxes);
    EXPECT_EQ(object->getElementType(), DoubleType);
    EXPECT_EQ(object->getGridSize(2), 5);
}

TEST(TableStruct, FillsItsIdentity)
{
    TableStruct description;
    const int grid[3] = { 3, 3, 3 };
    ASSERT_EQ(description.define(kInputSpaceRGB, kOutputSpaceNormalised, UCharType, 3, 3, grid),
        QVL_SUCCESS);
    ASSERT_EQ(description.fillIdentity(), QVL_SUCCESS);
    double rgb[3];
    // The last axis runs fastest, so item 5 = 0 * 9 + 1 * 3 + 2 is grid point (0, 1, 2). Its
    // middle value 0.5 is 127.5 in bytes, stored as 128, hence 128/255 rather than exactly 0.5.
    description.getItem(rgb, 5);
    EXPECT_EQ(rgb[0], 0.0);
    EXPECT_NEAR(rgb[1], 128.0 / 255.0, 1e-12);
    EXPECT_EQ(rgb[2], 1.0);
    TableStruct empty;
    const int one = 4;
    // Zero channels pass `define`; the refusal comes only when an object is requested.
    ASSERT_EQ(empty.define(kInputSpaceOneAxis, kOutputSpaceNormalised, UCharType, 0, 1, &one),
        QVL_SUCCESS);
    std::unique_ptr<TableObject> object;
    EXPECT_EQ(empty.createTableObject(object), kTableBadDescription);
    EXPECT_EQ(object, nullptr);
}

// A refusal must not leave the caller holding an object from before.
TEST(TableStruct, RefusalsHandOutNoObject)
{
    const int sizes[3] = { 2, 2, 2 };
    TableStruct noInputSpace;
    TableStruct noChannels;
    const int one = 4;
    ASSERT_EQ(noChannels.define(kInputSpaceOneAxis, kOutputSpaceNormalised, UCharType, 0, 1, &one),
        QVL_SUCCESS);
    for (const TableStruct* description : { &noInputSpace, &noChannels }) {
        // Starts with a live object, so a null afterwards can only come from the call. It is made
        // anew below because the first refusal has cleared it.
        std::unique_ptr<TableObject> object = std::make_unique<TableObject3D>(
            kOutputKindUnscaled, kInputKindRGB, UCharType, 3, 3, sizes);
        EXPECT_EQ(description->createTableObject(object), kTableBadDescription);
        EXPECT_EQ(object, nullptr) << description->inputColorSpace;
        object = std::make_unique<TableObject3D>(
            kOutputKindUnscaled, kInputKindRGB, UCharType, 3, 3, sizes);
        // Zero channels stop only the plain object; the double version still succeeds, so null is
        // expected just for the description that was never defined.
        EXPECT_EQ(description->createDoubleTableObject(object, sizes),
            description == &noInputSpace ? kTableBadDescription : QVL_SUCCESS);
        if (description == &noInputSpace) {
            EXPECT_EQ(object, nullptr);
        }
    }
}

} // namespace
} // namespace kelvane
