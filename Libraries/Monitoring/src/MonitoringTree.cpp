#include <Libraries/Monitoring/MonitoringTree.h>

#include "InotifyWatches.h"

#include <miravel/utils/Paths.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

namespace Libraries::Monitoring {

namespace {

using MIRAVEL::utils::isSamePathIgnoringCase;

void preOrder(const MonitoringTreeNodePtr& node, std::vector<MonitoringTreeNodePtr>& out)
{
    out.push_back(node);
    for (const auto& child : node->children)
        preOrder(child, out);
}

MonitoringTreeNodePtr findChild(const MonitoringTreeNode& node, const std::filesystem::path& name)
{
    // The exact spelling first: report paths are made from node paths, so
    // this is the common case and skips the locale-aware comparison.
    for (const auto& child : node.children) {
        if (child->name == name)
            return child;
    }
    for (const auto& child : node.children) {
        if (isSamePathIgnoringCase(child->name, name))
            return child;
    }
    return nullptr;
}

/// findChild for a name given as text: a report's last element is mostly a
/// file below a leaf node, where no path needs to be made to find nothing.
MonitoringTreeNodePtr findChild(const MonitoringTreeNode& node, std::string_view name)
{
    if (node.children.empty())
        return nullptr;
    for (const auto& child : node.children) {
        if (child->name.native() == name)
            return child;
    }
    return findChild(node, std::filesystem::path(name));
}

/// Splits a path as parent_path() and filename() do (on POSIX, with no root
/// name), as views into its text, so a report makes no new paths.
std::pair<std::string_view, std::string_view> splitLast(const std::filesystem::path& path)
{
    const std::string_view text = path.native();
    const auto slash = text.rfind('/');
    if (slash == std::string_view::npos)
        return { {}, text };
    // The separators before the name belong to neither part, except a
    // root directory, which stays the folder.
    auto end = text.find_last_not_of('/', slash);
    end = end == std::string_view::npos ? 1 : end + 1;
    return { text.substr(0, end), text.substr(slash + 1) };
}

bool holdsWatched(const MonitoringTreeNode& node)
{
    if (node.watched)
        return true;
    return std::any_of(node.children.begin(), node.children.end(),
        [](const MonitoringTreeNodePtr& child) { return holdsWatched(*child); });
}

/// Asked before every wait: walks the nodes without collecting them.
bool holdsWatch(const MonitoringTreeNode& node)
{
    if (node.hasWatch)
        return true;
    return std::any_of(node.children.begin(), node.children.end(),
        [](const MonitoringTreeNodePtr& child) { return holdsWatch(*child); });
}

bool existingDirectory(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

MonitoringTree::MonitoringTree(DirectoryTest isDirectory)
    : m_root(std::make_shared<MonitoringTreeNode>())
    , m_isDirectory(isDirectory ? std::move(isDirectory) : DirectoryTest(existingDirectory))
    , m_watches(std::make_unique<InotifyWatches>())
{
}

MonitoringTree::~MonitoringTree()
{
    clear();
}

std::vector<MonitoringTreeNodePtr> MonitoringTree::nodes() const
{
    std::vector<MonitoringTreeNodePtr> out;
    preOrder(m_root, out);
    return out;
}

int MonitoringTree::overflowCount() const noexcept
{
    return m_watches->overflowCount();
}

void MonitoringTree::clear()
{
    for (const auto& node : nodes()) {
        m_watches->unwatch(*node);
        node->hasWatch = false;
        // Children own their parents: break the cycles before letting go.
        node->parent.reset();
        if (node != m_root)
            node->children.clear();
    }
    m_root->children.clear();
}

void MonitoringTree::update(
    const std::vector<std::filesystem::path>& paths, Subscriber subscriber, bool isAdd)
{
    m_structureChanged = false;
    std::vector<std::filesystem::path> kept;
    for (const auto& path : paths) {
        kept.push_back(MIRAVEL::utils::absoluteNormalizedPath(path));
        insertPath(MIRAVEL::utils::splitPath(path), subscriber);
    }
    if (!isAdd) {
        removeSubscriberElsewhere(kept, subscriber);
        prune(m_root);
    }
    if (m_structureChanged) {
        assignWatches();
        applyWatches();
    }
}

void MonitoringTree::insertPath(
    const std::vector<std::filesystem::path>& components, Subscriber subscriber)
{
    MonitoringTreeNodePtr current = m_root;
    for (const auto& component : components) {
        MonitoringTreeNodePtr child = findChild(*current, component);
        if (!child) {
            child = std::make_shared<MonitoringTreeNode>();
            child->parent = current;
            child->path = current->path / component;
            child->name = component;
            if (current == m_root)
                child->canWatch = m_isDirectory(component);
            current->children.push_back(child);
            m_structureChanged = true;
        }
        current = child;
    }
    if (current == m_root || !current->canWatch)
        return;
    if (current->subscribers.empty())
        m_structureChanged = true;
    current->subscribers.insert(subscriber);
}

void MonitoringTree::removeSubscriberElsewhere(
    const std::vector<std::filesystem::path>& kept, Subscriber subscriber)
{
    for (const auto& node : nodes()) {
        if (!node->subscribers.count(subscriber))
            continue;
        const bool isKept
            = std::any_of(kept.begin(), kept.end(), [&](const std::filesystem::path& path) {
                  return isSamePathIgnoringCase(node->path, path);
              });
        if (isKept)
            continue;
        node->subscribers.erase(subscriber);
        if (node->subscribers.empty())
            m_structureChanged = true;
    }
}

void MonitoringTree::prune(const MonitoringTreeNodePtr& node)
{
    auto& children = node->children;
    for (const auto& child : children)
        prune(child);
    const auto empty = [](const MonitoringTreeNodePtr& child) {
        return child->subscribers.empty() && child->children.empty();
    };
    for (const auto& child : children) {
        if (empty(child)) {
            m_watches->unwatch(*child);
            child->hasWatch = false;
            child->parent.reset();
            m_structureChanged = true;
        }
    }
    children.erase(std::remove_if(children.begin(), children.end(), empty), children.end());
}

void MonitoringTree::assignWatches()
{
    const std::vector<MonitoringTreeNodePtr> all = nodes();
    for (const auto& node : all)
        node->watched = false;

    int count = 0;
    const auto choose = [&count](const auto& self, const MonitoringTreeNodePtr& node) -> void {
        if (!node->subscribers.empty() && node->canWatch) {
            node->watched = true;
            ++count;
            return;
        }
        for (const auto& child : node->children)
            self(self, child);
    };
    choose(choose, m_root);

    while (count > m_maxWatches) {
        MonitoringTreeNodePtr best;
        int bestCount = 0;
        for (const auto& node : nodes()) {
            if (!node->canWatch)
                continue;
            const auto holding = std::count_if(node->children.begin(), node->children.end(),
                [](const MonitoringTreeNodePtr& child) { return holdsWatched(*child); });
            if (!best || holding > bestCount) {
                best = node;
                bestCount = static_cast<int>(holding);
            }
        }
        if (!best || bestCount < 2)
            break;
        std::vector<MonitoringTreeNodePtr> below;
        preOrder(best, below);
        for (const auto& node : below)
            node->watched = false;
        best->watched = true;
        count = 0;
        for (const auto& node : nodes())
            count += node->watched ? 1 : 0;
    }
}

void MonitoringTree::applyWatches()
{
    // Chosen nodes beyond the limit (the collapse could not merge them) are
    // never watched, as a wait over `maxWatches` handles would never see them.
    int installed = 0;
    for (const auto& node : nodes()) {
        const bool wanted = node->watched && installed < m_maxWatches;
        if (wanted && !node->hasWatch && m_isDirectory(node->path))
            m_watches->watch(*node);
        else if (!wanted && node->hasWatch) {
            m_watches->unwatch(*node);
            node->hasWatch = false;
        }
        if (node->watched)
            ++installed;
    }
}

bool MonitoringTree::wait(int milliseconds, std::vector<FileSystemMonitoringReportPtr>& reports)
{
    reports.clear();
    if (!holdsWatch(*m_root)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return false;
    }
    m_watches->read(milliseconds, reports);
    if (reports.empty())
        return false;
    reports = assignSubscribers(std::move(reports));
    return !reports.empty();
}

std::vector<FileSystemMonitoringReportPtr> MonitoringTree::assignSubscribers(
    std::vector<FileSystemMonitoringReportPtr> reports) const
{
    // Reports of one read mostly share their folder: the walk down to it is
    // done once per folder.
    struct FolderWalk {
        MonitoringTreeNodePtr node; // where the walk ended; null when it stopped early
        SubscriberSet subscribers;
    };
    // Looked up by the views of report paths, so a hit makes no string.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view> {}(text);
        }
    };
    std::unordered_map<std::string, FolderWalk, TextHash, std::equal_to<>> walks;
    const auto walk = [this](const std::filesystem::path& folder) {
        FolderWalk result { m_root, {} };
        // Report paths are watched node paths joined with names, already
        // normalised: their elements are split without asking the file system.
        for (const auto& component : folder.lexically_normal()) {
            if (component.empty())
                continue;
            result.node = findChild(*result.node, component);
            if (!result.node)
                break;
            result.subscribers.insert(
                result.node->subscribers.begin(), result.node->subscribers.end());
        }
        return result;
    };
    auto kept = reports.begin();
    for (auto& report : reports) {
        const auto [folder, name] = splitLast(report->path);
        auto found = walks.find(folder);
        if (found == walks.end()) {
            std::string folderText(folder);
            FolderWalk walked = walk(std::filesystem::path(folderText));
            found = walks.emplace(std::move(folderText), std::move(walked)).first;
        }
        SubscriberSet subscribers = found->second.subscribers;
        if (found->second.node && !name.empty()) {
            if (const auto last = findChild(*found->second.node, name))
                subscribers.insert(last->subscribers.begin(), last->subscribers.end());
        }
        if (subscribers.empty())
            continue;
        report->subscribers = std::move(subscribers);
        *kept++ = std::move(report);
    }
    reports.erase(kept, reports.end());
    return reports;
}

} // namespace Libraries::Monitoring
