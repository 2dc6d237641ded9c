#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace Libraries::Monitoring {

/// A subscriber is the address of the object that asked; never dereferenced.
using Subscriber = const void*;
using SubscriberSet = std::set<Subscriber>;

/// One change of a file or folder, shared by every receiver. Made on the
/// monitoring thread; receivers only read it.
struct FileSystemMonitoringReport {
    enum Kind : int { Added = 0, Modified = 1, Renamed = 2, Removed = 3 };

    /// `created` is set to the current local time.
    FileSystemMonitoringReport(std::filesystem::path changed, int kindOfChange);
    /// For tests and replays: `created` as given.
    FileSystemMonitoringReport(
        std::filesystem::path changed, int kindOfChange, boost::posix_time::ptime readAt);

    std::filesystem::path path;
    /// The new full path of a renamed item; empty otherwise.
    std::filesystem::path newPath;
    SubscriberSet subscribers;
    int kind = Modified;
    boost::posix_time::ptime created;
};
using FileSystemMonitoringReportPtr = std::shared_ptr<FileSystemMonitoringReport>;

using PathPtr = std::shared_ptr<std::filesystem::path>;
using PathListPtr = std::shared_ptr<std::vector<PathPtr>>;

/// What a subscriber asks for: `Replace` makes `paths` all its folders,
/// `Add` adds them.
struct FileSystemMonitoringRequest {
    enum Mode : int { Replace = 0, Add = 1 };

    PathListPtr paths;
    Subscriber subscriber = nullptr;
    int mode = Replace;
};
using FileSystemMonitoringRequestPtr = std::shared_ptr<FileSystemMonitoringRequest>;

} // namespace Libraries::Monitoring
