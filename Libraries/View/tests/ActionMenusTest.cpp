// The menu run from a list of actions: what it shows with and without the
// disabled actions, where it opens, and that a choice is reported before it
// returns.
#include "ViewTestTools.h"

#include <Libraries/View/Helpers/ActionMenus.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QWidget>

namespace {

// A null entry in the layout stands for a separator. The disabled action sits between two of them,
// so leaving it out puts both separators side by side, and the test expects neither to be merged
// away.
TEST(ActionMenusTest, AContextMenuLeavesOutTheDisabledActionsButKeepsTheSeparators)
{
    QWidget parent;
    parent.show();
    QAction open(QStringLiteral("Open"));
    QAction remove(QStringLiteral("Remove"));
    QAction refresh(QStringLiteral("Refresh"));
    remove.setEnabled(false);
    const std::vector<QAction*> layout { &open, nullptr, &remove, nullptr, &refresh };
    const QPoint position = parent.mapToGlobal(QPoint(20, 30));
    // Returns a callable instead of opening the menu, so that readMenu can start the call itself
    // and inspect the menu while it is open.
    const auto run = [&](bool enabledOnly) {
        return [&, enabledOnly] {
            Libraries::View::Helpers::execActionMenu(&parent, position, layout, enabledOnly);
        };
    };
    using Entries = std::vector<std::pair<QString, bool>>;

    const auto full = ViewTestTools::readMenu(run(false));
    ASSERT_TRUE(full.shown);
    // Separators read as "-" and count as not enabled.
    EXPECT_EQ(full.entries,
        (Entries { { "Open", true }, { "-", false }, { "Remove", false }, { "-", false },
            { "Refresh", true } }));
    EXPECT_EQ(full.position, position);

    const auto context = ViewTestTools::readMenu(run(true));
    EXPECT_EQ(context.entries,
        (Entries { { "Open", true }, { "-", false }, { "-", false }, { "Refresh", true } }));

    QSignalSpy refreshed(&refresh, &QAction::triggered);
    QSignalSpy opened(&open, &QAction::triggered);
    ViewTestTools::readMenu(run(true), QStringLiteral("Refresh"));
    // No event loop runs between the menu's return and this check, so a trigger that was merely
    // queued would leave the count at 0.
    EXPECT_EQ(refreshed.count(), 1) << "reported before the menu returns";
    EXPECT_EQ(opened.count(), 0);
}

} // namespace
