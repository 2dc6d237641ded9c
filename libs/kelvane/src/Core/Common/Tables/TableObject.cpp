/*
 * Stores a grid of multi-channel colour values in one flat byte buffer and looks values up between
 * the grid points. init fixes the shape and allocates the buffers, and the other methods rely on
 * that shape. setItem and getItem convert between colour values and stored numbers, and copying,
 * cloning and identity filling are built on them. interpolate and interpolateWith pick a routine
 * by element type; the second also takes a work object from createInterpolationData. Operations
 * without a general implementation return a fixed status here.
 */
#include <kelvane/Core/Common/Tables/TableObject.h>

#include "TableEncoding.h"
#include "TableGridHelpers.h"

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/Assorted/DataCollection.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace kelvane {

namespace enc = tableencoding;

// LongType and FloatType take the default of 4 bytes, as does an unlisted code. init sizes the
// buffer with this, so it has to agree with the pointer types of the typed accessors below.
int tableElementSize(int ntype)
{
    switch (ntype) {
    case UCharType:
        return 1;
    case UShortType:
    case SShortType:
        return 2;
    case DoubleType:
        return 8;
    default:
        return 4;
    }
}

// Input kinds 3 and 4 may be copied into each other; otherwise the kinds must be equal.
// hasSameGrid is stricter and treats 3 and 4 as different.
bool compatibleInputKinds(int a, int b)
{
    return a == b || (a == 3 && b == 4) || (a == 4 && b == 3);
}

TableObjectInterpolationData::TableObjectInterpolationData(
    int dims, int channels, const int* gridSize)
    : numDim(dims)
    , numChannels(channels)
    , lowIndex(std::make_unique<int[]>(dims))
    , highIndex(std::make_unique<int[]>(dims))
    , cornerIndex(std::make_unique<int[]>(dims))
    , stride(std::make_unique<int[]>(dims))
    , fraction(std::make_unique<double[]>(dims))
    , fractionFloat(std::make_unique<float[]>(dims))
    , accumulator(std::make_unique<float[]>(channels))
    , channelStride(std::make_unique<int[]>(dims))
{
    // Strides are built from the last axis, which varies fastest. Sizes 2, 3, 4 with 3 channels
    // give item strides 12, 4, 1 and element strides 36, 12, 3.
    int items = 1;
    for (int k = dims - 1; k >= 0; --k) {
        stride[k] = items;
        channelStride[k] = items * channels;
        items *= gridSize[k];
    }
}

TableObjectInterpolationData::~TableObjectInterpolationData() = default;

TableObject::TableObject(
    int outKind, int inKind, int type, int channels, int dims, const int* sizes)
{
    // During base construction no derived init can run, so a derived class has to repeat its own
    // set-up in its constructor.
    TableObject::init(outKind, inKind, type, channels, dims, sizes);
}

TableObject::~TableObject() = default;

void TableObject::init(int outKind, int inKind, int type, int channels, int dims, const int* sizes)
{
    // Old buffers and the description go first, so a second init never leaves storage that belongs
    // to the previous shape.
    classKind = kClassGeneric;
    gridSize.reset();
    data.reset();
    validMask.reset();
    description.reset();
    numItems = 0;
    outputKind = outKind;
    inputKind = inKind;
    ntype = type;
    numChannels = channels;
    numDim = dims;
    // Without channels, sizes or an input kind the table keeps only its header fields: numItems
    // stays 0 and no buffer exists, which both interpolate entry points answer with kTableFailure.
    if (channels == 0 || sizes == nullptr || inKind == 0)
        return;
    gridSize = std::make_unique<int[]>(dims);
    long long items = 1;
    for (int k = 0; k < dims; ++k) {
        gridSize[k] = sizes[k];
        items *= sizes[k];
        // Tested after each factor: with positive sizes the product was at most INT32_MAX before,
        // so one more int factor still fits 64 bits. Throwing bad_alloc lets cloneAs report an
        // oversized grid as out of memory.
        if (items > INT32_MAX)
            throw std::bad_alloc();
    }
    numItems = static_cast<int>(items);
    KV_CHECK(numItems > 0, "numItems > 0");
    data = std::make_unique<unsigned char[]>(
        static_cast<std::size_t>(tableElementSize(type)) * numItems * channels);
    // One bit per item, with a spare byte when the count divides by 8: 16 items take 3 bytes. All
    // bits start set, so every item counts as valid from the beginning.
    const std::size_t maskBytes = numItems / 8 + 1;
    validMask = std::make_unique<unsigned char[]>(maskBytes);
    std::memset(validMask.get(), 0xFF, maskBytes);
}

// --- base slots -------------------------------------------------------------

int TableObject::smoothNearGamutBoundary(const TableObject*, const double*)
{
    return kTableNotSupported;
}
int TableObject::suppressOutliers(
    double, double, double, double, const unsigned short*, const char*)
{
    return kTableNotSupported;
}
int TableObject::removeSpikes(double, const char*)
{
    return kTableNotSupported;
}
int TableObject::smoothGaussian(double, double, const unsigned short*, const char*)
{
    return kTableNotSupported;
}
int TableObject::smooth(double, const double*, const char*, const double*, double)
{
    // This slot answers with its own status, so a caller can tell it from the kTableNotSupported
    // of its neighbours.
    return kTableNoSmoothing;
}
int TableObject::nullOperation()
{
    return kTableNotSupported;
}
int TableObject::smoothNeutralAxis()
{
    return kTableNotSupported;
}
void TableObject::embedMark()
{
}
void TableObject::readMark(char*)
{
}
int TableObject::setLast(const double*)
{
    return kTableNotSupported;
}
int TableObject::getLast(double*) const
{
    return kTableNotSupported;
}
int TableObject::setFirst(const double*)
{
    return kTableNotSupported;
}
int TableObject::getFirst(double*) const
{
    return kTableNotSupported;
}
int TableObject::blendNeutralAxis(const TableObject*, const char*, double)
{
    return kTableNotSupported;
}
int TableObject::extractNeutralAxis(std::unique_ptr<TableObject>&) const
{
    return kTableNotSupported;
}
double TableObject::localMean(int) const
{
    return 4.0;
}
int TableObject::smoothNearNeutral(double)
{
    // Unlike the slots above, this one and the two after it report success although they change
    // nothing.
    return QVL_SUCCESS;
}
int TableObject::smoothAlongChroma(double, double, const double*, const double*, int)
{
    return QVL_SUCCESS;
}
int TableObject::upperEnvelope(std::unique_ptr<TableObject>&) const
{
    // out stays as the caller passed it, so success here does not imply that a table was created.
    return QVL_SUCCESS;
}
void TableObject::dumpLine(int, int, int, int) const
{
}

int TableObject::fillIdentity(const char* itemMask)
{
    std::vector<double> values(numChannels);
    const int filled = std::min(numDim, numChannels);
    for (int item = 0; item < numItems; ++item) {
        if (itemMask && itemMask[item] == 0)
            continue;
        // The stored item is read first so that channels beyond the axis count keep their values:
        // with 3 axes and 4 channels, channel 3 is written back as it was. With more axes than
        // channels, the surplus coordinates are dropped.
        getItem(item, values.data());
        std::vector<double> coordinates(numDim);
        coordinatesOf(coordinates.data(), item);
        std::copy_n(coordinates.begin(), filled, values.begin());
        setItem(item, values.data());
    }
    return QVL_SUCCESS;
}

// --- copies -----------------------------------------------------------------

void TableObject::copyValidMaskTo(TableObject& copy) const
{
    // Equal item counts mean equal mask lengths, since init derives the length from numItems
    // alone. Otherwise the copy keeps the mask it has.
    if (validMask && copy.validMask && copy.numItems == numItems)
        std::memcpy(copy.validMask.get(), validMask.get(), numItems / 8 + 1);
}

// Copies through colour values, so type may differ from this table's element type: each item is
// decoded here and encoded again for the new storage. If the copy step fails, out still holds the
// new table and only the status tells the caller.
int TableObject::cloneAs(std::unique_ptr<TableObject>& out, int type) const
{
    try {
        out = std::make_unique<TableObject>(
            outputKind, inputKind, type, numChannels, numDim, gridSize.get());
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    // A table without a grid passes null sizes on, for which init allocates nothing; that case
    // ends here with the same status as exhausted memory.
    if (!out->hasStorage())
        return kTableOutOfMemory;
    copyValidMaskTo(*out);
    const int status = copyTo(*out);
    if (status != QVL_SUCCESS) {
        detail::reportCheck("status == QVL_SUCCESS", __FILE__, __LINE__);
        return status;
    }
    if (description)
        out->description = description->clone();
    return QVL_SUCCESS;
}

bool TableObject::hasSameGrid(const TableObject& other) const
{
    if (inputKind != other.inputKind || numDim != other.numDim)
        return false;
    // Two tables without a grid compare equal as null pointers; a table with a grid never equals
    // one without.
    if (!gridSize || !other.gridSize)
        return gridSize == other.gridSize;
    for (int k = 0; k < numDim; ++k)
        if (gridSize[k] != other.gridSize[k])
            return false;
    return true;
}

// The work object fits this table's sizes and channel count. Lookups write their intermediate
// results into it, so it can be reused from call to call but not shared by lookups running at the
// same time.
std::unique_ptr<TableObjectInterpolationData> TableObject::createInterpolationData() const
{
    if (!gridSize)
        return nullptr;
    return std::make_unique<TableObjectInterpolationData>(numDim, numChannels, gridSize.get());
}

int TableObject::evaluateAllWith(const cDataCollection& in, cDataCollection& out,
    TableObjectInterpolationData* interpolation) const
{
    // out is resized to one row per input row. The first failing row ends the run, leaving the
    // rows before it filled.
    out.resize(in.getNumItems(), numChannels);
    for (int row = 0; row < in.getNumItems(); ++row) {
        const int status = interpolateWith(in.getItem(row), out.getItem(row), interpolation);
        if (status != QVL_SUCCESS)
            return status;
    }
    return QVL_SUCCESS;
}

int TableObject::evaluateAll(const cDataCollection& in, cDataCollection& out, int column) const
{
    // Column -1 lets the method size out itself. Any other column writes into existing rows, which
    // must have room for all channels: 3 channels at column 3 fit an item size of 6, at column 4
    // they do not.
    if (column == -1) {
        out.resize(in.getNumItems(), numChannels);
        column = 0;
    } else if (out.getNumItems() != in.getNumItems() || out.getItemSize() <= column || column < 0
        || out.getItemSize() - column < numChannels) {
        detail::reportCheck("false", __FILE__, __LINE__);
        return kTableFailure;
    }
    for (int row = 0; row < in.getNumItems(); ++row) {
        const int status = interpolate(in.getItem(row), out.getItem(row) + column);
        if (status != QVL_SUCCESS)
            return status;
    }
    return QVL_SUCCESS;
}

int TableObject::interpolateWith(
    const double* in, double* out, TableObjectInterpolationData* interpolation) const
{
    // A table without a grid has nothing to interpolate.
    if (!data)
        return kTableFailure;
    // SShortType has no case and ends in kTableFailure, both here and in interpolate.
    switch (ntype) {
    case UCharType:
        return interpolateUCharWith(in, out, interpolation);
    case UShortType:
        return interpolateUShortWith(in, out, interpolation);
    case LongType:
        return interpolateLongWith(in, out, interpolation);
    case FloatType:
        return interpolateFloatWith(in, out, interpolation);
    case DoubleType:
        return interpolateDoubleWith(in, out, interpolation);
    default:
        return kTableFailure;
    }
}

int TableObject::interpolate(const double* in, double* out) const
{
    // A table without a grid has nothing to interpolate.
    if (!data)
        return kTableFailure;
    switch (ntype) {
    case UCharType:
        return interpolateUChar(in, out);
    case UShortType:
        return interpolateUShort(in, out);
    case LongType:
        return interpolateLong(in, out);
    case FloatType:
        return interpolateFloat(in, out);
    case DoubleType:
        return interpolateDouble(in, out);
    default:
        return kTableFailure;
    }
}

int TableObject::copyTo(TableObject& other) const
{
    if (!compatibleInputKinds(inputKind, other.inputKind))
        return kTableIncompatibleKinds;
    // Compatible kinds 3 and 4 copy item by item when the sizes agree.
    bool sameSizes = numDim == other.numDim && gridSize && other.gridSize;
    for (int k = 0; sameSizes && k < numDim; ++k)
        sameSizes = gridSize[k] == other.gridSize[k];
    if (!sameSizes)
        return kTableNotSupported;
    // Wide enough for both tables. If other has more channels, the extra ones are never filled by
    // getItem and are stored as the colour value 0.
    std::vector<double> values(std::max(numChannels, other.numChannels));
    for (int item = 0; item < numItems; ++item) {
        getItem(item, values.data());
        other.setItem(item, values.data());
    }
    return QVL_SUCCESS;
}

int TableObject::copyOrResample(TableObject& other, bool reverseAxes) const
{
    if (!compatibleInputKinds(inputKind, other.inputKind))
        return kTableIncompatibleKinds;
    // The qualified call matters: a derived copyTo may itself call copyOrResample, as the one-axis
    // table does, and would otherwise recurse without end. On this path reverseAxes has no effect.
    // Kinds 3 and 4 with equal sizes do not count as the same grid and are resampled.
    if (hasSameGrid(other))
        return TableObject::copyTo(other);
    tablegrid::resampleInto(*this, other, reverseAxes);
    return QVL_SUCCESS;
}

// --- grid -------------------------------------------------------------------

int TableObject::gridCoordinates(std::unique_ptr<double[]>& out) const
{
    try {
        // Each item takes numDim consecutive doubles. In a 2 by 3 grid, item 4 has indices 1 and
        // 1, so offset 8 holds 1.0 and offset 9 holds 0.5.
        out = std::make_unique<double[]>(static_cast<std::size_t>(numItems) * numDim);
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    for (int item = 0; item < numItems; ++item)
        coordinatesOf(out.get() + static_cast<std::size_t>(item) * numDim, item);
    return QVL_SUCCESS;
}

int TableObject::setItemAt(const double* values, const int* indices)
{
    // indexOf gives -1 when an index leaves its axis, which the range check turns into
    // kTableIndexOutside before storage is touched.
    const int index = indexOf(indices);
    KV_CHECK_OR_RETURN(
        index >= 0 && index < numItems, "(index >= 0) && (index < numItems)", kTableIndexOutside);
    setItem(index, values);
    return QVL_SUCCESS;
}

int TableObject::getItemAt(double* values, const int* indices) const
{
    const int index = indexOf(indices);
    KV_CHECK_OR_RETURN(
        index >= 0 && index < numItems, "(index >= 0) && (index < numItems)", kTableIndexOutside);
    getItem(index, values);
    return QVL_SUCCESS;
}

int TableObject::createLike(
    std::unique_ptr<TableObject>& out, int outKind, int type, int channels) const
{
    return createLikeOwnClass<TableObject>(out, outKind, type, channels);
}

int TableObject::indicesOf(int* indices, int index) const
{
    // Checks both ends of the range, whereas itemIndices rejects only an index that is too large.
    KV_CHECK_OR_RETURN(
        index >= 0 && index < numItems, "(index >= 0) && (index < numItems)", kTableFailure);
    itemIndices(index, indices);
    return QVL_SUCCESS;
}

int TableObject::coordinatesOf(double* coordinates, int index) const
{
    KV_CHECK_OR_RETURN(
        index >= 0 && index < numItems, "(index >= 0) && (index < numItems)", kTableFailure);
    std::vector<int> indices(numDim);
    itemIndices(index, indices.data());
    // Dividing by size minus one puts the first point of an axis at 0 and the last at 1, the scale
    // on which interpolate takes its input.
    for (int k = 0; k < numDim; ++k)
        coordinates[k] = static_cast<double>(indices[k]) / (gridSize[k] - 1);
    return QVL_SUCCESS;
}

int TableObject::indexOf(const int* indices) const
{
    // An index outside its axis is reported as an item outside the table.
    long long index = 0;
    // For sizes 2, 3, 4 the indices 1, 2, 3 give (1 * 3 + 2) * 4 + 3 = 23, the last item. Each
    // axis is checked by itself because 0, 3, 0 would otherwise yield 12, which is the item at 1,
    // 0, 0.
    for (int k = 0; k < numDim; ++k) {
        if (indices[k] < 0 || indices[k] >= gridSize[k])
            return -1;
        index = index * gridSize[k] + indices[k];
    }
    return static_cast<int>(index);
}

int TableObject::itemIndices(int index, int* indices) const
{
    if (index >= numItems)
        return 1;
    // Reverses indexOf by peeling off the fastest axis first: with sizes 2, 3, 4, item 23 leaves
    // 3, then 5 % 3 = 2, then 1. An index past the end returns 1 and leaves indices untouched.
    for (int k = numDim - 1; k >= 0; --k) {
        indices[k] = index % gridSize[k];
        index /= gridSize[k];
    }
    return 0;
}

void TableObject::lastThreeSizes(int, int sizes[3]) const
{
    KV_CHECK(numDim >= 3, "numDim >= 3");
    // Leading axes are skipped: sizes 2, 5, 6, 7 give 5, 6, 7. The first parameter is not used.
    for (int k = 0; k < 3; ++k)
        sizes[k] = gridSize[numDim - 3 + k];
}

// --- items ------------------------------------------------------------------

void TableObject::setItem(int index, const double* values)
{
    KV_CHECK(index < numItems && index >= 0, "(c < (u_int32)numItems) && (c >=0)");
    // Storing marks the item valid; item 10 sets bit 2 of byte 1. Writing through the typed
    // pointers bypasses this bit.
    validMask[index / 8] |= static_cast<unsigned char>(1u << (index % 8));
    const long long first = static_cast<long long>(index) * numChannels;
    for (int c = 0; c < numChannels; ++c)
        enc::writeElement(
            data.get(), ntype, first + c, enc::encode(outputKind, ntype, c, values[c]));
}

void TableObject::getItem(int index, double* values) const
{
    KV_CHECK(index < numItems && index >= 0, "(c < (u_int32)numItems) && (c >=0)");
    // The element position is computed in 64 bits, because items times channels can exceed an int
    // even though numItems fits. The valid bit is not consulted, so an unmarked item is read like
    // any other.
    const long long first = static_cast<long long>(index) * numChannels;
    for (int c = 0; c < numChannels; ++c)
        values[c]
            = enc::decode(outputKind, ntype, c, enc::readElement(data.get(), ntype, first + c));
}

void TableObject::decodeValues(const double* in, double* out) const
{
    // Float and double numbers pass through unchanged. in and out may be the same buffer, since
    // each channel depends only on its own entry.
    if (ntype == FloatType || ntype == DoubleType) {
        if (in != out)
            std::copy_n(in, numChannels, out);
        return;
    }
    for (int c = 0; c < numChannels; ++c)
        out[c] = enc::decodeInterpolated(outputKind, ntype, c, in[c]);
}

void TableObject::setDescription(const DescriptionStruct* value)
{
    // The table keeps its own clone, so the caller retains ownership of value; null removes the
    // description.
    description = value ? value->clone() : nullptr;
}

// Each accessor views the same byte buffer as one element type. LongType is seen as int, matching
// the 4 bytes that tableElementSize gives it.
#define KV_TYPED_ACCESSORS(name, type, code)                                                       \
    type* TableObject::name()                                                                      \
    {                                                                                              \
        KV_CHECK(ntype == code, "ntype == " #code);                                                \
        return reinterpret_cast<type*>(data.get());                                                \
    }                                                                                              \
    const type* TableObject::name() const                                                          \
    {                                                                                              \
        KV_CHECK(ntype == code, "ntype == " #code);                                                \
        return reinterpret_cast<const type*>(data.get());                                          \
    }
KV_TYPED_ACCESSORS(doubleData, double, DoubleType)
KV_TYPED_ACCESSORS(floatData, float, FloatType)
KV_TYPED_ACCESSORS(longData, int, LongType)
KV_TYPED_ACCESSORS(ushortData, unsigned short, UShortType)
KV_TYPED_ACCESSORS(sshortData, short, SShortType)
KV_TYPED_ACCESSORS(ucharData, unsigned char, UCharType)
#undef KV_TYPED_ACCESSORS

// --- interpolation ----------------------------------------------------------

int TableObject::interpolateMultilinear(const double* in, double* out) const
{
    // Finds the enclosing cell on each axis, then sums its corners weighted by closeness. With 5
    // points, coordinate 0.6 gives position 2.4, hence low 2 and fraction 0.4.
    std::vector<int> low(numDim);
    std::vector<double> fraction(numDim);
    for (int k = 0; k < numDim; ++k) {
        const int s = gridSize[k];
        const double position = (s - 1) * in[k];
        const int cell = static_cast<int>(position);
        // Capped at size minus 2 so that a high neighbour exists. Coordinate 1.0 on 5 points gives
        // low 3 and fraction 1, which puts the full weight on point 4. Coordinates outside 0 to 1
        // extend the edge cell linearly.
        low[k] = std::max(0, std::min(cell, s - 2));
        fraction[k] = position - low[k];
    }
    std::vector<int> corner(numDim);
    std::vector<double> values(numChannels);
    std::fill_n(out, numChannels, 0.0);
    // Each value of bits names one corner, bit k choosing the low or high side of axis k, so three
    // axes visit 8 corners. The weights add up to 1.
    for (long long bits = 0; bits < (1LL << numDim); ++bits) {
        double weight = 1.0;
        for (int k = 0; k < numDim; ++k) {
            const bool high = (bits >> k) & 1;
            corner[k] = low[k] + (high ? 1 : 0);
            weight *= high ? fraction[k] : 1.0 - fraction[k];
        }
        // Corners are decoded before they are blended, so the mix is formed from colour values and
        // needs no decoding afterwards.
        getItemAt(values.data(), corner.data());
        for (int c = 0; c < numChannels; ++c)
            out[c] += weight * values[c];
    }
    return QVL_SUCCESS;
}

int TableObject::interpolateDouble(const double* in, double* out) const
{
    return interpolateMultilinear(in, out);
}

int TableObject::interpolateDoubleWith(
    const double* in, double* out, TableObjectInterpolationData* work) const
{
    // Only the axis count is checked; the caller must pass an object made for the same sizes,
    // because its strides locate the corners.
    if (!work || work->numDim != numDim)
        return kTableMissingArgument;
    for (int k = 0; k < numDim; ++k) {
        const int s = gridSize[k];
        const double position = (s - 1) * in[k];
        work->lowIndex[k] = std::max(0, std::min(static_cast<int>(position), s - 2));
        work->highIndex[k] = work->lowIndex[k] + 1;
        work->fraction[k] = position - work->lowIndex[k];
    }
    // Doubles are read straight from storage through the precomputed strides, without getItem's
    // decoding and index checks for every corner.
    const double* values = reinterpret_cast<const double*>(data.get());
    std::fill_n(out, numChannels, 0.0);
    for (long long bits = 0; bits < (1LL << numDim); ++bits) {
        double weight = 1.0;
        long long item = 0;
        for (int k = 0; k < numDim; ++k) {
            const bool high = (bits >> k) & 1;
            item += static_cast<long long>(high ? work->highIndex[k] : work->lowIndex[k])
                * work->stride[k];
            weight *= high ? work->fraction[k] : 1.0 - work->fraction[k];
        }
        const double* corner = values + item * numChannels;
        for (int c = 0; c < numChannels; ++c)
            out[c] += weight * corner[c];
    }
    return QVL_SUCCESS;
}

int TableObject::interpolateFloatWith(
    const double* in, double* out, TableObjectInterpolationData* work) const
{
    if (!work || work->numDim != numDim)
        return kTableMissingArgument;
    // Axes at coordinate 0 add index 0 with weight 1: only the others span corners.
    std::vector<int> activeAxes;
    // Leaving out axes at exactly 0 halves the corner count each time: four axes with two zero
    // coordinates need 4 corners instead of 16.
    for (int k = 0; k < numDim; ++k) {
        work->lowIndex[k] = 0;
        if (in[k] == 0.0)
            continue;
        const int s = gridSize[k];
        const float position = static_cast<float>((s - 1) * in[k]);
        work->lowIndex[k] = std::max(0, std::min(static_cast<int>(position), s - 2));
        work->fractionFloat[k] = position - static_cast<float>(work->lowIndex[k]);
        activeAxes.push_back(k);
    }
    // channelStride already includes the channel count, so base and the steps added to it are
    // element positions, not item numbers.
    long long base = 0;
    for (int k = 0; k < numDim; ++k)
        base += static_cast<long long>(work->lowIndex[k]) * work->channelStride[k];
    const float* values = reinterpret_cast<const float*>(data.get());
    // Weights and sums stay in float until the final copy to out, so the result can differ
    // slightly from interpolateFloat, which blends in double.
    std::fill_n(work->accumulator.get(), numChannels, 0.0f);
    const int active = static_cast<int>(activeAxes.size());
    for (long long bits = 0; bits < (1LL << active); ++bits) {
        float weight = 1.0f;
        long long position = base;
        for (int a = 0; a < active; ++a) {
            const int k = activeAxes[a];
            const bool high = (bits >> a) & 1;
            if (high)
                position += work->channelStride[k];
            weight *= high ? work->fractionFloat[k] : 1.0f - work->fractionFloat[k];
        }
        for (int c = 0; c < numChannels; ++c)
            work->accumulator[c] += weight * values[position + c];
    }
    for (int c = 0; c < numChannels; ++c)
        out[c] = work->accumulator[c];
    return QVL_SUCCESS;
}

int TableObject::interpolateFloat(const double* in, double* out) const
{
    return interpolateMultilinear(in, out);
}
int TableObject::interpolateLongWith(
    const double* in, double* out, TableObjectInterpolationData*) const
{
    // The integer types ignore the work object, so a null one is accepted here, unlike in the
    // float and double versions.
    return interpolateMultilinear(in, out);
}
int TableObject::interpolateLong(const double* in, double* out) const
{
    return interpolateMultilinear(in, out);
}
int TableObject::interpolateUShortWith(
    const double* in, double* out, TableObjectInterpolationData*) const
{
    return interpolateMultilinear(in, out);
}
int TableObject::interpolateUShort(const double* in, double* out) const
{
    return interpolateMultilinear(in, out);
}
int TableObject::interpolateUCharWith(
    const double* in, double* out, TableObjectInterpolationData*) const
{
    return interpolateMultilinear(in, out);
}
int TableObject::interpolateUChar(const double* in, double* out) const
{
    return interpolateMultilinear(in, out);
}

} // namespace kelvane
