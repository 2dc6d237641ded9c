/*
 * Tests the main window's placement, its stored geometry, the opening of a file at start and its
 * link to the main menu. Closing a window writes its state to QSettings and a new window reads it,
 * so the fixture clears those keys before and after each test. Several tests let events run after
 * showing or moving a window, so that geometry and layout are settled before they are read or
 * stored.
 */
#include <Main/MainWindow.h>
#include <Main/Menus/MainMenu.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>

namespace {

using Vistrel::View::MainWindow;

// Gives each test a window without stored state, and on request a data root taken from the
// environment.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        QSettings settings;
        // Without this, geometry stored by an earlier window would replace the default placement.
        // Removing "Rendering" also removes the keys below it, such as the side bars' layout.
        settings.remove(QStringLiteral("MainWindowSize"));
        settings.remove(QStringLiteral("MainWindowState"));
        settings.remove(QStringLiteral("Rendering"));
        // The viewer starts on the built-in demo, as the run command starts
        // it.
        if (const QString demo = qEnvironmentVariable("OV_DEMO_ROOT"); !demo.isEmpty())
            qApp->setProperty("DataRootPath", demo);
    }
    void TearDown() override
    {
        // Reuses SetUp to wipe what the test's windows stored. SetUp may set DataRootPath again,
        // so the property has to be cleared after it.
        SetUp();
        qApp->setProperty("DataRootPath", QVariant());
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    /// The button in the main view's left side bar that asks for the menu
    /// (the scene page's toolbar has a menu button of its own).
    static QPushButton* menuButton(const MainWindow& window)
    {
        // The search covers children at every depth, so the tooltip is what tells this button from
        // others. The result is null when none matches.
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->toolTip() == QStringLiteral("Show Viewer menu"))
                return button;
        return nullptr;
    }
};

TEST_F(MainWindowTest, FirstStartCoversThreeQuartersByEightyFivePercentCentred)
{
    MainWindow window;
    const QRect area = available();
    // The casts cut off fractions. On a 1280 x 1024 area this gives 960 x 870 (from 870.4), and
    // centring leaves 160 on the left and 77 on top.
    const QSize size(static_cast<int>(area.width() * 0.75), static_cast<int>(area.height() * 0.85));
    EXPECT_EQ(window.geometry().size(), size);
    EXPECT_EQ(window.geometry().topLeft(),
        area.topLeft()
            + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2));
    if (area.size() == QSize(1280, 1024)) {
        // The CI's Xvfb screen.
        EXPECT_EQ(window.geometry(), QRect(160, 77, 960, 870));
    }
    EXPECT_EQ(MainWindow::storedScreenNumber(), 0);
}

TEST_F(MainWindowTest, ClosingStoresTheGeometryTheNextWindowRestores)
{
    // Wider than the main view's least width: side bar and 3D view.
    const QRect placed(50, 60, 1000, 700);
    {
        // The inner scope destroys this window before the next one is made, so the geometry can
        // pass between them only through the settings.
        MainWindow window;
        window.show();
        window.setGeometry(placed);
        QCoreApplication::processEvents();
        window.close();
        QCoreApplication::processEvents();
    }
    QSettings settings;
    EXPECT_FALSE(settings.value(QStringLiteral("MainWindowSize")).toByteArray().isEmpty());
    EXPECT_FALSE(settings.value(QStringLiteral("MainWindowState")).toByteArray().isEmpty());

    MainWindow next;
    // The window is not shown yet, so the stored geometry must already be applied by the
    // constructor.
    EXPECT_EQ(next.geometry(), placed);
}

TEST_F(MainWindowTest, AWindowLargerThanTheScreenIsShrunkAndMovedInside)
{
    MainWindow window;
    window.show();
    const QRect area = available();
    // Too large in both directions and also shifted, so it must shrink to the area and move to its
    // corner.
    window.setGeometry(area.left() + 200, area.top() + 100, area.width() + 300, area.height() + 50);
    window.clampToAvailableGeometry();
    EXPECT_EQ(window.geometry(), area);

    // Now the size fits and only the right edge sticks out, so the width stays 1000 and the window
    // moves left. QRect::right() is left + width - 1, hence the 999 below.
    window.setGeometry(area.right() - 100, area.top() + 10, 1000, 600);
    window.clampToAvailableGeometry();
    EXPECT_EQ(window.geometry(), QRect(area.right() - 999, area.top() + 10, 1000, 600));
    window.close();
}

TEST_F(MainWindowTest, TheStartStepOpensTheFileOnlyWhenThereIsOne)
{
    MainWindow window;
    std::vector<std::filesystem::path> opened;
    QObject::connect(&window, &MainWindow::fileOpenRequested,
        [&](const std::filesystem::path& path) { opened.push_back(path); });
    window.show();
    // An empty path stands for a start without a file, and no signal may follow.
    window.openAtStart({});
    EXPECT_TRUE(opened.empty());
    window.close();

    MainWindow second;
    second.show();
    second.openAtStart("/data/x.lumf");
    // Here the path is read from the window's own list, which needs no connection made beforehand.
    EXPECT_EQ(second.openedFiles(), std::vector<std::filesystem::path> { "/data/x.lumf" });
    second.close();
}

TEST_F(MainWindowTest, TheMenuButtonPopsUpTheMainMenuThreePixelsBelowIt)
{
    MainWindow window;
    window.show();
    QCoreApplication::processEvents();
    QPushButton* button = menuButton(window);
    ASSERT_TRUE(button);

    QPoint shownAt;
    QStringList entries;
    // Runs inside the click below, which returns only after the menu has closed. The position is
    // read before close, while the popup is still on screen.
    QTimer::singleShot(0, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shownAt = popup->pos();
            for (const QAction* action : popup->actions())
                entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
            popup->close();
        }
    });
    button->click();
    EXPECT_EQ(
        entries, (QStringList { "Patents and Acknowledgements...", "About...", "|", "Exit" }));
    // The button's last pixel row is height - 1, and the menu starts three further down: a height
    // of 30 gives y = 32.
    EXPECT_EQ(shownAt, button->mapToGlobal(QPoint(0, button->height() - 1 + 3)));
    EXPECT_TRUE(window.isVisible());
    window.close();
}

TEST_F(MainWindowTest, ExitFromTheMainMenuClosesThroughTheCloseHandling)
{
    MainWindow window;
    window.show();
    window.setGeometry(40, 50, 1000, 700);
    QCoreApplication::processEvents();

    Vistrel::View::Menus::MainMenu menu;
    // This menu object is separate from the window's own, yet its exit action still closes the
    // window.
    menu.dispatch(menu.exitAction());
    EXPECT_FALSE(window.isVisible());

    QSettings settings;
    // The stored bytes are in Qt's own format, so a plain widget decodes them. restoreGeometry
    // returns false for data it cannot read.
    QWidget probe;
    ASSERT_TRUE(
        probe.restoreGeometry(settings.value(QStringLiteral("MainWindowSize")).toByteArray()));
    EXPECT_EQ(probe.geometry(), QRect(40, 50, 1000, 700));
    // The main view's close stored the side bars' layout.
    EXPECT_EQ(settings.value(QStringLiteral("Rendering/SideViews/Left/Current")).toString(),
        QStringLiteral("Materials"));
}

} // namespace
