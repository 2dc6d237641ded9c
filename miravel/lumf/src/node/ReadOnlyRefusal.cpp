#include "ReadOnlyRefusal.h"
#include "resource/LumfLog.h"

#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

namespace lumf::detail {

bool refusedAsReadOnly(const LumfBaseNode& node)
{
    if (!node.isFileReadOnly()) {
        // Every writer asks first, so this is where a write is counted.
        if (LumfFile* file = node.getFile())
            file->countChange();
        return false;
    }
    LUMF_LOG(warning) << L"File is read-only. No data written or removed.";
    return true;
}

} // namespace lumf::detail
