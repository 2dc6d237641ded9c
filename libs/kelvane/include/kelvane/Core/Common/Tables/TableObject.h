#pragma once

#include <kelvane/Core/Common/ColorTransform/DescriptionStruct.h>
#include <kelvane/Core/Common/Tables/TableCodes.h>
#include <kelvane/Export.h>

#include <memory>
#include <new>

namespace kelvane {

class cDataCollection;

/// Element types of table storage.
enum TableElementType : int {
    UCharType = 0,
    UShortType = 1,
    SShortType = 2,
    LongType = 3, ///< signed 32-bit
    FloatType = 4,
    DoubleType = 5,
};

/// Status answers of the table operations.
enum TableStatus : int {
    QVL_SUCCESS = 0,
    kTableFailure = 1,
    kTableOutOfMemory = 2,
    kTableNotSupported = 4,
    kTableIncompatibleKinds = 6,
    kTableWrongShape = 7,
    kTableWrongAxisCount = 8,
    kTableNoSmoothing = 18,
    kTableBadDescription = 20,
    kTableMissingArgument = 21,
    kTableIndexOutside = 23,
};

/// Bytes of one element of type `ntype`; unknown codes count 4.
KELVANE_EXPORT int tableElementSize(int ntype);

/// Reusable work record of the fast interpolations of one table shape.
/// Every fast interpolation writes into it, so each thread needs its own.
struct KELVANE_EXPORT TableObjectInterpolationData {
    TableObjectInterpolationData(int dims, int channels, const int* gridSize);
    virtual ~TableObjectInterpolationData();

    int numDim;
    int numChannels;
    std::unique_ptr<int[]> lowIndex;
    std::unique_ptr<int[]> highIndex;
    std::unique_ptr<int[]> cornerIndex;
    std::unique_ptr<int[]> stride; ///< items per step on each axis
    std::unique_ptr<double[]> fraction;
    std::unique_ptr<float[]> fractionFloat;
    std::unique_ptr<float[]> accumulator;
    std::unique_ptr<int[]> channelStride; ///< stride times channel count
};

/// A lookup table over the unit cube: a regular grid of `numDim` axes whose
/// points each hold `numChannels` values of one element type. Axis 0 varies
/// slowest, the channels of one point are consecutive; grid index i of an
/// axis of size s stands for the coordinate i / (s - 1). Integer storage
/// encodes colour values by `outputKind` (`setItem`, `getItem`).
///
/// The base class gives storage, encoding, multilinear interpolation and
/// index arithmetic; the one- to four-axis subclasses fill in the filters.
/// Operations answer the `TableStatus` codes.
///
/// Ownership: the table owns its storage, grid sizes, valid mask and its
/// optional description. Tables handed out through `std::unique_ptr`
/// arguments belong to the caller.
/// Thread safety: no locks. Reading operations may run on several threads at
/// once; a change needs the table to itself.
/// Checks (`CheckFailure` unless the operation answers a status after the
/// report): "numItems > 0", "(c < (u_int32)numItems) && (c >=0)",
/// "(index >= 0) && (index < numItems)", "numDim >= 3", "false",
/// "status == QVL_SUCCESS" and "ntype == DoubleType" (and the other typed
/// accessors' "ntype == ...Type").
/// Out of memory in construction throws `std::bad_alloc`; other operations
/// that allocate answer 2.
class KELVANE_EXPORT TableObject {
public:
    /// Calls `init`; without channels, grid sizes or input kind the table
    /// has no grid and no storage.
    TableObject(
        int outputKind, int inputKind, int ntype, int numChannels, int numDim, const int* gridSize);
    TableObject(const TableObject&) = delete;
    TableObject& operator=(const TableObject&) = delete;
    virtual ~TableObject();

    virtual void init(
        int outputKind, int inputKind, int ntype, int numChannels, int numDim, const int* gridSize);

