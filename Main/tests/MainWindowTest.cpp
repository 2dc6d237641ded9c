#include <Main/MainWindow.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QSettings>

namespace {

using Vistrel::View::MainWindow;

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        QSettings settings;
        settings.remove(QStringLiteral("MainWindowSize"));
        settings.remove(QStringLiteral("MainWindowState"));
    }
    void TearDown() override { SetUp(); }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(MainWindowTest, FirstStartCoversThreeQuartersByEightyFivePercentCentred)
{
    MainWindow window;
    const QRect area = available();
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
    const QRect placed(50, 60, 700, 500);
    {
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
    EXPECT_EQ(next.geometry(), placed);
}

TEST_F(MainWindowTest, AWindowLargerThanTheScreenIsShrunkAndMovedInside)
{
    MainWindow window;
    window.show();
    const QRect area = available();
    window.setGeometry(area.left() + 200, area.top() + 100, area.width() + 300, area.height() + 50);
    window.clampToAvailableGeometry();
    EXPECT_EQ(window.geometry(), area);

    window.setGeometry(area.right() - 100, area.top() + 10, 400, 300);
    window.clampToAvailableGeometry();
    EXPECT_EQ(window.geometry(), QRect(area.right() - 399, area.top() + 10, 400, 300));
    window.close();
}

TEST_F(MainWindowTest, TheStartStepOpensTheFileOnlyWhenThereIsOne)
{
    MainWindow window;
    std::vector<std::filesystem::path> opened;
    QObject::connect(&window, &MainWindow::fileOpenRequested,
        [&](const std::filesystem::path& path) { opened.push_back(path); });
    window.show();
    window.openAtStart({});
    EXPECT_TRUE(opened.empty());
    window.close();

    MainWindow second;
    second.show();
    second.openAtStart("/data/x.lumf");
    EXPECT_EQ(second.openedFiles(), std::vector<std::filesystem::path> { "/data/x.lumf" });
    second.close();
}

} // namespace
