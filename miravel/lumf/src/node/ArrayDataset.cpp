#include <lumf/node/ArrayDataset.h>

#include <lumf/metadata/MetaDataHelpers.h>

namespace lumf {

// The metadata readers knew this reader first, under its older name.
bool readArrayDataset(const LumfBaseNode& node, const std::string& name, std::vector<float>& values)
{
    return readArrayAttribute(node, name, values);
}

} // namespace lumf