    // --- filters, filled in by the subclasses (the base answers 4) -------
    virtual int smoothNearGamutBoundary(const TableObject* labTable, const double* gamutTable);
    virtual int suppressOutliers(double width, double sigma, double threshold, double steepness,
        const unsigned short* channelMask, const char* itemMask);
    virtual int removeSpikes(double threshold, const char* itemMask);
    virtual int smoothGaussian(
        double width, double sigma, const unsigned short* channelMask, const char* itemMask);
    /// Answers 18 in the base and leaves the table unchanged.
    virtual int smooth(double amount, const double* channelSigma, const char* itemMask,
        const double* axisWeight, double blend);
    virtual int nullOperation();
    /// Every selected item (non-zero mask byte, one per item; all without a
    /// mask) gets its own coordinates in its first min(numDim, numChannels)
    /// channels; the other channels keep their values.
    virtual int fillIdentity(const char* itemMask);
    virtual int smoothNeutralAxis();
    virtual void embedMark();
    virtual void readMark(char* mark);

    // --- copies ----------------------------------------------------------
    /// A new table of this class, grid, kinds and channels with element type
    /// `ntype`; values copied through decoding and re-encoding.
    virtual int cloneAs(std::unique_ptr<TableObject>& out, int ntype) const;
    bool hasSameGrid(const TableObject& other) const;
    /// Null when the table has no grid.
    std::unique_ptr<TableObjectInterpolationData> createInterpolationData() const;
    /// `out` becomes (items of `in`) x `numChannels`, row by row through
    /// `interpolateWith`; stops at the first non-zero status.
    int evaluateAllWith(
        const cDataCollection& in, cDataCollection& out, TableObjectInterpolationData* data) const;
    /// With column -1 as `evaluateAllWith` through `interpolate`; otherwise
    /// the results go into `out` from `column` on (check "false", status 1,
    /// when `out` does not fit).
    int evaluateAll(const cDataCollection& in, cDataCollection& out, int column) const;
    int interpolateWith(const double* in, double* out, TableObjectInterpolationData* data) const;
    int interpolate(const double* in, double* out) const;
    /// Shape-preserving piecewise cubic Hermite evaluation of a Double table
    /// at every row of `in` (`numDim` coordinates each); `out` becomes
    /// rows x `numChannels`. Answers 1 without a grid or when an axis has
    /// fewer than two points. Check "ntype == DoubleType".
    int evaluatePchip(const cDataCollection& in, cDataCollection& out) const;
    /// 6 for incompatible input kinds, 4 for another grid (in the base),
    /// else every item copied through `getItem` and `setItem`.
    virtual int copyTo(TableObject& other) const;

    // --- white and black items, neutral axis (the base answers 4) --------
    virtual int setLast(const double* values);
    virtual int getLast(double* values) const;
    virtual int setFirst(const double* values);
    virtual int getFirst(double* values) const;
    virtual int blendNeutralAxis(const TableObject* curve, const char* itemMask, double percent);
    virtual int extractNeutralAxis(std::unique_ptr<TableObject>& out) const;

    // --- grid ------------------------------------------------------------
    /// `numItems` x `numDim` coordinates in storage order.
    virtual int gridCoordinates(std::unique_ptr<double[]>& out) const;
    int setItemAt(const double* values, const int* indices);
    int getItemAt(double* values, const int* indices) const;
    /// A new zero-filled table of this class and grid with other output
    /// kind, element type and channel count.
    virtual int createLike(
        std::unique_ptr<TableObject>& out, int outputKind, int ntype, int numChannels) const;
    int indicesOf(int* indices, int index) const;
    int coordinatesOf(double* coordinates, int index) const;
    int indexOf(const int* indices) const;
    /// 4.0 in the base.
    virtual double localMean(int position) const;
    void lastThreeSizes(int ignored, int sizes[3]) const;

    // --- Lab smoothing (the base answers 0) and diagnostics ---------------
    virtual int smoothNearNeutral(double amount);
    virtual int smoothAlongChroma(
        double width, double sigma, const double* chroma, const double* weight, int count);
    virtual int upperEnvelope(std::unique_ptr<TableObject>& out) const;
    virtual void dumpLine(int axis, int i, int j, int k) const;

    // --- interpolations by element type ----------------------------------
    virtual int interpolateDoubleWith(
        const double* in, double* out, TableObjectInterpolationData* data) const;
    virtual int interpolateDouble(const double* in, double* out) const;
    virtual int interpolateFloatWith(
        const double* in, double* out, TableObjectInterpolationData* data) const;
    virtual int interpolateFloat(const double* in, double* out) const;
    virtual int interpolateLongWith(
        const double* in, double* out, TableObjectInterpolationData* data) const;
    virtual int interpolateLong(const double* in, double* out) const;
    virtual int interpolateUShortWith(
        const double* in, double* out, TableObjectInterpolationData* data) const;
    virtual int interpolateUShort(const double* in, double* out) const;
    virtual int interpolateUCharWith(
        const double* in, double* out, TableObjectInterpolationData* data) const;
    virtual int interpolateUChar(const double* in, double* out) const;

