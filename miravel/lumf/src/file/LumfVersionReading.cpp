/*
 * Reads three integers as major, minor and revision, in that order; a missing or unreadable
 * dataset yields no version.
 */
#include <lumf/LumfVersion.h>

#include <lumf/node/LumfBaseNode.h>

#include <cstdint>

namespace lumf {

std::optional<LumfVersion> readVersion(const LumfBaseNode& node, const std::string& datasetName)
{
    std::int32_t values[3] = {};
    if (!node.hasData(datasetName) || !node.readIntData(datasetName, values, 3))
        return std::nullopt;
    return LumfVersion { values[0], values[1], values[2] };
}

} // namespace lumf
