#include <lumf/metadata/DatasetValue.h>

#include <lumf/MaterialFileError.h>

#include <lumf/metadata/MetaDataHelpers.h>
#include <lumf/node/LumfBaseNode.h>

#include "CheckedProduct.h"
#include "StoredSizeGuard.h"

#include <hdf5.h>

#include <array>
#include <limits>
#include <stdexcept>

namespace lumf {

namespace {

// Dataset kinds of LumfBaseNode::getDataKind.
constexpr int stringKind = 1;
constexpr int integerKind = 2;
constexpr int floatKind = 3;
constexpr int tableKind = 4;
constexpr int booleanKind = 5;

/// The product of the extents (a scalar's {1} gives 1), held at the largest
/// count when it overflows: no limit lets that many through, and no reader
/// allocates for more than the stored bytes back.
std::uint64_t saturatedElementCount(const std::vector<std::uint64_t>& shape)
{
    return detail::checkedProduct(shape).value_or(std::numeric_limits<std::uint64_t>::max());
}

/// "Table (cols: a,b)", the column names in key order; "Table (cols: )" when
/// the table cannot be read. Names are stored bytes, shown as Latin-1.
std::wstring tableText(const LumfBaseNode& node, const std::string& name)
{
    std::string text = "Table (cols: ";
    DataTable table;
    if (node.readDataset(name, table, {})) {
        bool first = true;
        for (const auto& column : table) {
            if (!first)
                text += ',';
            text += column.first;
            first = false;
        }
    }
    text += ')';
    std::wstring wide;
    wide.reserve(text.size());
    for (const char byte : text)
        wide.push_back(wchar_t(static_cast<unsigned char>(byte)));
    return wide;
}

template <typename T>
bool readSingle(const LumfBaseNode& node, const std::string& name, hid_t memoryType, T& value)
{
    return node.readData(name, &value, 1, memoryType);
}

void readScalarValue(
    LumfPropertyValue& value, const LumfBaseNode& node, const std::string& name, int kind)
{
    switch (kind) {
    case stringKind: {
        std::wstring text;
        node.tryReadWStringData(name, text);
        value = std::move(text);
        break;
    }
    case integerKind: {
        std::int32_t number = 0;
        if (readSingle(node, name, H5T_NATIVE_INT32, number))
            value = number;
        break;
    }
    case floatKind: {
        float number = 0.0f;
        if (readSingle(node, name, H5T_NATIVE_FLOAT, number))
            value = number;
        break;
    }
    case tableKind:
        value = tableText(node, name);
        break;
    case booleanKind: {
        std::uint8_t flag = 0;
        if (readSingle(node, name, H5T_NATIVE_UINT8, flag))
            value = flag != 0;
        break;
    }
    default:
        break;
    }
}

/// Reads the floats of a dataset of two or more extents into an array made
/// by `make` (through its `data()`); unchanged when the read fails or the
/// stored bytes cannot back the extents. The zero extent of an empty array
/// does not excuse the others: an array of 2^40 empty rows is refused too.
template <typename Array, typename Make>
void readFloatArray(LumfPropertyValue& value, const LumfBaseNode& node, const std::string& name,
    const std::vector<std::uint64_t>& shape, std::uint64_t count, Make make)
{
    std::vector<std::uint64_t> nonZero;
    for (const std::uint64_t extent : shape)
        if (extent != 0)
            nonZero.push_back(extent);
    if (!detail::storedDataCanFill(node, name, saturatedElementCount(nonZero), sizeof(float)))
        return;
    Array array = make();
    if (count == 0 || node.readFloatData(name, array.data(), count))
        value = std::move(array);
}

void readFloatValue(LumfPropertyValue& value, const LumfBaseNode& node, const std::string& name,
    const std::vector<std::uint64_t>& shape, std::uint64_t count)
{
    if (shape.size() == 1 && shape[0] == 3) {
        ov::MatrixT<float, 3, 1> vector;
        if (node.readFloatData(name, vector.data(), 3))
            value = vector;
    } else if (shape.size() == 1) {
        std::vector<float> values;
        readArrayAttribute(node, name, values);
        value = std::move(values);
    } else if (shape.size() == 2 && shape[0] == 3 && shape[1] == 3) {
        std::array<float, 9> rows {};
        if (node.readFloatData(name, rows.data(), rows.size()))
            value = ov::MatrixT<float, 3, 3>::fromRows(rows);
    } else if (shape.size() == 2) {
        readFloatArray<FloatArray2D>(value, node, name, shape, count,
            [&] { return FloatArray2D(boost::extents[shape[0]][shape[1]]); });
    } else if (shape.size() == 3) {
        readFloatArray<FloatArray3D>(value, node, name, shape, count,
            [&] { return FloatArray3D(boost::extents[shape[0]][shape[1]][shape[2]]); });
    } else if (shape.size() >= 4) {
        readFloatArray<ShapedFloatArray>(value, node, name, shape, count, [&] {
            return ShapedFloatArray(std::vector<std::size_t>(shape.begin(), shape.end()), nullptr);
        });
    }
}

void readArrayValue(LumfPropertyValue& value, const LumfBaseNode& node, const std::string& name,
    int kind, const std::vector<std::uint64_t>& shape, std::uint64_t count)
{
    switch (kind) {
    case stringKind: {
        std::vector<std::wstring> texts;
        node.readWStringListData(name, texts);
        value = std::move(texts);
        break;
    }
    case integerKind: {
        std::vector<std::int32_t> numbers;
        readIntArrayData(node, name, numbers);
        value = std::move(numbers);
        break;
    }
    case floatKind:
        readFloatValue(value, node, name, shape, count);
        break;
    case tableKind:
        value = tableText(node, name);
        break;
    default:
        // Boolean arrays among them: the metadata has no alternative for them.
        break;
    }
}

} // namespace

bool readDatasetValue(DocProperty& property, const LumfBaseNode* node, const std::string& name,
    std::optional<std::uint64_t> limit, bool changed)
{
    if (!node)
        return false;
    try {
        const std::int32_t flags = node->getDataFlags(name);
        property.anyFlag = (flags & 3) != 0;
        property.flag2Clear = (flags & 2) == 0;
        property.changed = changed;

        std::vector<std::uint64_t> shape;
        node->getDataShape(name, shape);
        const std::uint64_t count = saturatedElementCount(shape);
        // Half storage counts as integer data here.
        const int kind = node->getDataKind(name, false);
        if (count == 1)
            readScalarValue(property.value, *node, name, kind);
        else if (!limit || count < *limit)
            readArrayValue(property.value, *node, name, kind, shape, count);
    } catch (const std::runtime_error& error) {
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Error converting property " + node->getName() + "." + name + ": " + error.what());
    } catch (...) {
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Unknown error while converting property " + node->getName() + "." + name + ".");
    }
    return true;
}

} // namespace lumf
