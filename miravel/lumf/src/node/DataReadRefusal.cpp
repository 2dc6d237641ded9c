#include "DataReadRefusal.h"

#include <lumf/node/LumfBaseNode.h>

#include "NodePlace.h"
#include "file/LastFailureText.h"
#include "hdf5/Hdf5ErrorReason.h"

namespace lumf::detail {

KeptFailures::KeptFailures()
    : m_before(lastFailuresKept())
{
}

bool KeptFailures::any() const
{
    return lastFailuresKept() != m_before;
}

bool refuseDataRead(const LumfBaseNode& node, const std::string& name, const std::string& reason)
{
    setLastFailure(reason + hdf5::describeObject(placeOf(node, name)));
    return false;
}

Handle openDatasetToRead(const LumfBaseNode& node, const std::string& name)
{
    const KeptFailures kept;
    // A dataset that is not there is no refusal: most optional ones are
    // missing, and HDF5 has no reason to tell for them.
    if (!node.hasDataset(name))
        return Handle();
    Handle dataset = openDataset(node, name);
    if (dataset || kept.any())
        return dataset;
    // Read before the next HDF5 call, which clears it.
    const std::string byHdf5 = hdf5::errorStackReason();
    refuseDataRead(node, name,
        byHdf5.empty() ? "Dataset's data is not kept whole in its file (external or virtual "
                         "storage, or fewer stored bytes than its elements take)"
                       : "Dataset cannot be opened: " + byHdf5);
    return dataset;
}

} // namespace lumf::detail
