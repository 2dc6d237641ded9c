#include "InotifyWatches.h"

#include <Libraries/Monitoring/MonitoringTree.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <system_error>
#include <thread>

namespace Libraries::Monitoring {

namespace {

using namespace std::chrono_literals;

/// Long enough for a burst to fill a read, short beside the 200 ms hold.
constexpr auto gatherTime = 5ms;

constexpr std::uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
    | IN_CLOSE_WRITE | IN_ATTRIB | IN_ONLYDIR | IN_DONT_FOLLOW;
/// Events that give anything but Modified of the item they name.
constexpr std::uint32_t notModifiedOnly
    = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_Q_OVERFLOW | IN_IGNORED;

bool isWithin(const std::filesystem::path& relative, const std::filesystem::path& folder)
{
    auto r = relative.begin();
    for (const auto& element : folder) {
        if (r == relative.end() || *r != element)
            return false;
        ++r;
    }
    return true;
}

void add(std::vector<FileSystemMonitoringReportPtr>& reports,
    const boost::posix_time::ptime& readAt, std::filesystem::path path, int kind)
{
    reports.push_back(std::make_shared<FileSystemMonitoringReport>(std::move(path), kind, readAt));
}

/// `folder / relative / name` as `operator/` would join them, without the
/// intermediate paths and their component lists.
std::filesystem::path joined(const std::filesystem::path& folder,
    const std::filesystem::path& relative, std::string_view name)
{
    std::string text;
    text.reserve(folder.native().size() + relative.native().size() + name.size() + 2);
    text = folder.native();
    for (const std::string_view part : { std::string_view(relative.native()), name }) {
        if (part.empty())
            continue;
        if (!text.empty() && text.back() != '/')
            text += '/';
        text += part;
    }
    return std::filesystem::path(std::move(text));
}

} // namespace

InotifyWatches::InotifyWatches()
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_buffer(std::make_unique<char[]>(bufferSize))
{
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "inotify_init1");
}

InotifyWatches::~InotifyWatches()
{
    ::close(m_fd);
}

bool InotifyWatches::watch(MonitoringTreeNode& node)
{
    node.hasWatch = addFolder(node, {}, nullptr);
    return node.hasWatch;
}

