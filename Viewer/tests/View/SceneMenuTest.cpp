// The scene menu: signals only for the user's toggles, the enabled states
// that follow the scene, and the popup as shown, in its order, with the
// disabled actions drawn greyed.
#include <Viewer/View/Rendering/SceneMenu.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

using Vistrel::Viewer::View::Rendering::SceneMenu;

/// The actions of a menu by text; a separator as "-".
QStringList texts(const QMenu& menu)
{
    QStringList result;
    for (const QAction* action : menu.actions())
        result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

// The action whose text matches exactly. If there is none, the test is marked as failed with the
// missing text and null is returned.
QAction* actionNamed(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    ADD_FAILURE() << "no action " << text.toStdString();
    return nullptr;
}

/// The darkest grey of the action's row: its text.
int darkestGrey(const QImage& picture, const QRect& row)
{
    // Starts from white, so an empty row gives 255. bottom() and right() of a QRect are the last
    // pixels inside it, hence the inclusive comparisons.
    int darkest = 255;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x)
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    }
    return darkest;
}

TEST(SceneMenu, OnlyTheUsersTogglesAreSignalled)
{
    SceneMenu menu;
    // The actions are disabled at construction, and a disabled action ignores trigger(), so the
    // scene has to be made available first.
    menu.updateEnabledState(true, false);
    // The caller owns the menu that createMenu returns. Triggering its actions changes the state
    // that the scene menu reports.
    const std::unique_ptr<QMenu> popup(menu.createMenu(nullptr));
    QSignalSpy antiAliasing(&menu, &SceneMenu::antiAliasingOptionChanged);
    QSignalSpy flip(&menu, &SceneMenu::flipTextureCoordinatesActionChanged);
    QSignalSpy doubleSided(&menu, &SceneMenu::doubleSidedOptionChanged);
    QSignalSpy screenshot(&menu, &SceneMenu::screenshotActionTriggered);

    EXPECT_TRUE(menu.isAntiAliasingChecked());
    actionNamed(*popup, QStringLiteral("Anti-Aliasing"))->trigger();
    EXPECT_EQ(antiAliasing.count(), 1);
    EXPECT_FALSE(menu.isAntiAliasingChecked());
    // Puts the option back from the program's side: the state has to change while the count stays
    // at 1.
    menu.setAntiAliasingChecked(true);
    EXPECT_EQ(antiAliasing.count(), 1) << "a restored state is not a user's toggle";
    EXPECT_TRUE(menu.isAntiAliasingChecked());

    EXPECT_FALSE(menu.isFlipTextureCoordinatesChecked());
    actionNamed(*popup, QStringLiteral("Flip Texture Coordinates"))->trigger();
    EXPECT_TRUE(menu.isFlipTextureCoordinatesChecked());
    EXPECT_TRUE(menu.isDoubleSidedChecked());
    actionNamed(*popup, QStringLiteral("Double-Sided"))->trigger();
    EXPECT_FALSE(menu.isDoubleSidedChecked());
    actionNamed(*popup, QStringLiteral("Screenshot..."))->trigger();
    EXPECT_EQ(flip.count(), 1);
    EXPECT_EQ(doubleSided.count(), 1);
    EXPECT_EQ(screenshot.count(), 1);
    // Still 1 after the other three actions, so none of them signals an anti-aliasing change as
    // well.
    EXPECT_EQ(antiAliasing.count(), 1);
}

TEST(SceneMenu, EveryActionIsUsableExactlyWithAnUnlockedScene)
{
    struct Case {
        bool available;
        bool locked;
        bool enabled;
    };
    // All four combinations: the actions are enabled only when a scene is available and not
    // locked.
    const Case cases[] = { { true, false, true }, { true, true, false }, { false, false, false },
        { false, true, false } };
    SceneMenu menu;
    // Taken before any update, to see the starting state. Separators are left out here and below,
    // since their enabled state means nothing to the user.
    const std::unique_ptr<QMenu> fresh(menu.createMenu(nullptr));
    for (const QAction* action : fresh->actions())
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator()) << "at construction";

    for (const Case& c : cases) {
        SCOPED_TRACE(
            ::testing::Message() << "available " << c.available << ", locked " << c.locked);
        // Sets the object options to the opposite of what is expected, so the next call has to
        // overwrite them. In the first case they are switched off and must come back on.
        menu.setObjectOptionsEnabled(!c.enabled);
        menu.updateEnabledState(c.available, c.locked);
        const std::unique_ptr<QMenu> popup(menu.createMenu(nullptr));
        for (const QAction* action : popup->actions()) {
            if (!action->isSeparator()) {
                EXPECT_EQ(action->isEnabled(), c.enabled) << action->text().toStdString();
            }
        }
    }
    // The object options alone.
    menu.updateEnabledState(true, false);
    // Has to follow updateEnabledState, which sets the object options too and would undo this
    // call.
    menu.setObjectOptionsEnabled(false);
    const std::unique_ptr<QMenu> popup(menu.createMenu(nullptr));
    EXPECT_FALSE(actionNamed(*popup, QStringLiteral("Double-Sided"))->isEnabled());
    EXPECT_FALSE(actionNamed(*popup, QStringLiteral("Flip Texture Coordinates"))->isEnabled());
    EXPECT_TRUE(actionNamed(*popup, QStringLiteral("Anti-Aliasing"))->isEnabled());
    EXPECT_TRUE(actionNamed(*popup, QStringLiteral("Screenshot..."))->isEnabled());
}

TEST(SceneMenu, PopupShowsTheActionsInItsOrderWithDisabledOnesGreyed)
{
    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    SceneMenu menu;
    menu.updateEnabledState(true, false);
    menu.setObjectOptionsEnabled(false);

    QStringList shown;
    bool greyed = false;
    bool sawPopup = false;
    // Scheduled before the menu is shown, because showMenu returns only after the popup has
    // closed. The callback runs in the popup's own event loop and collects there what is checked
    // afterwards.
    QTimer::singleShot(200, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup) {
            sawPopup = true;
            shown = texts(*popup);
            const QImage picture = popup->grab().toImage();
            const int enabled
                = darkestGrey(picture, popup->actionGeometry(actionNamed(*popup, "Anti-Aliasing")));
            const int disabled
                = darkestGrey(picture, popup->actionGeometry(actionNamed(*popup, "Double-Sided")));
            // Higher values are lighter. The greyed text must be more than 40 levels lighter than
            // the enabled one, so slight differences in drawing do not count.
            greyed = disabled > enabled + 40;
            // Ends the popup's event loop, without which showMenu would not return.
            popup->close();
        }
    });
    menu.showMenu(&parent, parent.mapToGlobal(QPoint(10, 10)));
    // Checked first, because the results below are filled in only if the callback found the popup.
    ASSERT_TRUE(sawPopup);
    EXPECT_EQ(shown,
        (QStringList {
            "Anti-Aliasing", "Double-Sided", "Flip Texture Coordinates", "-", "Screenshot..." }));
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(parent.findChildren<QMenu*>().isEmpty()) << "the popup outlives its showing";
}

} // namespace
