/*
 * Checks the popup menus of the material and object lists by opening them for real and reading
 * back the entries as text. A probe set up before the menu opens notes what is shown and can pick
 * an entry. Expected texts put unusable entries in parentheses and write a separator as a dash.
 */
#include "MenuProbe.h"

#include <Viewer/View/Materials/MaterialsListPopupMenu.h>
#include <Viewer/View/Objects/ObjectsListPopupMenu.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

namespace {

using Vistrel::Viewer::View::Materials::MaterialsListPopupMenu;
using Vistrel::Viewer::View::Objects::ObjectsListPopupMenu;
using Shown = std::vector<std::string>;

class ListPopupMenuTest : public testing::Test {
protected:
    // The probe must exist before popup() is called, since its results are read as soon as that
    // call returns. An empty choice only looks at the menu.
    template <class Menu> Shown show(Menu& menu, bool contextMenu, QString choice = {})
    {
        MenuProbe probe(std::move(choice));
        menu.popup(&m_parent, m_parent.mapToGlobal(QPoint(10, 10)), contextMenu);
        EXPECT_TRUE(probe.answered);
        return probe.shown;
    }

    QWidget m_parent;
};

TEST_F(ListPopupMenuTest, AContextMenuShowsOnlyTheUsableActionsTheButtonShowsAll)
{
    MaterialsListPopupMenu menu;
    EXPECT_EQ(show(menu, true), (Shown { "Refresh" }));
    EXPECT_EQ(
        show(menu, false), (Shown { "(View)", "-", "(Open)", "(Up)", "-", "Refresh", "(Abort)" }));

    // View stays off while Open and Abort go on; with View hidden, its separator goes too, so the
    // menu starts with Open.
    menu.setActionsEnabled(false, true, true);
    menu.setUpEnabled(true);
    EXPECT_EQ(show(menu, true), (Shown { "Open", "Up", "-", "Refresh", "Abort" }));

    ObjectsListPopupMenu objectsMenu;
    EXPECT_EQ(show(objectsMenu, true), (Shown { "Refresh" }));
    objectsMenu.setActionsEnabled(true, true);
    EXPECT_EQ(show(objectsMenu, false), (Shown { "View", "-", "Refresh", "Abort" }));
}

TEST_F(ListPopupMenuTest, AChosenActionEmitsItsSignalBeforeTheMenuReturns)
{
    MaterialsListPopupMenu menu;
    menu.setActionsEnabled(true, true, true);
    menu.setUpEnabled(true);
    const std::pair<QString, void (MaterialsListPopupMenu::*)()> actions[] = {
        { "View", &MaterialsListPopupMenu::viewActionTriggered },
        { "Open", &MaterialsListPopupMenu::openActionTriggered },
        { "Up", &MaterialsListPopupMenu::upActionTriggered },
        { "Refresh", &MaterialsListPopupMenu::refreshActionTriggered },
        { "Abort", &MaterialsListPopupMenu::abortActionTriggered },
    };
    for (const auto& [text, signal] : actions) {
        // A new spy for each action keeps the expected count at one.
        QSignalSpy spy(&menu, signal);
        show(menu, true, text);
        EXPECT_EQ(spy.count(), 1) << text.toStdString();
    }

    ObjectsListPopupMenu objectsMenu;
    QSignalSpy refreshSpy(&objectsMenu, &ObjectsListPopupMenu::refreshActionTriggered);
    QSignalSpy viewSpy(&objectsMenu, &ObjectsListPopupMenu::viewActionTriggered);
    // Nothing was enabled on this menu, so Refresh fires while choosing the disabled View emits
    // nothing.
    show(objectsMenu, false, "Refresh");
    show(objectsMenu, false, "View");
    EXPECT_EQ(refreshSpy.count(), 1);
    EXPECT_EQ(viewSpy.count(), 0);
}

} // namespace
