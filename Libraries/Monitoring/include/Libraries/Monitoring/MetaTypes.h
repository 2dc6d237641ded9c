#pragma once

#include <Libraries/Monitoring/FileSystemMonitoringReport.h>

#include <QMetaType>

Q_DECLARE_METATYPE(Libraries::Monitoring::FileSystemMonitoringReportPtr)

namespace Libraries::Monitoring {

/// Registers "Libraries::Monitoring::FileSystemMonitoringReportPtr", which
/// subscribers receive in queued calls. Called by the monitor's constructor;
/// safe to call again and from any thread.
void registerMetaTypes();

} // namespace Libraries::Monitoring
