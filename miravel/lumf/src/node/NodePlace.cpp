/*
 * Describes where a node lives, as file name and object path, for HDF5 calls to report. Unknown
 * parts fall back to "?" for the file and "/" for the path, so neither is left empty.
 */
#include "NodePlace.h"

#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

namespace lumf::detail {

hdf5::ObjectPlace rootPlaceOf(const LumfFile& file)
{
    const std::string name = file.getPath().string();
    return { "/", name.empty() ? "?" : name };
}

hdf5::ObjectPlace placeOf(const LumfBaseNode& node)
{
    const LumfFile* file = node.getFile();
    hdf5::ObjectPlace place = file ? rootPlaceOf(*file) : hdf5::ObjectPlace { "/", "?" };
    // The root's own path is empty.
    if (std::string path = node.getPath(); !path.empty())
        place.path = std::move(path);
    return place;
}

hdf5::ObjectPlace placeOf(const LumfBaseNode& node, const std::string& name)
{
    return placeOf(node).below(name);
}

} // namespace lumf::detail