void InotifyWatches::unwatch(const MonitoringTreeNode& node)
{
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (it->second.node == &node) {
            inotify_rm_watch(m_fd, it->first);
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
}

bool InotifyWatches::addFolder(const MonitoringTreeNode& node,
    const std::filesystem::path& relative,
    std::vector<FileSystemMonitoringReportPtr>* contentsAdded)
{
    const std::filesystem::path folder = relative.empty() ? node.path : node.path / relative;
    const int wd = inotify_add_watch(m_fd, folder.c_str(), watchMask);
    if (wd < 0)
        return false;
    m_watches[wd] = Watch { &node, relative };
    // The watch exists only from now on: what a new folder received before
    // is found by listing it, so a burst into fresh folders is not lost.
    std::error_code error;
    for (std::filesystem::directory_iterator it(
             folder, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (contentsAdded)
            add(*contentsAdded, m_readAt, it->path(), FileSystemMonitoringReport::Added);
        std::error_code typeError;
        if (it->is_directory(typeError) && !it->is_symlink(typeError))
            addFolder(node, relative / it->path().filename(), contentsAdded);
    }
    return true;
}

void InotifyWatches::removeFolder(
    const MonitoringTreeNode& node, const std::filesystem::path& relative)
{
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (it->second.node == &node && isWithin(it->second.relative, relative)) {
            inotify_rm_watch(m_fd, it->first);
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
}

void InotifyWatches::read(int milliseconds, std::vector<FileSystemMonitoringReportPtr>& reports)
{
    pollfd descriptor { m_fd, POLLIN, 0 };
    const int ready = ::poll(&descriptor, 1, milliseconds);
    if (ready < 0 && errno != EINTR)
        throw std::system_error(errno, std::generic_category(), "poll on inotify");
    if (ready <= 0)
        return;
    // The events of a burst come microseconds apart: waking for each few of
    // them costs far more than reading them. A moment's wait lets them
    // gather, so that one read takes hundreds; reports are held 200 ms
    // anyway, and the kernel's queue holds far more than a moment brings.
    if (milliseconds > 0)
        std::this_thread::sleep_for(gatherTime);
    // One time for everything read at once: what one read returns was read
    // at one moment.
    m_readAt = boost::posix_time::microsec_clock::local_time();
    std::vector<MoveOut> movedOut;
    for (;;) {
        const ssize_t length = ::read(m_fd, m_buffer.get(), bufferSize);
        if (length <= 0)
            break;
        // The item the previous event gave Added or Modified for (a view
        // into this read's buffer, so only within it).
        int lastWatch = -1;
        std::string_view lastName;
        for (ssize_t offset = 0; offset < length;) {
            inotify_event raw;
            std::memcpy(&raw, m_buffer.get() + offset, sizeof raw);
            const char* text = m_buffer.get() + offset + sizeof raw;
            const Event event { raw.wd, raw.mask, raw.cookie,
                std::string_view(text, raw.len ? ::strnlen(text, raw.len) : 0) };
            offset += static_cast<ssize_t>(sizeof raw + raw.len);
            // A writer's create, writes and close come one after another:
            // each Modified would only merge into the report of the event
            // before it (same path, so same subscribers), so none is made.
            const bool modifiedOnly = (event.mask & notModifiedOnly) == 0;
            const bool sameItem
                = event.wd == lastWatch && event.name == lastName && !event.name.empty();
            if (!(modifiedOnly && sameItem))
                translate(event, reports, movedOut);
            const bool addedOrModified = modifiedOnly || (event.mask & IN_CREATE);
            lastWatch = addedOrModified ? event.wd : -1;
            lastName = addedOrModified ? event.name : std::string_view();
        }
    }
    // A move out of every watched folder has no partner: the item is gone.
    for (const MoveOut& out : movedOut) {
        add(reports, m_readAt, out.path, FileSystemMonitoringReport::Removed);
        if (out.direct)
            add(reports, m_readAt, out.node->path, FileSystemMonitoringReport::Modified);
    }
}

void InotifyWatches::reportOverflow(std::vector<FileSystemMonitoringReportPtr>& reports) const
{
    std::set<const MonitoringTreeNode*> nodes;
    for (const auto& [wd, watch] : m_watches) {
        if (nodes.insert(watch.node).second)
            add(reports, m_readAt, watch.node->path, FileSystemMonitoringReport::Modified);
    }
}

void InotifyWatches::translate(const Event& event,
    std::vector<FileSystemMonitoringReportPtr>& reports, std::vector<MoveOut>& movedOut)
{
    if (event.mask & IN_Q_OVERFLOW) {
        ++m_overflowCount;
        reportOverflow(reports);
        return;
    }
    const auto found = m_watches.find(event.wd);
    if (found == m_watches.end())
        return;
    if (event.mask & IN_IGNORED) {
        m_watches.erase(found);
        return;
    }
    if (event.name.empty())
        return; // the watched folder itself; its parent's watch names it
    const Watch& watch = found->second;
    const bool direct = watch.relative.empty();
    const bool isFolder = (event.mask & IN_ISDIR) != 0;
    // The full path is joined once as text; the path below the node is
    // only needed for folders, whose watches are keyed by it.
    std::filesystem::path path = joined(watch.node->path, watch.relative, event.name);
    const std::filesystem::path relative
        = isFolder ? watch.relative / event.name : std::filesystem::path();
    const auto folderModified = [&](const MonitoringTreeNode* node) {
        add(reports, m_readAt, node->path, FileSystemMonitoringReport::Modified);
    };
    if (event.mask & IN_CREATE) {
        add(reports, m_readAt, std::move(path), FileSystemMonitoringReport::Added);
        if (direct)
            folderModified(watch.node);
        if (isFolder)
            addFolder(*watch.node, relative, &reports);
    } else if (event.mask & IN_DELETE) {
        add(reports, m_readAt, std::move(path), FileSystemMonitoringReport::Removed);
        if (direct)
            folderModified(watch.node);
    } else if (event.mask & IN_MOVED_FROM) {
        movedOut.push_back(MoveOut { event.cookie, path, watch.node, direct });
        if (isFolder)
            removeFolder(*watch.node, relative);
    } else if (event.mask & IN_MOVED_TO) {
        const auto partner = std::find_if(movedOut.begin(), movedOut.end(),
            [&](const MoveOut& out) { return out.cookie == event.cookie; });
        if (partner != movedOut.end()) {
            auto renamed = std::make_shared<FileSystemMonitoringReport>(
                partner->path, FileSystemMonitoringReport::Renamed, m_readAt);
            renamed->newPath = path;
            reports.push_back(renamed);
            if (direct)
                folderModified(watch.node);
            else if (partner->direct)
                folderModified(partner->node);
            movedOut.erase(partner);
            if (isFolder)
                addFolder(*watch.node, relative, nullptr);
        } else {
            add(reports, m_readAt, std::move(path), FileSystemMonitoringReport::Added);
            if (direct)
                folderModified(watch.node);
            if (isFolder)
                addFolder(*watch.node, relative, &reports);
        }
    } else {
        add(reports, m_readAt, std::move(path), FileSystemMonitoringReport::Modified);
    }
}

} // namespace Libraries::Monitoring
