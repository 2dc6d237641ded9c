/*
 * Tests the tree's decisions without real folders: which nodes a series of updates creates,
 * subscribes, watches and prunes, and which subscribers a report receives. The fixture replaces
 * the folder test with a flag and reads the results from the nodes. Two integers serve as
 * subscribers, as only their addresses count.
 */
#include <Libraries/Monitoring/MonitoringTree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Libraries::Monitoring {
namespace {

using Paths = std::vector<std::filesystem::path>;

/// A tree that never asks the file system: every top-level component is a
/// folder, unless `rootIsFolder` says otherwise. inotify refuses the made-up
/// folders, so only the choice of watches is seen.
struct TreeFixture : ::testing::Test {
    MonitoringTree tree { [this](const std::filesystem::path&) { return rootIsFolder; } };
    // Read when the tree asks, not when it is built. A top-level node asks once, at its creation,
    // so a test must change the flag before its first update.
    bool rootIsFolder = true;
    int subscriberA = 0;
    int subscriberB = 0;

    std::vector<std::filesystem::path> watchedPaths() const
    {
        std::vector<std::filesystem::path> out;
        for (const auto& node : tree.nodes()) {
            // Tells which nodes were chosen, not which have an inotify watch. The paths come in
            // pre-order, parents before children.
            if (node->watched)
                out.push_back(node->path);
        }
        return out;
    }
    MonitoringTreeNodePtr node(const std::filesystem::path& path) const
    {
        for (const auto& candidate : tree.nodes()) {
            // Compares the exact spelling, unlike the tree's own lookup, so finding "/t/a" also
            // shows that the first spelling was kept.
            if (candidate->path == path)
                return candidate;
        }
        return nullptr;
    }
};

TEST_F(TreeFixture, componentsDifferingInCaseShareOneNode)
{
    tree.update({ "/t/a" }, &subscriberA, false);
    tree.update({ "/t/A" }, &subscriberA, true);
    tree.update({ "/t/A" }, &subscriberB, true);

    EXPECT_EQ(tree.nodes().size(), 4u); // root, "/", "t", "a"
    const auto a = node("/t/a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->subscribers, (SubscriberSet { &subscriberA, &subscriberB }));
    EXPECT_EQ(watchedPaths(), Paths { "/t/a" });
}

TEST_F(TreeFixture, replaceKeepsAFolderNamedInAnotherCase)
{
    tree.update({ "/t/a" }, &subscriberA, false);
    // The update adds the subscriber to the existing node and then removes it from nodes outside
    // the new list. That second step must ignore case too, or it would take the subscriber off
    // "/t/a" and prune the node.
    tree.update({ "/t/A" }, &subscriberA, false);

    ASSERT_TRUE(node("/t/a"));
    EXPECT_EQ(node("/t/a")->subscribers, SubscriberSet { &subscriberA });
}

struct NestedCase {
    const char* name;
    Paths first;
    Paths second; // added with Add when not empty
};

class NestedFolders : public TreeFixture, public ::testing::WithParamInterface<NestedCase> { };

TEST_P(NestedFolders, leaveOneWatchOnTheOuterFolder)
{
    tree.update(GetParam().first, &subscriberA, false);
    if (!GetParam().second.empty())
        tree.update(GetParam().second, &subscriberA, true);

    // The choice stops at the first subscribed node on the way down, so "sub" keeps its subscriber
    // but needs no watch of its own.
    EXPECT_EQ(watchedPaths(), Paths { "/t/data" });
    EXPECT_EQ(node("/t/data/sub")->subscribers, SubscriberSet { &subscriberA });
}

INSTANTIATE_TEST_SUITE_P(MonitoringTree, NestedFolders,
    ::testing::Values(NestedCase { "oneRequest", { "/t/data/sub", "/t/data" }, {} },
        NestedCase { "outerThenAdd", { "/t/data" }, { "/t/data/sub" } },
        NestedCase { "innerThenAdd", { "/t/data/sub" }, { "/t/data" } }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(TreeFixture, siblingsBeyondTheLimitCollapseIntoTheirParent)
{
    const auto siblings = [](int count) {
        Paths paths;
        for (int i = 0; i < count; ++i)
            paths.push_back("/t/p/f" + std::to_string(i));
        return paths;
    };
    tree.update(siblings(tree.maxWatches()), &subscriberA, false);
    EXPECT_EQ(watchedPaths().size(), static_cast<std::size_t>(tree.maxWatches()));

    // One folder too many: "/" and "/t" each have one child holding watched nodes, "/t/p" has
    // maxWatches() + 1. The parent with the most wins, takes the watch, and the count drops to 1.
    tree.update(siblings(tree.maxWatches() + 1), &subscriberA, false);
    EXPECT_EQ(watchedPaths(), Paths { "/t/p" });
}

TEST_F(TreeFixture, replaceWithNothingPrunesToTheRoot)
{
    tree.update({ "/t/a", "/t/b/c" }, &subscriberA, false);
    tree.update({ "/t/b" }, &subscriberB, false);

    // Removes "a" and "c", but "b" stays because the other subscriber still names it.
    tree.update({}, &subscriberA, false);
    EXPECT_EQ(watchedPaths(), Paths { "/t/b" });
    EXPECT_FALSE(node("/t/a"));

    tree.update({}, &subscriberB, false);
    // Pruning handles children before their parent, so "b", "t" and "/" all go in a single update.
    EXPECT_EQ(tree.nodes().size(), 1u);
    EXPECT_TRUE(tree.root()->children.empty());
}

TEST_F(TreeFixture, addNeverRemoves)
{
    tree.update({ "/t/a" }, &subscriberA, false);
    tree.update({}, &subscriberA, true);
    EXPECT_EQ(watchedPaths(), Paths { "/t/a" });
}

TEST_F(TreeFixture, aTopLevelThatIsNoFolderIsNeitherSubscribedNorACollapseTarget)
{
    rootIsFolder = false;
    Paths paths { "/" };
    for (int i = 0; i <= tree.maxWatches(); ++i)
        paths.push_back("/f" + std::to_string(i));
    tree.update(paths, &subscriberA, false);

    EXPECT_TRUE(node("/")->subscribers.empty());
    // The collapse finds no ancestor it may watch: every folder stays chosen.
    EXPECT_EQ(watchedPaths().size(), static_cast<std::size_t>(tree.maxWatches() + 1));
}

TEST_F(TreeFixture, reportsGetTheSubscribersAlongTheirPath)
{
    tree.update({ "/t/a" }, &subscriberA, false);
    tree.update({ "/t/a/b" }, &subscriberB, false);

    std::vector<FileSystemMonitoringReportPtr> reports {
        std::make_shared<FileSystemMonitoringReport>("/t/a/b/f.lumf", 0),
        std::make_shared<FileSystemMonitoringReport>("/t/a/F.lumf", 0),
        std::make_shared<FileSystemMonitoringReport>("/t/other/f.lumf", 0)
    };
    // The first path passes "a" and "b" and collects both subscribers, the second passes only "a".
    // The third finds no node for "other", ends without subscribers and is dropped.
    const auto kept = tree.assignSubscribers(reports);

    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->subscribers, (SubscriberSet { &subscriberA, &subscriberB }));
    EXPECT_EQ(kept[1]->subscribers, SubscriberSet { &subscriberA });
}

} // namespace
} // namespace Libraries::Monitoring
