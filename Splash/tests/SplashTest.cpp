/*
 * Tests the start-up window's placement, its status texts and the shuffled team names. The status
 * test also compares a grab of the panel with a stored reference image.
 */
#include <Splash/SplashScreen.h>
#include <Splash/SplashWidget.h>

#include "../../Libraries/View/tests/ViewTestTools.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QSet>

namespace {

using Vistrel::View::Dialogs::SplashScreen;
using Vistrel::View::Dialogs::SplashWidget;

TEST(SplashScreen, ThePanelIsCentredOnTheRequestedOrDefaultScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Uses the panel's size, as the constructor does, and not the slightly larger size of the
    // window with its margins.
    const QPoint centred
        = area.topLeft() + QPoint((area.width() - 660) / 2, (area.height() - 420) / 2);
    // -1 lies below the range and 7 is meant to lie beyond it, so both fall back to the primary
    // screen.
    for (const int screen : { -1, 0, 7 }) {
        SCOPED_TRACE(screen);
        SplashScreen splash(screen);
        EXPECT_EQ(splash.splashWidget()->size(), QSize(660, 420));
        EXPECT_EQ(splash.pos(), centred);
        EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    }
}

TEST(SplashScreen, StatusTextsShowInThePanelWhoseGrabMatchesTheReference)
{
    SplashScreen splash(-1);
    splash.show();
    QCoreApplication::processEvents();
    splash.showStatusMessage(QStringLiteral("Loading translation files..."));
    // Settles pending layout and paint events before the panel is grabbed.
    QCoreApplication::processEvents();
    EXPECT_EQ(splash.splashWidget()->statusText(), QStringLiteral("Loading translation files..."));
    const QString mismatch = ViewTestTools::compareWithReference(
        splash.splashWidget(), QStringLiteral("splash-panel"));
    // The helper returns a description of the difference, and an empty text means a match.
    EXPECT_TRUE(mismatch.isEmpty()) << mismatch.toStdString();

    splash.showStatusMessage(QStringLiteral("Initializing user interface..."));
    // The label's text is set directly, so it can be read without running events first.
    EXPECT_EQ(
        splash.splashWidget()->statusText(), QStringLiteral("Initializing user interface..."));
}

TEST(SplashWidget, EveryBuildOfTheNamesShufflesTheFourteenNames)
{
    SplashWidget panel(nullptr);
    panel.show();
    QSet<QString> orders;
    QStringList first;
    for (int i = 0; i < 4; ++i) {
        // The panel already shows the names from the second round on, and the call must still
        // rebuild them.
        panel.setCreditsVisible(true);
        const QStringList names = panel.teamNamesText().split(QStringLiteral(", "));
        ASSERT_EQ(names.size(), 14);
        if (first.isEmpty())
            first = names;
        QStringList sorted = names;
        sorted.sort();
        QStringList sortedFirst = first;
        sortedFirst.sort();
        // Equal sorted lists show that shuffling neither loses nor doubles a name.
        EXPECT_EQ(sorted, sortedFirst);
        orders.insert(panel.teamNamesText());
    }
    // Four equal orders of fourteen names would take odds of 1 in 14!^3.
    EXPECT_GT(orders.size(), 1);

    panel.showStatusMessage(QStringLiteral("status"));
    EXPECT_TRUE(panel.isVisible());
    // Showing a status only hides the names label, whose text is still there to be read.
    EXPECT_NE(panel.teamNamesText(), QString());
}

} // namespace
