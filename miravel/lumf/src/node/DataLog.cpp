/*
 * Logs the warning for changes refused on read-only files; refusedAsReadOnly combines test and
 * warning, and true tells the caller to stop.
 */
#include "DataLog.h"

#include <lumf/LumfLogger.h>
#include <lumf/node/LumfBaseNode.h>

namespace lumf::detail {

void logReadOnlyRefusal()
{
    MIRAVEL_LOG(getLogger(), base::logging::Severity::warning)
        << L"File is read-only. No data written or removed.";
}

bool refusedAsReadOnly(const LumfBaseNode& node)
{
    if (!node.isFileReadOnly())
        return false;
    logReadOnlyRefusal();
    return true;
}

} // namespace lumf::detail
