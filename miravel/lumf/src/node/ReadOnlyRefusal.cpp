#include "ReadOnlyRefusal.h"
#include "resource/LumfLog.h"

#include <lumf/node/LumfBaseNode.h>

namespace lumf::detail {

bool refusedAsReadOnly(const LumfBaseNode& node)
{
    if (!node.isFileReadOnly())
        return false;
    LUMF_LOG(warning) << L"File is read-only. No data written or removed.";
    return true;
}

} // namespace lumf::detail