    // --- items -----------------------------------------------------------
    /// Encodes `numChannels` colour values by `outputKind` and `ntype` into
    /// item `index` and sets its valid bit.
    void setItem(int index, const double* values);
    /// Decodes item `index` into `numChannels` colour values.
    void getItem(int index, double* values) const;
    /// Interpolated raw values into colour values (normalised kinds and Lab).
    void decodeValues(const double* in, double* out) const;
    /// 1 when `index` is not below `numItems`, else 0.
    int itemIndices(int index, int* indices) const;

    double* doubleData();
    const double* doubleData() const;
    float* floatData();
    const float* floatData() const;
    int* longData();
    const int* longData() const;
    unsigned short* ushortData();
    const unsigned short* ushortData() const;
    short* sshortData();
    const short* sshortData() const;
    unsigned char* ucharData();
    const unsigned char* ucharData() const;
    /// The storage as bytes, null without a grid.
    unsigned char* rawData() { return data.get(); }
    const unsigned char* rawData() const { return data.get(); }
    const unsigned char* getValidMask() const { return validMask.get(); }

    int getClassKind() const { return classKind; }
    int getOutputKind() const { return outputKind; }
    int getInputKind() const { return inputKind; }
    int getElementType() const { return ntype; }
    int getNumChannels() const { return numChannels; }
    int getNumDim() const { return numDim; }
    int getGridSize(int axis) const { return gridSize[axis]; }
    const int* getGridSizes() const { return gridSize.get(); }
    int getNumItems() const { return numItems; }
    bool hasStorage() const { return data != nullptr; }
    const DescriptionStruct* getDescription() const { return description.get(); }
    /// Keeps a clone of `value` (none for null).
    void setDescription(const DescriptionStruct* value);

protected:
    /// The generic multilinear interpolation through `getItemAt`.
    int interpolateMultilinear(const double* in, double* out) const;
    /// `copyTo` of the one- to four-axis tables: 6 for incompatible input
    /// kinds; the same grid item by item, any other grid resampled (its
    /// coordinates in reversed order when `reverseAxes`).
    int copyOrResample(TableObject& other, bool reverseAxes) const;
    /// Copies the valid mask of this table into `copy` of the same grid.
    void copyValidMaskTo(TableObject& copy) const;

    /// `cloneAs` into class `Table`: made, values copied, description cloned
    /// and (with `copyMask`) the valid mask copied.
    template <class Table>
    int cloneIntoOwnClass(std::unique_ptr<TableObject>& out, int type, bool copyMask) const
    {
        try {
            out = std::make_unique<Table>(
                outputKind, inputKind, type, numChannels, numDim, gridSize.get());
            const int status = copyTo(*out);
            if (status != QVL_SUCCESS)
                return status;
            out->setDescription(description.get());
        } catch (const std::bad_alloc&) {
            return kTableOutOfMemory;
        }
        if (copyMask)
            copyValidMaskTo(*out);
        return QVL_SUCCESS;
    }

    /// `createLike` into class `Table`.
    template <class Table>
    int createLikeOwnClass(
        std::unique_ptr<TableObject>& out, int outKind, int type, int channels) const
    {
        try {
            out = std::make_unique<Table>(
                outKind, inputKind, type, channels, numDim, gridSize.get());
        } catch (const std::bad_alloc&) {
            return kTableOutOfMemory;
        }
        return QVL_SUCCESS;
    }

    int classKind = 0;
    int outputKind = 0;
    int inputKind = 0;
    int ntype = 0;
    int numChannels = 0;
    int numDim = 0;
    std::unique_ptr<int[]> gridSize;
    int numItems = 0;
    std::unique_ptr<unsigned char[]> data;
    std::unique_ptr<unsigned char[]> validMask;
    std::unique_ptr<DescriptionStruct> description;
};

/// Whether input kinds `a` and `b` may be copied into each other: equal, or
/// 3 and 4.
KELVANE_EXPORT bool compatibleInputKinds(int a, int b);

} // namespace kelvane
