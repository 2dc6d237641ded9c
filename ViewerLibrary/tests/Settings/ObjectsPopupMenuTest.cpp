// The objects menu: which actions the list's state enables, the visibility
// action's text, and what the menu button's and the context menu show.
#include "ObjectsListViewTestTools.h"

#include <ViewerLibrary/View/Settings/ObjectsPopupMenu.h>

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QWidget>

using Libraries::Scenes::Descriptor::SceneObjectDescriptor;
using Libraries::Scenes::ObjectLists::SceneObjectListEntry;
using Libraries::ViewerLibrary::View::Settings::ObjectsPopupMenu;
using ObjectsListTesting::readMenu;

namespace {

// Builds list entries around a bare mesh object, which the tests then hand to a menu as its list
// and its selection. Each entry holds a descriptor, and the visible flag sits on the descriptor's
// scene object, where the menu has to look it up to choose between "Hide" and "Show". The tests
// first call updateActions with the list, the selection and two switches, and only then read the
// actions or open the menu, since the menu's state comes from that call.
std::shared_ptr<SceneObjectListEntry> entry(const std::string& file, bool visible = true)
{
    auto descriptor = std::make_shared<SceneObjectDescriptor>();
    descriptor->name = L"object";
    descriptor->filePath = file;
    descriptor->sceneObject = std::make_shared<MIRAVEL::mview::TriangleMeshObject>();
    descriptor->sceneObject->visible = visible;
    return std::make_shared<SceneObjectListEntry>(descriptor);
}

/// The enabled state of the seven actions in their order: load, remove,
/// remove all, open in explorer, select all, clear selection, visibility.
std::string enabledStates(const ObjectsPopupMenu& menu)
{
    // One character is added per action in the order of the list below, so a whole state compares
    // as one string. "1010100" means that load, remove all and select all are enabled. Reordering
    // the list changes the meaning of every expected string in the table.
    std::string states;
    for (const QAction* action : { menu.loadAction(), menu.removeAction(), menu.removeAllAction(),
             menu.openInExplorerAction(), menu.selectAllAction(), menu.clearSelectionAction(),
             menu.visibilityAction() })
        states += action->isEnabled() ? '1' : '0';
    return states;
}

TEST(ObjectsPopupMenuTest, ActionsFollowTheListTheSelectionAndTheSceneState)
{
    const auto fromFile = entry("/objects/chair.obj");
    const auto fromScene = entry("");
    const auto hidden = entry("/objects/lamp.obj", false);
    using List = ObjectsPopupMenu::EntryList;
    // Each row gives the arguments of updateActions, then the expected states, text and
    // visibility. With two objects selected the states are "1110110": remove and clear selection
    // stay on, while open in explorer and visibility go off because they need a single object. The
    // text is then "Hide", although one of the two is hidden. In the last row the visibility
    // action is disabled and also taken out of view, yet its text still follows the hidden object.
    const struct {
        const char* name;
        List entries;
        List selected;
        bool enabled;
        bool editable;
        const char* states;
        const char* visibilityText;
        bool visibilityShown;
    } cases[] = {
        { "empty list", {}, {}, true, true, "1000000", "Hide", true },
        { "nothing selected", { fromFile, fromScene }, {}, true, true, "1010100", "Hide", true },
        { "one file selected", { fromFile, fromScene }, { fromFile }, true, true, "1111111", "Hide",
            true },
        { "one scene object selected", { fromFile, fromScene }, { fromScene }, true, true,
            "1110111", "Hide", true },
        { "a hidden object selected", { hidden }, { hidden }, true, true, "1111111", "Show", true },
        { "two selected", { fromFile, hidden }, { fromFile, hidden }, true, true, "1110110", "Hide",
            true },
        { "locked or no scene: only the folder", { fromFile }, { fromFile }, false, true, "0001000",
            "Hide", true },
        { "not editable", { hidden }, { hidden }, true, false, "1111110", "Show", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh menu for each row keeps the text or state of one case from carrying over into
        // the next.
        ObjectsPopupMenu menu;
        menu.updateActions(c.entries, c.selected, c.enabled, c.editable);
        EXPECT_EQ(enabledStates(menu), c.states);
        EXPECT_EQ(menu.visibilityAction()->text(), QString::fromLatin1(c.visibilityText));
        EXPECT_EQ(menu.visibilityAction()->isVisible(), c.visibilityShown);
    }

    // The text follows a change of the single selection back to "Hide".
    ObjectsPopupMenu menu;
    menu.updateActions({ hidden, fromFile }, { hidden }, true, true);
    // An assertion, because the check after the next update proves a change only if the text
    // really was "Show" before it.
    ASSERT_EQ(menu.visibilityAction()->text(), QStringLiteral("Show"));
    menu.updateActions({ hidden, fromFile }, { hidden, fromFile }, true, true);
    EXPECT_EQ(menu.visibilityAction()->text(), QStringLiteral("Hide"));
}

TEST(ObjectsPopupMenuTest, TheContextMenuLeavesOutDisabledActionsButKeepsTheSeparators)
{
    QWidget parent;
    parent.show();
    ObjectsPopupMenu menu;
    const auto chair = entry("/objects/chair.obj");
    // With one entry and no selection the states are "1010100", which gives the true and false
    // values expected in the menu below.
    menu.updateActions({ chair }, {}, true, true);

    const auto full = readMenu([&] { menu.showMenu(&parent, QPoint(40, 50), false); });
    ASSERT_TRUE(full.shown);
    // The menu's order differs from that of enabledStates: visibility and open in explorer form a
    // section of their own between the separators. A separator reads as "-" and counts as not
    // enabled.
    const std::vector<std::pair<QString, bool>> all { { "Load...", true }, { "-", false },
        { "Remove", false }, { "Remove All", true }, { "-", false }, { "Hide", false },
        { "Open in File Explorer", false }, { "-", false }, { "Select All", true },
        { "Clear Selection", false } };
    EXPECT_EQ(full.entries, all);
    EXPECT_EQ(full.position, QPoint(40, 50));

    const auto context = readMenu([&] { menu.showMenu(&parent, QPoint(40, 50), true); });
    // Remove, Hide, Open in File Explorer and Clear Selection drop out. The middle section loses
    // both of its actions, so its two separators end up next to each other in the list.
    const std::vector<std::pair<QString, bool>> enabledOnly { { "Load...", true }, { "-", false },
        { "Remove All", true }, { "-", false }, { "-", false }, { "Select All", true } };
    EXPECT_EQ(context.entries, enabledOnly);

    // The spies are created after the two earlier showings, so they count only what the next one
    // triggers.
    QSignalSpy selectAll(&menu, &ObjectsPopupMenu::selectAllActionTriggered);
    QSignalSpy load(&menu, &ObjectsPopupMenu::loadActionTriggered);
    // The text passed to readMenu names the action to trigger. The check on load shows that the
    // choice raises its own signal and not that of the menu's first action.
    readMenu([&] { menu.showMenu(&parent, QPoint(40, 50), true); }, QStringLiteral("Select All"));
    EXPECT_EQ(selectAll.count(), 1);
    EXPECT_EQ(load.count(), 0);
}

} // namespace
