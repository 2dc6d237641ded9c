// The menu run from a list of actions: what it shows with and without the
// disabled actions, where it opens, and that a choice is reported before it
// returns.
#include <Libraries/View/Helpers/ActionMenus.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

struct ShownMenu {
    /// "-" for a separator, "(Text)" for a disabled action.
    std::vector<QString> entries;
    QPoint position;
    bool shown = false;
};

/// Reads the menu that `open` shows, then triggers the entry of `choice` or
/// closes the menu.
ShownMenu readMenu(const std::function<void()>& open, const QString& choice = {})
{
    ShownMenu menuShown;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        reader.stop();
        menuShown.shown = true;
        menuShown.position = menu->pos();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                menuShown.entries.push_back(QStringLiteral("-"));
            else
                menuShown.entries.push_back(
                    action->isEnabled() ? action->text() : "(" + action->text() + ")");
            if (action->text() == choice)
                chosen = action;
        }
        menu->close();
        if (chosen)
            chosen->activate(QAction::Trigger);
    });
    reader.start(10);
    open();
    return menuShown;
}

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
    using Entries = std::vector<QString>;

    const auto full = readMenu(
        [&] { Libraries::View::Helpers::execActionMenu(&parent, position, layout, false); });
    ASSERT_TRUE(full.shown);
    EXPECT_EQ(full.entries, (Entries { "Open", "-", "(Remove)", "-", "Refresh" }));
    EXPECT_EQ(full.position, position);

    const auto context = readMenu(
        [&] { Libraries::View::Helpers::execActionMenu(&parent, position, layout, true); });
    EXPECT_EQ(context.entries, (Entries { "Open", "-", "-", "Refresh" }));

    QSignalSpy refreshed(&refresh, &QAction::triggered);
    QSignalSpy opened(&open, &QAction::triggered);
    readMenu([&] { Libraries::View::Helpers::execActionMenu(&parent, position, layout, true); },
        QStringLiteral("Refresh"));
    EXPECT_EQ(refreshed.count(), 1) << "reported before the menu returns";
    EXPECT_EQ(opened.count(), 0);
}

} // namespace
