#include "DatasetHeaderCheck.h"

namespace lumf::hdf5 {

std::string datasetMessagesFault(const StoredFile&, std::uint64_t)
{
    return {};
}

} // namespace lumf::hdf5
