#pragma once

#include <cstdint>
#include <string>

// HDF5 1.10 copies a dataset's datatype, dataspace, fill value and layout
// out of its header when it opens the dataset, trusting the sizes they
// declare. They are looked at as stored before.

namespace lumf::hdf5 {

struct StoredFile;

/// Why HDF5 cannot open the dataset whose header lies at `address` of
/// `file`, as a short text; empty when it can, and for an object that is
/// no dataset.
std::string datasetMessagesFault(const StoredFile& file, std::uint64_t address);

} // namespace lumf::hdf5
