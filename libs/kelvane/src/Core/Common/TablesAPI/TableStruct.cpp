/*
 * Turns stored table descriptions into table objects and back, and holds the grid sizes and
 * element bytes of a description. define does the checking and allocating, and
 * assignFromTableObject goes through it before it copies any bytes. makeObject chooses the class
 * from the input colour space and translates both codes; createTableObject then adds the stored
 * bytes, while createDoubleTableObject hands over an object without them. fillIdentity works
 * through a temporary object and copies the result back. The raw copies need the same element
 * type, channel count and item count on both sides.
 */
#include <kelvane/Core/Common/TablesAPI/TableStruct.h>

#include "../Tables/TableEncoding.h"

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/Tables/TableObject1D.h>
#include <kelvane/Core/Common/Tables/TableObjectCMYK.h>
#include <kelvane/Core/Common/Tables/TableObjectCurves.h>
#include <kelvane/Core/Common/Tables/TableObjectLAB.h>
#include <kelvane/Core/Common/Tables/TableObjectRGB.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace kelvane {

namespace {

// Counts grid points times channels. The limit also keeps the number of points within an int,
// which define relies on when it narrows the count.
constexpr long long kMostTableValues = 100000000;
constexpr int kMostChannels = 10000;

// Zero channels are accepted on either side. Output codes from kOutputSpaceUndescribable upwards
// are refused, with kOutputSpaceUnscaled as the one exception.
bool validCodes(int inputColorSpace, int outputColorSpace, int dataType, int numOutputChannels,
    int numInputChannels)
{
    return inputColorSpace >= kInputSpaceOneAxis && inputColorSpace <= kInputSpaceLast
        && outputColorSpace >= 0
        && (outputColorSpace < kOutputSpaceUndescribable
            || outputColorSpace == kOutputSpaceUnscaled)
        && dataType >= UCharType && dataType <= DoubleType && numOutputChannels >= 0
        && numOutputChannels <= kMostChannels && numInputChannels >= 0
        && numInputChannels <= kMostChannels;
}

/// The number of grid points, or -1 when a size is below 1 or the values
/// (points x channels) would exceed the limit. Checked step by step, so a
/// large grid cannot wrap around.
long long checkedItemCount(int numInputChannels, const int* sizes, int numOutputChannels)
{
    // A description without input channels keeps this 1, the empty product, and so has a single
    // item.
    long long items = 1;
    for (int k = 0; k < numInputChannels; ++k) {
        if (sizes[k] < 1)
            return -1;
        items *= sizes[k];
        // Before each step the points times the channels are at most 1e8, and a size is below
        // 2^31, so this product stays under about 2.1e17 and fits a long long. Counting zero
        // channels as one keeps the limit on the points themselves.
        if (items * std::max(numOutputChannels, 1) > kMostTableValues)
            return -1;
    }
    return items;
}

/// The axis count each class of table expects, 0 for any.
int expectedAxes(int inputColorSpace)
{
    switch (inputColorSpace) {
    case kInputSpaceOneAxis:
    case kInputSpaceCurves:
        return 1;
    case kInputSpaceThreeAxes:
    case kInputSpaceRGB:
    case kInputSpaceLab:
    case 6:
    case 7:
        return 3;
    case kInputSpaceCMYK:
        return 4;
    default:
        return 0;
    }
}

} // namespace

TableStruct::TableStruct() = default;
TableStruct::~TableStruct() = default;

