#pragma once

#include <kelvane/Core/Common/Tables/TableCodes.h>
#include <kelvane/Export.h>

#include <memory>

namespace kelvane {

class TableObject;

/// The flat description of a table in the table interface: colour-space
/// codes of the axes and the values, element type, channel and axis counts,
/// grid sizes and the element storage. Table objects are made from it and
/// written back into it.
///
/// Ownership: the record owns its grid sizes, and its storage when
/// `ownsData` is set. Objects handed out belong to the caller.
/// Thread safety: none; one thread at a time.
/// Checks: "(index >= 0) && (index < totalTableItems)" (`getItem`, then 23).
class KELVANE_EXPORT TableStruct {
public:
    TableStruct();
    TableStruct(const TableStruct&) = delete;
    TableStruct& operator=(const TableStruct&) = delete;
    virtual ~TableStruct();

    /// Defines the record and allocates zeroed storage. 20 for codes out of
    /// range (input space 1-15, output space 0-10 or 12, type 0-5, channel
    /// and axis counts up to 10000), a grid size below 1 or more than 10^8
    /// values, checked before anything changes; 2 when out of memory.
    int define(int inputColorSpace, int outputColorSpace, int dataType, int numOutputChannels,
        int numInputChannels, const int* inputChannelSize);
    /// Decodes item `index` into `numOutputChannels` doubles: 0 or 23.
    int getItem(double* values, int index) const;
    /// Fills the described table with its identity through a table object.
    int fillIdentity();

    /// The object of the class the input space names, holding a copy of the
    /// values: 0, 20 (no input space, or no channels) or 2.
    int createTableObject(std::unique_ptr<TableObject>& out) const;
    /// An empty Double object of that class on the grid `gridSize`: 0, 20 or 2.
    int createDoubleTableObject(std::unique_ptr<TableObject>& out, const int* gridSize) const;
    /// Redefines the record from `table` and copies its values: 0, or the
    /// status of `define` (the record then keeps its previous contents).
    int assignFromTableObject(const TableObject& table);

    int inputColorSpace = 0;
    int outputColorSpace = 0;
    int dataType = 0;
    int numOutputChannels = 0;
    int numInputChannels = 0;
    std::unique_ptr<int[]> inputChannelSize;
    int totalTableItems = 0;
    /// Element storage, `totalTableItems` x `numOutputChannels` elements:
    /// the record's own after `define`, or a caller's buffer (`ownsData`
    /// false) that must outlive its use.
    unsigned char* tableData = nullptr;
    bool ownsData = false;

private:
    std::unique_ptr<unsigned char[]> ownedData;
    int makeObject(std::unique_ptr<TableObject>& out, int ntype, const int* gridSize) const;
};

/// The object's `outputKind` of a description's output colour space.
KELVANE_EXPORT int outputKindOf(int outputColorSpace);
/// The object's `inputKind` of a description's input colour space.
KELVANE_EXPORT int inputKindOf(int inputColorSpace);
/// The description's input colour space of an object's class and axis count.
KELVANE_EXPORT int inputColorSpaceOf(int classKind, int numDim);
/// The description's output colour space of an object's output kind.
KELVANE_EXPORT int outputColorSpaceOf(int outputKind, int numChannels);

} // namespace kelvane
