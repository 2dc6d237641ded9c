/*
 * Tests the main menu both as a popup and through dispatch, which carries out the action it is
 * given. The popup test reads and closes the open menu from a timer, while the other tests hand
 * actions straight to dispatch. File URLs meant for the desktop are caught by UrlCatcher, so no
 * outside program starts.
 */
#include <Main/Menus/MainMenu.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <fstream>

namespace Vistrel::View::Menus {
namespace {

namespace fs = std::filesystem;

/// Receives the URLs that would go to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so "open" must remain a slot of a Q_OBJECT class. The
    // registration is global for the scheme, which is why the destructor takes it back.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST(MainMenu, PopupOffersThreeActionsAndDismissingDoesNothing)
{
    QMainWindow window;
    window.show();
    MainMenu menu;
    QStringList entries;
    // Set before popup is called, since popup returns only after the menu has closed. The
    // separator is noted as "|" so that its position is checked too.
    QTimer::singleShot(0, [&entries] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : popup->actions())
                entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
            popup->close();
        }
    });
    menu.popup(&window, window.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(
        entries, (QStringList { "Patents and Acknowledgements...", "About...", "|", "Exit" }));
    EXPECT_TRUE(window.isVisible());
    menu.dispatch(nullptr);
    // Has the same text as the real exit action but is another object, which shows that dispatch
    // goes by identity and not by text.
    QAction stranger(QStringLiteral("Exit"));
    menu.dispatch(&stranger);
    EXPECT_TRUE(window.isVisible());
}

TEST(MainMenu, ExitClosesEveryWindow)
{
    QMainWindow window;
    window.show();
    MainMenu menu;
    menu.dispatch(menu.exitAction());
    EXPECT_FALSE(window.isVisible());
}

TEST(MainMenu, DocumentationOpensTheGuideAsALocalFileUrl)
{
    MIRAVEL::utils::test::ScratchFolder root;
    const fs::path folder = root.path() / "Documentation";
    fs::create_directories(folder);
    const fs::path guide = folder / "Lumf Viewer User Guide.pdf";
    std::ofstream(guide) << "%PDF";
    qApp->setProperty("DataRootPath", QString::fromStdString(root.path().string()));
    UrlCatcher catcher;
    MainMenu menu;
    menu.dispatch(menu.documentationAction());
    // Cleared before the first assertion, so a failing one cannot leave the property set for later
    // tests.
    qApp->setProperty("DataRootPath", QVariant());
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(QString::fromStdString(guide.string())));
    EXPECT_TRUE(catcher.urls[0].toString().startsWith(QStringLiteral("file:///")));
    EXPECT_FALSE(catcher.urls[0].toString().startsWith(QStringLiteral("file:////")));
}

} // namespace
} // namespace Vistrel::View::Menus

#include "MainMenuTest.moc"
