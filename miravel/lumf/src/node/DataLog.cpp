#include "DataLog.h"

#include <lumf/LumfLogger.h>

namespace lumf::detail {

void logReadOnlyRefusal()
{
    MIRAVEL_LOG(getLogger(), base::logging::Severity::warning)
        << L"File is read-only. No data written or removed.";
}

} // namespace lumf::detail
