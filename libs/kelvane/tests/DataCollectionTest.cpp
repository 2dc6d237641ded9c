/*
 * Checks the growable block of equally sized items, in its double and its int form. The tests
 * follow the storage through reserving, appending, resizing and copying, and compare block
 * pointers to tell reuse from a new allocation. Others follow the descriptor attached to a
 * collection through copy and assignment. Failing accesses are run through a helper that yields
 * the text of the failed check, and the collection is then examined for damage.
 */
#include "CheckCapture.h"

#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Core/Common/Assorted/DataCollectionInt.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <vector>

namespace kelvane {
namespace {

using test::failedCheckOf;

// These texts must match the conditions in the library character for character, spacing included,
// so rewording a check there means changing them here too. The double and the int collection share
// the first one.
const char* const itemCheck = "(itemNum < mNumItems) && (itemNum >=0)";
const char* const elementCheck = "(itemNum < mNumItems) && (itemNum >=0) && (elementNumber < "
                                 "mItemSize) && (elementNumber >= 0)";

// Ignores the result of setType, as the name says. The tests need only two descriptors that
// compare as different, which types 3 and 8 provide.
ColorSpaceStruct uncheckedDescriptorOfType(int type)
{
    ColorSpaceStruct descriptor;
    descriptor.setType(type);
    return descriptor;
}

TEST(DataCollection, ReservedCollectionFillsItsBlockThenDoubles)
{
    // Without values the count is only a reservation: room for 5 items, none of them present, and
    // the 5 * 3 = 15 values set to zero.
    cDataCollection collection(5, 3, nullptr);
    EXPECT_EQ(collection.getNumItems(), 0);
    EXPECT_EQ(collection.getCapacity(), 5);
    EXPECT_EQ(collection.getItemSize(), 3);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(collection.data()[i], 0.0);

    const double* block = collection.data();
    for (int i = 0; i < 5; ++i) {
        const double item[3] = { double(i), i + 0.5, -double(i) };
        ASSERT_EQ(collection.addItem(item), 0);
    }
    // Five items fit the reservation exactly, so appending them must not move the block.
    EXPECT_EQ(collection.data(), block);
    EXPECT_EQ(collection.getCapacity(), 5);

    const double sixth[3] = { 6, 7, 8 };
    // The sixth item finds the block full and doubles the room from 5 to 10. The elements read
    // afterwards show that the older items survived the move and that the new one came last.
    ASSERT_EQ(collection.addItem(sixth), 0);
    EXPECT_EQ(collection.getCapacity(), 10);
    EXPECT_EQ(collection.getNumItems(), 6);
    EXPECT_EQ(collection.getElement(4, 1), 4.5);
    EXPECT_EQ(collection.getElement(5, 2), 8.0);
}

// Doubling a capacity of 0 would give no room at all, so the first append starts with ten items
// instead.
TEST(DataCollection, AppendingToACollectionWithoutRoomAllocatesTenItems)
{
    cDataCollection collection(0, 2, nullptr);
    EXPECT_EQ(collection.data(), nullptr);
    const double item[2] = { 1, 2 };
    ASSERT_EQ(collection.addItem(item), 0);
    EXPECT_EQ(collection.getCapacity(), 10);
    EXPECT_EQ(collection.getNumItems(), 1);
}

// With values given, the count is the number of items present, not just a reservation, and the
// block has no spare room. Item 1, element 0 is position 1 * 3 + 0 = 3, the value 4.
TEST(DataCollection, ConstructorWithValuesHoldsThem)
{
    const double values[6] = { 1, 2, 3, 4, 5, 6 };
    cDataCollection collection(2, 3, values);
    EXPECT_EQ(collection.getNumItems(), 2);
    EXPECT_EQ(collection.getCapacity(), 2);
    EXPECT_EQ(collection.getElement(1, 0), 4.0);
    EXPECT_EQ(collection.getDescription(), nullptr);
}

TEST(DataCollection, ResizeKeepsABlockThatHoldsEnoughValues)
{
    const double values[12] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    cDataCollection collection(4, 3, values);
    const double* block = collection.data();

    // The new shape needs 2 * 6 = 12 values, exactly what the block holds, so it stays. Item 1 now
    // begins at position 6 instead of 3.
    EXPECT_EQ(collection.resize(2, 6), 0);
    EXPECT_EQ(collection.data(), block);
    EXPECT_EQ(collection.getCapacity(), 2);
    EXPECT_EQ(collection.getElement(1, 0), 6.0); // reinterpreted, not moved

    // Items of size 0 need no values. The block is kept all the same, while the capacity, which
    // counts items, drops to 0.
    EXPECT_EQ(collection.resize(1, 0), 0);
    EXPECT_EQ(collection.data(), block);
    EXPECT_EQ(collection.getCapacity(), 0);

    EXPECT_EQ(collection.resize(3, 5), 0); // 15 values: more than the block holds
    EXPECT_NE(collection.data(), nullptr);
    EXPECT_EQ(collection.getCapacity(), 3);
    // After a resize the items count as present, unlike after construction without values, where
    // the count starts at 0.
    EXPECT_EQ(collection.getNumItems(), 3);
}

// An empty collection asked for an empty shape reports success and still has no block, so callers
// may find a null data pointer after a successful resize.
TEST(DataCollection, ResizeToTheCurrentShapeChangesNothing)
{
    cDataCollection empty(0, 0, nullptr);
    EXPECT_EQ(empty.resize(0, 0), 0);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.getCapacity(), 0);
}

// Both calls start from a collection without any room, so they have to bring it to the new shape
// before they write.
TEST(DataCollection, FillAndCopyResizeFirst)
{
    cDataCollection collection(0, 0, nullptr);
    EXPECT_EQ(collection.resizeAndFill(2, 2, 7.5), 0);
    EXPECT_EQ(collection.getElement(1, 1), 7.5);
    const double values[3] = { 1, 2, 3 };
    EXPECT_EQ(collection.resizeAndCopy(3, 1, values), 0);
    EXPECT_EQ(collection.getElement(2, 0), 3.0);
}

// The copy holds a descriptor of its own: the pointers differ while the contents compare equal.
TEST(DataCollection, CopiesCloneTheDescriptor)
{
    const double values[3] = { 50, 10, -10 };
    cDataCollection original(1, 3, values);
    const ColorSpaceStruct lab = uncheckedDescriptorOfType(3);
    original.setDescription(&lab);

    cDataCollection copy(original);
    ASSERT_NE(copy.getDescription(), nullptr);
    EXPECT_NE(copy.getDescription(), original.getDescription());
    EXPECT_TRUE(copy.getDescription()->isEqual(&lab));
    EXPECT_EQ(copy.getCapacity(), 1);
    EXPECT_EQ(copy.getElement(0, 2), -10.0);
}

TEST(DataCollection, AssignmentKeepsTheTargetsDescriptorWhenTheSourceHasNone)
{
    const ColorSpaceStruct xyz = uncheckedDescriptorOfType(8);
    cDataCollection target(0, 0, nullptr);
    target.setDescription(&xyz);
    const DescriptionStruct* kept = target.getDescription();

    const double values[2] = { 1, 2 };
    const cDataCollection bare(1, 2, values);
    // The source has values but no descriptor, so only the values are taken over and the target
    // keeps the very same descriptor object.
    target = bare;
    EXPECT_EQ(target.getDescription(), kept);
    EXPECT_EQ(target.getElement(0, 1), 2.0);

    cDataCollection described(bare);
    const ColorSpaceStruct lab = uncheckedDescriptorOfType(3);
    described.setDescription(&lab);
    target = described;
    ASSERT_NE(target.getDescription(), nullptr);
    EXPECT_TRUE(target.getDescription()->isEqual(&lab));
}

TEST(DataCollection, AssignReusesStorageAndKeepsAnEqualDescriptor)
{
    const ColorSpaceStruct lab = uncheckedDescriptorOfType(3);
    cDataCollection target(4, 3, nullptr);
    target.setDescription(&lab);
    const double* block = target.data();
    const DescriptionStruct* kept = target.getDescription();

    const double values[6] = { 1, 2, 3, 4, 5, 6 };
    cDataCollection source(2, 3, values);
    source.setDescription(&lab);
    // The target has room for 4 * 3 = 12 values and the source needs 6, so the block is reused.
    // The descriptors are equal, so the target's own object stays as well and pointers taken
    // earlier still hold.
    ASSERT_EQ(target.assign(source), 0);
    EXPECT_EQ(target.data(), block);
    EXPECT_EQ(target.getDescription(), kept);
    EXPECT_EQ(target.getElement(1, 2), 6.0);

    const ColorSpaceStruct xyz = uncheckedDescriptorOfType(8);
    source.setDescription(&xyz);
    // Now the descriptors differ, and the target's must be replaced to match the source.
    ASSERT_EQ(target.assign(source), 0);
    EXPECT_TRUE(target.getDescription()->isEqual(&xyz));
}

// A subclass that counts resizes stands for the matrix class, which drops
// its work arrays in its own resizing operations.
class CountingCollection : public cDataCollection {
public:
    // While the base constructor runs, a virtual call reaches the base version, so construction
    // cannot add to the counter.
    CountingCollection()
        : cDataCollection(0, 0, nullptr)
    {
    }
    int resize(int numItems, int itemSize) override
    {
        ++resizes;
        return cDataCollection::resize(numItems, itemSize);
    }
    int resizes = 0;
};

// Three calls must count exactly three resizes. A base method that changed the shape without the
// virtual resize would bypass the cleanup a subclass does there.
TEST(DataCollection, FillCopyAndAssignResizeThroughTheOverride)
{
    CountingCollection collection;
    const double values[2] = { 1, 2 };
    collection.resizeAndFill(1, 1, 0.0);
    collection.resizeAndCopy(2, 1, values);
    collection.assign(cDataCollection(1, 2, values));
    EXPECT_EQ(collection.resizes, 3);
}

TEST(DataCollection, AddItemIfNewAppendsOnlyDistinctItems)
{
    cDataCollection series(0, 2, nullptr);
    bool added = false;
    const double first[2] = { 1, 2 };
    ASSERT_EQ(series.addItemIfNew(first, added), 0);
    EXPECT_TRUE(added);

    // A duplicate is not an error: the call still returns 0, and only the flag tells that nothing
    // was appended.
    ASSERT_EQ(series.addItemIfNew(first, added), 0);
    EXPECT_FALSE(added);
    EXPECT_EQ(series.getNumItems(), 1);

    const double second[2] = { 1, 2.5 };
    ASSERT_EQ(series.addItemIfNew(second, added), 0);
    EXPECT_TRUE(added);
    // NaN compares equal to nothing, so this item counts as new. With the first two distinct items
    // that makes three.
    const double notANumber[2] = { NAN, 2 };
    ASSERT_EQ(series.addItemIfNew(notANumber, added), 0);
    EXPECT_TRUE(added);
    EXPECT_EQ(series.getNumItems(), 3);
}

TEST(DataCollection, AccessorsOutsideTheCollectionFailTheirChecks)
{
    const double values[6] = { 1, 2, 3, 4, 5, 6 };
    cDataCollection collection(2, 3, values);
    const cDataCollection other(1, 2, values);
    double out[3];
    struct Case {
        const char* name;
        std::function<void()> access;
        std::string text;
    };
    // Each case breaks one rule by a small step. Element 3 of item 0 would be a valid flat
    // position, yet it fails because the element is checked against the item size of 3. The other
    // collection has a single item of size 2, so its item 1 is missing and its item 0 has the
    // wrong size.
    const Case cases[] = {
        { "getItem past the end", [&] { collection.getItem(2); }, itemCheck },
        { "getItem negative", [&] { collection.getItem(-1); }, itemCheck },
        { "getElement element", [&] { collection.getElement(0, 3); }, elementCheck },
        { "setElement item", [&] { collection.setElement(2, 0, 9); }, elementCheck },
        { "at item, element", [&] { collection.at(-1, 0) = 9; }, elementCheck },
        { "copyItemTo", [&] { collection.copyItemTo(5, out); }, itemCheck },
        { "setItem", [&] { collection.setItem(2, out); }, itemCheck },
        { "at position", [&] { collection.at(6) = 9; },
            "(position < mNumItems*mItemSize) && (position >= 0)" },
        { "valueAt", [&] { collection.valueAt(6); }, "position < mNumItems*mItemSize" },
        { "copyItem source item", [&] { collection.copyItem(0, other, 1); },
            "(fromItemNum < fromDC.mNumItems) && (fromItemNum >=0)" },
        { "copyItem item size", [&] { collection.copyItem(0, other, 0); },
            "mItemSize == fromDC.mItemSize" },
        { "negative shape", [&] { collection.resize(-1, 3); },
            "(numItems >= 0) && (itemSize >= 0)" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failedCheckOf(c.access), c.text) << c.name;
        // The six values are compared after each case, so a failing access that wrote something
        // first is caught under its own name.
        EXPECT_EQ(std::vector<double>(collection.data(), collection.data() + 6),
            std::vector<double>(values, values + 6))
            << c.name;
    }
    EXPECT_EQ(collection.getNumItems(), 2);
}

TEST(DataCollection, AShapeBeyondThirtyTwoBitPositionsIsMemoryThatCannotBeHad)
{
    const double values[4] = { 1, 2, 3, 4 };
    cDataCollection collection(2, 2, values);
    // The shape asks for 10,000,000,000 values, past the 32-bit limit of 2,147,483,647. Cut to 32
    // bits the product would be 1,410,065,408, a size that looks valid, so it must be refused
    // before that. The collection ends up empty and its old values are gone.
    EXPECT_THROW(collection.resize(100000, 100000), std::bad_alloc);
    EXPECT_EQ(collection.getNumItems(), 0);
    EXPECT_EQ(collection.getItemSize(), 0);
    EXPECT_EQ(collection.getCapacity(), 0);

    const int indices[2] = { 1, 2 };
    cDataCollectionInt integers(2, 1, indices);
    // The int collection reports the same failure by returning 2 rather than by throwing, so its
    // callers have to look at the result.
    EXPECT_EQ(integers.resize(100000, 100000), 2);
    EXPECT_EQ(integers.getNumItems(), 0);
    EXPECT_EQ(integers.data(), nullptr);
}

TEST(DataCollectionInt, HoldsSingleValuesWhateverTheItemSize)
{
    const int values[4] = { 4, 3, 2, 1 };
    // The item size of 3 is ignored by this constructor: it takes 4 single values, which is all
    // the array has.
    cDataCollectionInt indices(4, 3, values);
    EXPECT_EQ(indices.getItemSize(), 1);
    EXPECT_EQ(indices.getNumItems(), 4);
    EXPECT_EQ(indices.getValue(3), 1);
    indices.itemRef(0) = 7;
    EXPECT_EQ(indices.getValue(0), 7);

    cDataCollectionInt reserved(3, 1, nullptr);
    EXPECT_EQ(reserved.getNumItems(), 0);
    EXPECT_EQ(reserved.getCapacity(), 3);
}

TEST(DataCollectionInt, ResizesAppendsAndCopies)
{
    const int values[4] = { 1, 2, 3, 4 };
    cDataCollectionInt indices(4, 1, values);
    const int* block = indices.data();
    // Unlike the constructor, resize does accept an item size other than 1. The four values fit
    // the block as two pairs.
    EXPECT_EQ(indices.resize(2, 2), 0);
    EXPECT_EQ(indices.data(), block);
    EXPECT_EQ(indices.getCapacity(), 2);

    const int item[2] = { 5, 6 };
    EXPECT_EQ(indices.addItem(item), 0);
    EXPECT_EQ(indices.getCapacity(), 4);
    // The appended pair is item 2, so its second value sits at position 2 * 2 + 1 = 5.
    EXPECT_EQ(indices.at(5), 6);

    cDataCollectionInt copy(1, 1, values);
    copy = indices;
    EXPECT_EQ(copy.getNumItems(), 3);
    EXPECT_EQ(copy.getItem(2)[0], 5);
    EXPECT_EQ(copy.resizeAndCopy(1, 4, values), 0);
    EXPECT_EQ(copy.at(3), 4);
}

TEST(DataCollectionInt, AccessorsOutsideTheCollectionFailTheirChecks)
{
    const int values[2] = { 1, 2 };
    cDataCollectionInt indices(2, 1, values);
    EXPECT_EQ(failedCheckOf([&] { indices.getValue(2); }), itemCheck);
    EXPECT_EQ(failedCheckOf([&] { indices.itemRef(-1) = 3; }), itemCheck);
    EXPECT_EQ(failedCheckOf([&] { indices.at(2) = 3; }),
        "(position < mNumItems*mItemSize) && (position >= 0)");
    EXPECT_EQ(indices.getValue(1), 2);
}

} // namespace
} // namespace kelvane
