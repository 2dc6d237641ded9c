/*
 * Checks when an observer reports the screen of a widget's window. A widget whose window has no
 * native handle yet is reported at its first show; one already shown is handled during
 * construction. After that only the window's own screenChanged signal counts, and the tests emit
 * it by hand since a single screen is enough for them.
 */
#include <Libraries/View/Helpers/ScreenObserver.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

using Libraries::View::Helpers::ScreenObserver;

namespace {

// Reads the first argument of the recorded signal. A null screen comes back as nullptr, so check
// the count first to be sure the signal came at all.
QScreen* spiedScreen(const QSignalSpy& spy, int index)
{
    return qvariant_cast<QScreen*>(spy.at(index).at(0));
}

} // namespace

TEST(ScreenObserverTest, AWidgetNotYetShownIsToldItsScreenAtItsFirstShow)
{
    QWidget window;
    auto* child = new QWidget(&window);
    ScreenObserver observer(child, nullptr);
    QSignalSpy spy(&observer, &ScreenObserver::screenChanged);
    // Gives any queued notification a chance to arrive, so the count of 0 means that nothing is
    // sent before the show.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spiedScreen(spy, 0), QGuiApplication::primaryScreen());

    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(spy.count(), 1) << "later shows tell nothing new";

    // The window moving to another screen (one screen here: its signal).
    emit window.windowHandle()->screenChanged(nullptr);
    // The observer passes on even a null screen, so receivers have to cope with one.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spiedScreen(spy, 1), nullptr);
}

TEST(ScreenObserverTest, AWindowShownBeforeIsToldDuringConstructionOnly)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Declared after the window, so it is destroyed first and takes the observer with it while the
    // window still exists.
    QObject parent;
    // Told before anyone outside can connect, and no filter is left waiting
    // for a Show: the count stays 0 ...
    auto* observer = new ScreenObserver(&window, &parent);
    QSignalSpy spy(observer, &ScreenObserver::screenChanged);
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(spy.count(), 0);
    // ... while a screen change reaches it at once.
    emit window.windowHandle()->screenChanged(QGuiApplication::primaryScreen());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spiedScreen(spy, 0), QGuiApplication::primaryScreen());
}

TEST(ScreenObserverTest, ANullWidgetIsNeverObserved)
{
    // Construction with a null widget must succeed and stay silent, even when an unrelated window
    // is shown.
    ScreenObserver observer(nullptr, nullptr);
    QSignalSpy spy(&observer, &ScreenObserver::screenChanged);
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(spy.count(), 0);
}
