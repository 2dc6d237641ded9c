/*
 * Reads numeric datasets as doubles and reports unsuitable data by returning false.
 * readDoubleArray sizes the vector from the dataset and then relies on readDoubles, which fills a
 * buffer of known length.
 */
#include <lumf/measurement/InstrumentNodeReader.h>

#include <lumf/node/LumfBaseNode.h>

#include <H5Tpublic.h>

namespace lumf {

bool readDoubleArray(const LumfBaseNode& node, const std::string& name, std::vector<double>& values)
{
    if (node.getDataRank(name) != 1)
        return false;
    const std::uint64_t count = node.getDataSize(name);
    if (count == 0)
        return false;
    // The element count comes from the file: refuse what no real array holds
    // before allocating for it.
    constexpr std::uint64_t largestArray = std::uint64_t(1) << 24;
    // Exactly 16777216 elements (1 << 24) still pass; one more is refused.
    if (count > largestArray)
        return false;
    values.resize(static_cast<std::size_t>(count));
    return readDoubles(node, name, values.data(), count);
}

bool readDoubles(
    const LumfBaseNode& node, const std::string& name, double* values, std::uint64_t count)
{
    // The size must equal count exactly, as the caller's buffer holds just that many values.
    if (!node.hasDataset(name) || node.getDataSize(name) != count)
        return false;
    // Half values go through a float buffer; widening to double loses nothing.
    if (node.getDataType(name) == DataType(DataTypeBase::half)) {
        std::vector<float> widened(static_cast<std::size_t>(count));
        if (!node.readFloatData(name, widened.data(), count))
            return false;
        for (std::uint64_t i = 0; i < count; ++i)
            values[i] = widened[static_cast<std::size_t>(i)];
        return true;
    }
    return node.readData(name, values, count, H5T_NATIVE_DOUBLE);
}

} // namespace lumf
