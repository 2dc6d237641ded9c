/*
 * Builds change reports stamped with the time they were read, and registers their shared pointer
 * with Qt so that queued calls can carry it. It also holds the out-of-line destructor of the
 * descriptor base.
 */
#include <Libraries/Monitoring/Descriptor/MonitorableDescriptor.h>
#include <Libraries/Monitoring/FileSystemMonitoringReport.h>
#include <Libraries/Monitoring/MetaTypes.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace Libraries::Monitoring {

FileSystemMonitoringReport::FileSystemMonitoringReport(
    std::filesystem::path changed, int kindOfChange)
    : FileSystemMonitoringReport(
        std::move(changed), kindOfChange, boost::posix_time::microsec_clock::local_time())
{
}

// Subscribers and `newPath` start empty; whoever makes the report fills them in afterwards.
FileSystemMonitoringReport::FileSystemMonitoringReport(
    std::filesystem::path changed, int kindOfChange, boost::posix_time::ptime readAt)
    : path(std::move(changed))
    , kind(kindOfChange)
    , created(readAt)
{
}

void registerMetaTypes()
{
    // The static's initialiser runs once, and threads arriving meanwhile wait for it, so repeated
    // calls cost nothing more.
    static const bool registered = [] {
        qRegisterMetaType<FileSystemMonitoringReportPtr>(
            "Libraries::Monitoring::FileSystemMonitoringReportPtr");
        return true;
    }();
    (void)registered;
}

namespace Descriptor {
MonitorableDescriptor::~MonitorableDescriptor() = default;
}

} // namespace Libraries::Monitoring
