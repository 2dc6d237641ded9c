/*
 * Reads numeric values from a node's datasets. The scalar readers fetch one element into a local
 * and return the caller's default when the read reports failure, so a failed read looks the same
 * as a stored value equal to the default.
 */
#include <lumf/node/ScalarDatasets.h>

#include <lumf/node/LumfBaseNode.h>

#include "TypedData.h"

#include <hdf5.h>

namespace lumf {

bool readBoolDataset(const LumfBaseNode& node, const std::string& name, bool defaultValue)
{
    std::uint8_t flag = 0;
    if (!node.readData(name, &flag, 1, H5T_NATIVE_UINT8))
        return defaultValue;
    return flag != 0;
}

std::int32_t readIntDataset(
    const LumfBaseNode& node, const std::string& name, std::int32_t defaultValue)
{
    std::int32_t value = 0;
    return node.readIntData(name, &value, 1) ? value : defaultValue;
}

float readFloatDataset(const LumfBaseNode& node, const std::string& name, float defaultValue)
{
    float value = 0.0f;
    return node.readFloatData(name, &value, 1) ? value : defaultValue;
}

float readUniformValue(const LumfBaseNode& node, float defaultValue)
{
    float value = 0.0f;
    return node.readData("Data", &value, 1, H5T_NATIVE_FLOAT) ? value : defaultValue;
}

// Data marked as half is converted to integers; the result reports failure, as there is no default
// here.
bool readUIntDataAllowHalf(
    const LumfBaseNode& node, const std::string& name, std::uint32_t* values, std::uint64_t count)
{
    return detail::readTyped<detail::UIntData>(node, name, values, count);
}

} // namespace lumf
