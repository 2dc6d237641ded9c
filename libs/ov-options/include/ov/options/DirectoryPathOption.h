#pragma once

#include <ov/options/Export.h>
#include <ov/options/PathOption.h>

namespace ov::options {

/// A path option for directories: an existing path must be a directory, a
/// missing one is accepted. Abstract: a concrete option supplies name, group
/// and clone.
class OV_OPTIONS_EXPORT DirectoryPathOption : public PathOption {
protected:
    bool isValidPath(const std::filesystem::path& path) const override;
};

} // namespace ov::options
