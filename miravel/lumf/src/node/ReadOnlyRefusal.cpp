#include "ReadOnlyRefusal.h"

#include <lumf/LumfLogger.h>
#include <lumf/node/LumfBaseNode.h>

namespace lumf::detail {

bool refusedAsReadOnly(const LumfBaseNode& node)
{
    if (!node.isFileReadOnly())
        return false;
    MIRAVEL_LOG(getLogger(), base::logging::Severity::warning)
        << L"File is read-only. No data written or removed.";
    return true;
}

} // namespace lumf::detail