// Replaces the whole description, or leaves it as it was when it returns an error. The sizes are
// copied, so the caller keeps its array; it may be null only when inputChannels is 0.
int TableStruct::define(int inputSpace, int outputSpace, int type, int outputChannels,
    int inputChannels, const int* sizes)
{
    if (!validCodes(inputSpace, outputSpace, type, outputChannels, inputChannels))
        return kTableBadDescription;
    if (inputChannels > 0 && !sizes)
        return kTableBadDescription;
    const long long items = checkedItemCount(inputChannels, sizes, outputChannels);
    if (items < 0)
        return kTableBadDescription;
    try {
        // Both allocations come before the first member is assigned, so running out of memory
        // cannot leave new codes beside old data.
        auto newSizes = std::make_unique<int[]>(inputChannels);
        std::copy_n(sizes, inputChannels, newSizes.get());
        const std::size_t bytes
            = static_cast<std::size_t>(items) * outputChannels * tableElementSize(type);
        // make_unique zeroes the bytes, so a new table starts at zero. At least one byte is
        // requested, which gives even a table without output channels a real buffer.
        auto newData = std::make_unique<unsigned char[]>(std::max<std::size_t>(bytes, 1));
        inputColorSpace = inputSpace;
        outputColorSpace = outputSpace;
        dataType = type;
        numOutputChannels = outputChannels;
        numInputChannels = inputChannels;
        inputChannelSize = std::move(newSizes);
        totalTableItems = static_cast<int>(items);
        ownedData = std::move(newData);
        // tableData is a plain pointer into ownedData and has to be set again whenever that buffer
        // is replaced.
        tableData = ownedData.get();
        ownsData = true;
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

// Writes numOutputChannels decoded values, so the caller's array must hold that many. With 3
// channels, index 2 reads elements 6, 7 and 8.
int TableStruct::getItem(double* values, int index) const
{
    KV_CHECK_OR_RETURN(index >= 0 && index < totalTableItems,
        "(index >= 0) && (index < totalTableItems)", kTableIndexOutside);
    // Decoding depends on the channel number as well as the element type, and Lab output has its
    // own kind; every other output space is decoded as normalised.
    const int kind = outputColorSpace == kOutputSpaceLab ? kOutputKindLab : kOutputKindNormalised;
    const long long first = static_cast<long long>(index) * numOutputChannels;
    for (int c = 0; c < numOutputChannels; ++c)
        values[c] = tableencoding::decode(
            kind, dataType, c, tableencoding::readElement(tableData, dataType, first + c));
    return QVL_SUCCESS;
}

// Lets a temporary object of the same shape write the identity in its own encoding. If creating or
// filling that object fails, the stored values stay untouched.
int TableStruct::fillIdentity()
{
    std::unique_ptr<TableObject> table;
    if (const int status = createTableObject(table))
        return status;
    if (const int status = table->fillIdentity(nullptr))
        return status;
    std::memcpy(tableData, table->rawData(),
        static_cast<std::size_t>(totalTableItems) * numOutputChannels * tableElementSize(dataType));
    return QVL_SUCCESS;
}

// The element type and the grid sizes come from the caller, while the codes, channels and axis
// count come from this description. sizes needs one entry per input channel. On failure out is
// empty.
int TableStruct::makeObject(std::unique_ptr<TableObject>& out, int ntype, const int* sizes) const
{
    out.reset();
    const int axes = expectedAxes(inputColorSpace);
    // A class reads as many grid sizes as it has axes: a description that
    // gives fewer cannot be made into it.
    if (inputColorSpace < kInputSpaceOneAxis || inputColorSpace > kInputSpaceLast
        || (axes != 0 && numInputChannels != axes))
        return kTableBadDescription;
    const int outKind = outputKindOf(outputColorSpace);
    const int inKind = inputKindOf(inputColorSpace);
    const int channels = numOutputChannels;
    const int dims = numInputChannels;
    try {
        switch (inputColorSpace) {
        case kInputSpaceOneAxis:
            out = std::make_unique<TableObject1D>(outKind, inKind, ntype, channels, dims, sizes);
            break;
        case kInputSpaceCurves:
            out = std::make_unique<TableObjectCurves>(
                outKind, inKind, ntype, channels, dims, sizes);
            break;
        case kInputSpaceThreeAxes:
        case 6:
        case 7:
            out = std::make_unique<TableObject3D>(outKind, inKind, ntype, channels, dims, sizes);
            break;
        case kInputSpaceRGB:
            out = std::make_unique<TableObjectRGB>(outKind, inKind, ntype, channels, dims, sizes);
            break;
        case kInputSpaceLab:
            out = std::make_unique<TableObjectLAB>(outKind, inKind, ntype, channels, dims, sizes);
            break;
        case kInputSpaceCMYK:
            out = std::make_unique<TableObjectCMYK>(outKind, inKind, ntype, channels, dims, sizes);
            break;
        default:
            out = std::make_unique<TableObject>(outKind, inKind, ntype, channels, dims, sizes);
            break;
        }
    } catch (const std::bad_alloc&) {
        out.reset();
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

// Works on a local object, so out receives a table only once its values are in place and is empty
// after an error.
int TableStruct::createTableObject(std::unique_ptr<TableObject>& out) const
{
    out.reset();
    std::unique_ptr<TableObject> table;
    if (const int status = makeObject(table, dataType, inputChannelSize.get()))
        return status;
    // An object can exist without a buffer, and the copy below needs one to write to.
    if (!table->hasStorage())
        return kTableBadDescription;
    std::memcpy(table->rawData(), tableData,
        static_cast<std::size_t>(totalTableItems) * numOutputChannels * tableElementSize(dataType));
    out = std::move(table);
    return QVL_SUCCESS;
}

// The grid may differ from the stored one, so no values are carried over; only the class, the
// codes and the channel count match this description.
int TableStruct::createDoubleTableObject(
    std::unique_ptr<TableObject>& out, const int* gridSize) const
{
    return makeObject(out, DoubleType, gridSize);
}

// Takes shape and element type from the table and derives the codes from its kinds, axis count and
// channel count.
int TableStruct::assignFromTableObject(const TableObject& table)
{
    const int status = define(inputColorSpaceOf(table.getClassKind(), table.getNumDim()),
        outputColorSpaceOf(table.getOutputKind(), table.getNumChannels()), table.getElementType(),
        table.getNumChannels(), table.getNumDim(), table.getGridSizes());
    if (status != QVL_SUCCESS)
        return status;
    // A table without storage still gives a valid description, whose values remain the zeros that
    // define put there.
    if (table.hasStorage())
        std::memcpy(tableData, table.rawData(),
            static_cast<std::size_t>(totalTableItems) * numOutputChannels
                * tableElementSize(dataType));
    return QVL_SUCCESS;
}

} // namespace kelvane
