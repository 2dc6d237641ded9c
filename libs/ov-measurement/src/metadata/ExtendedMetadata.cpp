/*
 * Collects options by storing a clone of the one passed in, so the caller keeps its own object.
 */
#include <ov/measurement/metadata/ExtendedMetadata.h>

#include <ov/options/Option.h>

namespace ov::measurement::metadata {

void ExtendedMetadata::append(const ov::options::Option& option)
{
    m_options.push_back(option.clone());
}

} // namespace ov::measurement::metadata
