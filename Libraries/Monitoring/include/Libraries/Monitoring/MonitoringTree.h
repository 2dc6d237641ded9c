#pragma once

#include <Libraries/Monitoring/FileSystemMonitoringReport.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace Libraries::Monitoring {

struct MonitoringTreeNode;
using MonitoringTreeNodePtr = std::shared_ptr<MonitoringTreeNode>;

/// One path component of a monitored folder. A watched node stands for
/// inotify watches on its folder and on every folder below it.
struct MonitoringTreeNode {
    /// Strong, so the tree is taken apart explicitly (MonitoringTree::clear).
    MonitoringTreeNodePtr parent;
    std::filesystem::path path;
    std::filesystem::path name;
    std::vector<MonitoringTreeNodePtr> children;
    SubscriberSet subscribers;
    /// False for a top-level node that does not name an existing folder.
    bool canWatch = true;
    /// Chosen by assignWatches to cover its subtree.
    bool watched = false;
    /// Its inotify watches are in place.
    bool hasWatch = false;
};

class InotifyWatches;

/// The monitored folders of all subscribers as a tree of path components,
/// matched ignoring letter case, and the inotify watches of the nodes chosen
/// to cover them (at most `maxWatches`; more collapse into common
/// ancestors). Used by one thread only.
class MonitoringTree {
public:
    using DirectoryTest = std::function<bool(const std::filesystem::path&)>;
    static constexpr int defaultMaxWatches = 64;

    /// `isDirectory` decides which top-level components can be watched and
    /// which folders get watches; the default asks the file system.
    explicit MonitoringTree(DirectoryTest isDirectory = {});
    ~MonitoringTree();
    MonitoringTree(const MonitoringTree&) = delete;
    MonitoringTree& operator=(const MonitoringTree&) = delete;

    /// Inserts `paths` for `subscriber`; without `isAdd` they become all its
    /// folders (others lose it, empty nodes are pruned). Watches are
    /// reassigned when the structure changed.
    void update(const std::vector<std::filesystem::path>& paths, Subscriber subscriber, bool isAdd);
    /// Waits at most `milliseconds` (0 polls) for changes below the watched
    /// nodes; without any, sleeps 100 ms. Replaces `reports` by the changes
    /// seen, which carry their subscribers; reports concerning nobody are
    /// dropped. False when none is left (as on time-out). The caller keeps
    /// one vector for every wait: a burst then needs no new one per read.
    bool wait(int milliseconds, std::vector<FileSystemMonitoringReportPtr>& reports);
    /// Each report gets the subscribers of every node along its path;
    /// reports with none are dropped. Done in place: what is passed in by
    /// moving keeps its storage.
    std::vector<FileSystemMonitoringReportPtr> assignSubscribers(
        std::vector<FileSystemMonitoringReportPtr> reports) const;
    /// Removes every watch and every node below the root.
    void clear();

    const MonitoringTreeNodePtr& root() const noexcept { return m_root; }
    int maxWatches() const noexcept { return m_maxWatches; }
    /// The nodes in pre-order, root first.
    std::vector<MonitoringTreeNodePtr> nodes() const;
    /// Events the kernel dropped since construction (queue overflows).
    int overflowCount() const noexcept;

private:
    void insertPath(const std::vector<std::filesystem::path>& components, Subscriber subscriber);
    void removeSubscriberElsewhere(
        const std::vector<std::filesystem::path>& kept, Subscriber subscriber);
    void prune(const MonitoringTreeNodePtr& node);
    void assignWatches();
    void applyWatches();

    MonitoringTreeNodePtr m_root;
    int m_maxWatches = defaultMaxWatches;
    DirectoryTest m_isDirectory;
    std::unique_ptr<InotifyWatches> m_watches;
    bool m_structureChanged = false;
};

} // namespace Libraries::Monitoring
