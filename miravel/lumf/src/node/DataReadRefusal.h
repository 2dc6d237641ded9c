#pragma once

#include "DatasetAccess.h"

#include <cstdint>
#include <string>

// Every read of a node's data that fails says why, for getLastFailure: what
// the reader refused, or what HDF5 refused.

namespace lumf::detail {

/// False, after keeping `reason` followed by the dataset `name` of `node`
/// and its file for getLastFailure.
bool refuseDataRead(const LumfBaseNode& node, const std::string& name, const std::string& reason);

/// Tells whether a reason was kept for getLastFailure since it was made:
/// where a call kept its own, a caller keeps it rather than a vaguer one.
class KeptFailures {
public:
    KeptFailures();
    bool any() const;

private:
    std::uint64_t m_before;
};

/// The dataset `name` of `node` opened to be read, as openDataset opens it.
/// Where a dataset of that name is there but refused, the reason is kept
/// for getLastFailure: the refusal's own where it kept one, else HDF5's for
/// its failed opening ("Dataset cannot be opened: fill size exceeds buffer
/// size"), else that its data is not kept whole in its file. An absent
/// dataset keeps none: most readers only look whether there is one.
Handle openDatasetToRead(const LumfBaseNode& node, const std::string& name);

} // namespace lumf::detail
